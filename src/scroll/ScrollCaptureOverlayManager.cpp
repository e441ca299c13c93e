/*
 * Shows the scrolling-capture overlay: one ScrollCaptureOverlayPanel per screen, all set up from
 * the same placement, plus a live preview panel when the placement has a frame for one. The update
 * methods pass state to every panel's view, skipping views that already hold the value, and
 * updateLivePreview feeds the preview's view model. hideOverlay stops the pulses, then hides and
 * destroys everything. showOverlay starts by calling it, and the destructor calls it too.
 */
#include "scroll/ScrollCaptureOverlayManager.h"

#include "platform/Compositor.h"
#include "scroll/ScrollCaptureLivePreviewPanel.h"
#include "scroll/ScrollCaptureLivePreviewViewModel.h"
#include "scroll/ScrollCaptureOverlayPanel.h"
#include "scroll/ScrollCaptureOverlayView.h"
#include "scroll/ScrollCapturePlacement.h"

namespace framelark {

ScrollCaptureOverlayManager::ScrollCaptureOverlayManager(
    const Screens &screens, Compositor &compositor, QObject *parent)
    : QObject(parent)
    , m_screens(screens)
    , m_compositor(compositor)
{ }

ScrollCaptureOverlayManager::~ScrollCaptureOverlayManager()
{
    hideOverlay();
}

QList<ScrollCaptureOverlayPanel *> ScrollCaptureOverlayManager::panels() const
{
    QList<ScrollCaptureOverlayPanel *> list;
    // Raw pointers to panels this manager owns. They stay valid only until the next hideOverlay or
    // showOverlay.
    for (const auto &panel : m_panels)
        list.append(panel.get());
    return list;
}

void ScrollCaptureOverlayManager::showOverlay(Rect captureRect)
{
    // Any earlier overlay is torn down first, so panels never pile up.
    hideOverlay();
    m_captureRect = captureRect;
    m_isShown = true;
    const ScrollCapturePlacement placement = ScrollCapturePlacement::of(m_screens, captureRect);
    // One check of the compositor sets translucency for every window of this overlay.
    const bool translucent = m_compositor.isActive();
    for (const ScreenInfo &screen : m_screens.screens()) {
        auto panel = std::make_unique<ScrollCaptureOverlayPanel>(screen, translucent);
        ScrollCaptureOverlayView *view = panel->overlayView();
        view->setCaptureRect(placement.grabbed);
        view->setFreeArea(placement.freeArea);
        // Each view is told where the bar and the preview go.
        view->setNeighbours(placement.bar, placement.preview);
        view->setCapturing(true);
        view->startPulseAnimation();
        m_panels.push_back(std::move(panel));
    }
    // The preview frame is optional; with none, no live preview panel is made and
    // updateLivePreview does nothing.
    if (placement.preview)
        m_livePreviewPanel
            = std::make_unique<ScrollCaptureLivePreviewPanel>(captureRect, *placement.preview, translucent);
    // Windows are presented only after all of them are built.
    for (const auto &panel : m_panels)
        panel->present();
    if (m_livePreviewPanel)
        m_livePreviewPanel->present();
}

void ScrollCaptureOverlayManager::updateProgress(double progress)
{
    for (const auto &panel : m_panels)
        panel->overlayView()->setScrollProgress(progress);
}

void ScrollCaptureOverlayManager::updateDirection(ScrollOverlayDirection direction)
{
    // A view is only touched when its direction differs.
    for (const auto &panel : m_panels)
        if (panel->overlayView()->scrollDirection() != direction)
            panel->overlayView()->setScrollDirection(direction);
}

void ScrollCaptureOverlayManager::updateWarning(bool show)
{
    for (const auto &panel : m_panels)
        if (panel->overlayView()->showWarning() != show)
            panel->overlayView()->setShowWarning(show);
}

void ScrollCaptureOverlayManager::updateNotice(const QString &notice, const QString &detail)
{
    for (const auto &panel : m_panels) {
        ScrollCaptureOverlayView *view = panel->overlayView();
        if (view->notice() != notice || view->noticeDetail() != detail)
            view->setNotice(notice, detail);
    }
}

void ScrollCaptureOverlayManager::updateLivePreview(const QImage &image, double progress, double totalHeight)
{
    // Without a preview panel the update is dropped.
    if (m_livePreviewPanel)
        m_livePreviewPanel->viewModel().update(image, progress, totalHeight);
}

void ScrollCaptureOverlayManager::hideOverlay()
{
    for (const auto &panel : m_panels) {
        // Pulses are stopped before the panels are hidden and destroyed.
        panel->overlayView()->stopPulseAnimation();
        panel->hide();
    }
    m_panels.clear();
    if (m_livePreviewPanel)
        m_livePreviewPanel->hide();
    m_livePreviewPanel.reset();
    m_isShown = false;
}

} // namespace framelark
