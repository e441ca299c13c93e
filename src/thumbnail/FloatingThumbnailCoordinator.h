#pragma once

#include "capture/CaptureResult.h"
#include "thumbnail/ThumbnailServices.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace framelark {

class EditorCoordinator;
class FloatingThumbnailPanel;
class FloatingThumbnailPanelService;
class FloatingThumbnailViewModel;

// The one owner of the floating thumbnails. Every finished capture enters
// here: it becomes a thumbnail stacked in the bottom-left corner of the
// screen under the pointer (at most four; the oldest is saved and makes
// room), or goes straight to the clipboard when thumbnails are off.
class FloatingThumbnailCoordinator : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxThumbnails = 4;
    static constexpr int stackMargin = 20;
    // Between one panel of the stack and the next.
    static constexpr int stackGap = 8;
    static constexpr int mouseCheckIntervalMs = 250;

    explicit FloatingThumbnailCoordinator(ThumbnailServices services, QObject *parent = nullptr);
    ~FloatingThumbnailCoordinator() override;

    // Takes a finished capture; returns at once.
    void show(const CaptureResult &capture);
    // The same, finishing when the thumbnail is on screen. With
    // `recordedAs`, the capture is already in history under that id (an
    // edited picture whose card went meanwhile) and replaces its picture.
    QCoro::Task<> present(CaptureResult capture, std::optional<QUuid> recordedAs = {});
    void dismiss(const QUuid &id);
    void openEditor(const QUuid &id, const QImage &image);
    // Hides every thumbnail while a capture is taken; finishes once the
    // screen shows none of them (at once when none was on screen). A panel
    // for the capture's card is made meanwhile, unless one is kept already.
    QCoro::Task<> hideAllTemporarily();
    void restoreHidden();
    void panelDragStateChanged(const QUuid &id, bool dragging);

    // Newest first.
    QList<std::shared_ptr<FloatingThumbnailViewModel>> viewModels() const { return m_models; }
    FloatingThumbnailPanelService *panelService(const QUuid &id) const;
    EditorCoordinator *editor() const { return m_services.editor; }
    SettingsWriter *flags() const { return m_services.flags; }
    // Whether the cards slide, fade and shrink (ThumbnailServices::animated);
    // a change reaches the next animation of every card.
    bool isAnimated() const { return m_services.animated; }
    void setAnimated(bool animated) { m_services.animated = animated; }

    // Top-left corner of the panel at `index` of the stack (0 is the bottom
    // one) on a display: each panel sits above the ones below it, so a taller
    // one (its tip under the card) pushes those above it up.
    QPoint stackOrigin(int index, DisplayID displayID) const;
    // Moves the stack to the screen under the pointer when that changed.
    void followMouseScreen();
    bool isFollowingMouse() const { return m_mouseMonitor.isActive(); }
    std::optional<DisplayID> currentScreen() const { return m_currentScreen; }

    // The longest wait after hiding for the screen to show no thumbnail; the
    // capture goes on as soon as it shows none.
    int hideSettleDelayMs = 150;

signals:
    // A thumbnail appeared or went away.
    void thumbnailsChanged();

private:
    void presentPanel(std::shared_ptr<FloatingThumbnailViewModel> vm);
    void layoutPanels(bool animated, std::optional<int> skipping = std::nullopt);
    void removeThumbnail(const QUuid &id);
    std::optional<DisplayID> screenUnderPointer() const;
    DisplayID primaryDisplay() const;
    void startMouseMonitor();
    void stopMouseMonitor();
    QCoro::Task<> evict(std::shared_ptr<FloatingThumbnailViewModel> vm);
    int indexOf(const QUuid &id) const;
    int panelHeight(int index) const;
    bool isTipShown() const;
    // The kept panel, when it suits the display as it is now.
    FloatingThumbnailPanel *takeSparePanel();
    void keepSparePanel(FloatingThumbnailPanel *panel);
    void prepareSparePanel();

    ThumbnailServices m_services;
    QList<std::shared_ptr<FloatingThumbnailViewModel>> m_models;
    std::map<QUuid, std::unique_ptr<FloatingThumbnailPanelService>> m_panels;
    QSet<QUuid> m_evicting;
    // The thumbnail whose picture is being dragged out, and its panel when
    // the thumbnail ended meanwhile: the drag runs inside that panel, so it
    // may only go once the drag is over.
    std::optional<QUuid> m_draggingId;
    std::unique_ptr<FloatingThumbnailPanelService> m_releasedAfterDrag;
    std::optional<DisplayID> m_currentScreen;
    QTimer m_mouseMonitor;
    // A hidden, empty panel for the next card, so that a card seldom waits
    // for a new window to be made on the server: the last one a card gave
    // back, or one made while a capture runs.
    std::unique_ptr<FloatingThumbnailPanel> m_sparePanel;
};

} // namespace framelark
