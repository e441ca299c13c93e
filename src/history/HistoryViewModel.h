#pragma once

#include "history/HistoryCaptureMode.h"
#include "history/HistoryDateFilter.h"
#include "history/HistoryDateGroup.h"
#include "history/HistoryItem.h"

#include <QCache>
#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace framelark {

class HistoryStorageService;

// The state behind the history panel: the store's list, followed as it
// changes, the filters, the selection and the keyboard focus, and the
// thumbnails at hand. It derives what the grid shows and performs the items'
// actions. Lives on the main thread; `changed()` fires only on a real change.
class HistoryViewModel : public QObject
{
    Q_OBJECT
public:
    // How an action on a picture ended: done (or called off by the user),
    // or failed; `message` then says why in the user's words, and an empty
    // one means the picture could not be read.
    struct Outcome {
        bool failed = false;
        QString message;

        static Outcome done() { return {}; }
        static Outcome unreadablePicture() { return {true, {}}; }
        static Outcome failure(QString message) { return {true, std::move(message)}; }
        bool operator==(const Outcome &) const = default;
    };
    // Reads and decodes the picture off the main thread, which stays free
    // for the user meanwhile.
    using PictureAction = std::function<QCoro::Task<Outcome>(QString imagePath)>;

    // What the model asks of the rest of the program.
    struct Actions {
        // Puts an item's picture on the clipboard.
        PictureAction copyImage;
        // Saves a copy through the save dialog.
        PictureAction saveAs;
        PictureAction openInEditor;
        // Shows a file in the desktop's file manager.
        std::function<void(const QString &path)> reveal;
        // Tells the user of an action that failed after its panel closed.
        std::function<void(const QString &message)> tellAfterClosing;
        // The current time; the clock by default.
        std::function<QDateTime()> now;
    };

    HistoryViewModel(HistoryStorageService &store, Actions actions, QObject *parent = nullptr);

    // Copies the store's list. The model follows the store from then on: a
    // capture recorded or deleted anywhere shows at once, and the focus and
    // the selection of the items still there are kept.
    void loadItems();

    const QList<HistoryItem> &items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    HistoryDateFilter dateFilter() const { return m_dateFilter; }
    void setDateFilter(HistoryDateFilter filter);
    std::optional<HistoryCaptureMode> modeFilter() const { return m_modeFilter; }
    void setModeFilter(std::optional<HistoryCaptureMode> mode);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isSelectionMode() const { return m_isSelectionMode; }
    void setSelectionMode(bool on);
    const QSet<QUuid> &selectedIds() const { return m_selectedIds; }
    void setSelectedIds(const QSet<QUuid> &ids);
    void toggleSelected(const QUuid &id);
    std::optional<QUuid> focusedItemId() const { return m_focusedItemId; }
    void setFocusedItemId(std::optional<QUuid> id);
    bool isSearchFocused() const { return m_isSearchFocused; }
    void setSearchFocused(bool focused);

    // The focused item while the grid shows it. The keys act on what is
    // shown: a filter that hides the focused item moves the focus to the
    // first item shown, or to none.
    std::optional<HistoryItem> focusedItem() const;
    // The items passing the date and mode filters and the search, in list
    // order.
    QList<HistoryItem> filteredItems() const;
    // The filtered items in the sections "Today", "Yesterday", "This Week",
    // "This Month" and "Older", empty sections left out. Both lists are worked
    // out again only when the list or a filter changed, or the clock moved on
    // a minute: the same list (shared, not copied) comes back until then.
    QList<HistoryDateGroup> groupedItems() const;
    // The size of the pictures of the items the filters let through.
    qint64 filteredBytes() const;

    QString imagePath(const HistoryItem &item) const;
    // Why the store's index could not be read, when it could not (the list
    // is then empty for that reason, not for want of captures), and where
    // it is.
    std::optional<QString> unreadableReason() const;
    QString indexPath() const;

