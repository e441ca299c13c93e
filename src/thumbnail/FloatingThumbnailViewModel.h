#pragma once

#include "capture/CaptureResult.h"
#include "platform/PlatformIds.h"
#include "thumbnail/ThumbnailServices.h"
#include "thumbnail/ThumbnailSharing.h"
#include "thumbnail/ThumbnailState.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace framelark {

class ThumbnailExport;

// The state and actions of one floating thumbnail: its picture, the file
// that holds it, its history item, the countdown to the automatic save, and
// copy, save, save as, share, edit, pin and dismiss. Always owned through a
// shared_ptr: running exports keep it alive until they finish.
class FloatingThumbnailViewModel : public QObject, public std::enable_shared_from_this<FloatingThumbnailViewModel>
{
    Q_OBJECT

public:
    using DismissCallback = std::function<void(const QUuid &id)>;
    using OpenEditorCallback = std::function<void(const QUuid &id, const QImage &image)>;

    static constexpr int tickIntervalMs = 100;

    FloatingThumbnailViewModel(
        const ThumbnailServices &m_services, DismissCallback onDismiss, OpenEditorCallback onOpenEditor);
    ~FloatingThumbnailViewModel() override;

    QUuid id() const { return m_id; }
    ThumbnailState thumbnailState() const { return m_state; }
    void setThumbnailState(ThumbnailState value);
    const QImage &image() const { return m_image; }
    void setImage(const QImage &value);
    std::optional<QUrl> fileURL() const { return m_fileURL; }
    void setFileURL(std::optional<QUrl> value);
    std::optional<QUuid> historyId() const { return m_historyId; }
    DisplayID captureDisplayID() const { return m_displayID; }
    void setCaptureDisplayID(DisplayID value);
    double remainingTime() const { return m_remaining; }
    bool isPinned() const { return m_pinned; }
    bool isHovered() const { return m_hovered; }
    void setHovered(bool value);
    bool isTemporarilyHidden() const { return m_hidden; }
    void setTemporarilyHidden(bool value);
    // Its picture is being dragged out; the countdown waits meanwhile.
    bool isDragging() const { return m_dragging; }
    void setDragging(bool value);
    // The last failure shown on the card; empty when the last action went well.
    QString errorMessage() const { return m_error; }
    // What the capture's note says (a scrolling capture that ends short),
    // until an action; then what the last share did where it went only part
    // of the way.
    QString noticeMessage() const { return m_notice; }
    // An export of this thumbnail is running; further actions wait for it.
    bool isBusy() const { return m_busy; }
    bool isCountingDown() const;
    double autoDismissDelay() const;

    // Shows the capture and calls `shown` (where the owner puts the card on
    // the screen), then records the capture in history and takes the
    // recorded file as its own, unless an edit or a save came first. An unusable
    // capture is recorded and then ends the thumbnail, without `shown`.
    // Auto-copy runs once the outcome is known: the recorded file, or the
    // capture's picture. With `recordedAs`, the capture is already in
    // history under that id and its picture replaces the recorded one.
    QCoro::Task<> recordAndConfigure(
        CaptureResult capture, std::function<void()> shown = {}, std::optional<QUuid> recordedAs = {});
    // Shows the capture's own picture; an unusable picture ends the thumbnail.
    bool configure(const CaptureResult &capture);

    void startCountdown();
    void stopCountdown();

    void copy();
    void save();
    void saveAs();
    void share(ThumbnailSharing::Target target);
    void edit();
    // Pins the thumbnail (no countdown) or unpins it (the countdown starts
    // again from the full delay).
    void pin();
    void dismiss();
    // The editor closed without Done.
    void endEditing();
    // The editor finished with Done: the rendered picture replaces the shown
    // one, and the recorded one in history (once it is written), and the
    // countdown starts again. The shown picture itself, given back, changes
    // nothing but the countdown.
    void finishEditing(const QImage &rendered);
    // The history item written for this capture; it outlives the removal of
    // the thumbnail.
    std::optional<QUuid> recordedId() const { return m_recordedId; }
    // Releases the picture once the owner has removed the thumbnail.
    void cleanup();

    // Saves the picture into the save folder before the owner drops this
    // thumbnail to make room. true: it may go (saved, or nothing to save);
    // false: it must stay (the save failed or another export is running).
    QCoro::Task<bool> saveForEviction();

    // A file holding the current picture for a drag to another program: the
    // saved file when it still exists, otherwise one being written for the
    // drag.
    std::optional<ThumbnailFileStore::Pending> fileForDrag();

signals:
    void changed();

private:
    enum class ExportKind { copy, save, saveAs, autoSave };

    void tick();
    void endCountdown();
    void linkSavedFile(const QUrl &file);
    static bool usable(const QImage &image);
    // The recorded file as the thumbnail's file (the picture stays); false
    // (and no change) when it cannot be read.
    bool adoptHistoryFile(const QString &historyFile);
    void setMessages(const QString &error, const QString &notice);
    // Sets the field and signals, only when the value really changes.
    template<typename T> void assign(T &field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }
    bool beginAction();
    static QCoro::Task<> runExport(std::shared_ptr<FloatingThumbnailViewModel> self, ExportKind kind);
    static QCoro::Task<> runAutoCopy(ThumbnailExport *exporter, QImage picture);
    static QCoro::Task<> replaceRecordedPicture(std::shared_ptr<FloatingThumbnailViewModel> self, QImage picture);
    static QCoro::Task<> runShare(std::shared_ptr<FloatingThumbnailViewModel> self, ThumbnailSharing::Target target);

    const QUuid m_id = QUuid::createUuid();
    ThumbnailState m_state = ThumbnailState::preview;
    QImage m_image;
    std::optional<QUrl> m_fileURL;
    std::optional<QUuid> m_historyId;
    DisplayID m_displayID = 0;
    double m_remaining = 0;
    bool m_pinned = false;
    bool m_hovered = false;
    bool m_hidden = false;
    bool m_dragging = false;
    bool m_busy = false;
    // The owner removed the thumbnail.
    bool m_released = false;
    // Shown while its history record is being written; files saved meanwhile
    // wait for the record to be linked to it.
    bool m_recording = false;
    // The history item written for this capture. Unlike `historyId_` it
    // outlives the removal: a save still running then links its file to it.
    std::optional<QUuid> m_recordedId;
    QList<QUrl> m_savedBeforeRecord;
    // An edit that came back while the record was being written.
    QImage m_editedBeforeRecord;
    QString m_error;
    QString m_notice;
    ThumbnailServices m_services;
    DismissCallback m_onDismiss;
    OpenEditorCallback m_onOpenEditor;
    ThumbnailSharing m_sharing;
    std::unique_ptr<CountdownTimer> m_countdownTimer;
};

} // namespace framelark