    void deleteItem(const HistoryItem &item);
    // Deletes every selected item, in one batch, and leaves selection mode.
    void deleteSelected();
    void toggleFavorite(const HistoryItem &item);
    // The picture's actions; each returns at once and ends on its own. One
    // that cannot be done (the picture is missing or cannot be read, the
    // file cannot be written) says why through `actionFailed`, or through
    // the actions' `tellAfterClosing` once this model is gone.
    void copyItem(const HistoryItem &item);
    void saveAs(const HistoryItem &item);
    void openInEditor(const HistoryItem &item);
    // Shows the file the capture was last saved to, while it exists, and
    // otherwise its picture in the history folder.
    void reveal(const HistoryItem &item);

    // Whether the item's picture was found missing or unreadable (its
    // thumbnail could not be made, or an action failed on it).
    bool isPictureUnusable(const QUuid &id) const { return m_unusable.contains(id); }
    // Whether the item's picture is not in the history folder at all.
    bool isPictureMissing(const HistoryItem &item) const;

    // The thumbnail when it is at hand; otherwise starts making it (once per
    // item) and gives a null image. `thumbnailReady` tells when it came, and
    // when the item's picture was replaced and it is to be asked for again.
    // The least recently drawn are let go beyond a memory budget and read
    // again from their files when wanted.
    QImage thumbnail(const HistoryItem &item);
    bool hasThumbnail(const QUuid &id) const { return m_thumbnails.contains(id); }

    // Keyboard operations, over the items as the grid shows them.
    void moveFocusToNext();
    void moveFocusToPrevious();
    // Deletes the focused item; the focus goes to the next visible item, or
    // the previous one when it was the last.
    void deleteFocusedItem();
    void openFocusedItemInEditor();

    // The time the filters and the cells' "ago" texts count from.
    QDateTime now() const;

signals:
    // Anything the grid shows changed, thumbnails aside.
    void changed();
    void thumbnailReady(const QUuid &id);
    // An action could not be done; `message` says what and why.
    void actionFailed(const QString &message);

private:
    struct Shown {
        QList<HistoryItem> items;
        QList<HistoryDateGroup> groups;
        QDateTime at;
    };
    const Shown &shown() const;
    void forgetShown();
    void keepFocusShown();
    void followStore();
    // Why the item's picture cannot be used; none while it seems fine.
    std::optional<QString> pictureProblem(const HistoryItem &item) const;
    void fail(const QString &action, const HistoryItem &item);
    // Says so when the index that leaves `count` deleted captures out could
    // not be written.
    void tellIfNotSaved(QFuture<bool> deletion, qsizetype count);
    void runAction(const QString &action, const HistoryItem &item, const PictureAction &perform);
    static QCoro::Task<> finishAction(QPointer<HistoryViewModel> self, QString action, HistoryItem item,
        QCoro::Task<Outcome> running, std::function<void(const QString &)> tellAfterClosing);
    void startThumbnails();
    std::optional<QUuid> nextFocusAfterDeleting(const QUuid &id) const;

    HistoryStorageService &m_store;
    Actions m_actions;
    QList<HistoryItem> m_items;
    bool m_isLoading = false;
    HistoryDateFilter m_dateFilter = HistoryDateFilter::all;
    std::optional<HistoryCaptureMode> m_modeFilter;
    QString m_searchText;
    bool m_isSelectionMode = false;
    QSet<QUuid> m_selectedIds;
    std::optional<QUuid> m_focusedItemId;
    bool m_isSearchFocused = false;
    QCache<QUuid, QImage> m_thumbnails;
    // Waiting for the store, the most recently asked last.
    QList<HistoryItem> m_thumbnailQueue;
    // Waiting or with the store.
    QSet<QUuid> m_thumbnailsInMaking;
    QSet<QUuid> m_unusable;
    // Being made from a picture that has since been replaced.
    QSet<QUuid> m_outdatedInMaking;
    int m_thumbnailsWithStore = 0;
    // What the filters let through; worked out when first asked for.
    mutable std::optional<Shown> m_shown;
};

} // namespace framelark
