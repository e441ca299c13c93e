#include "scroll/ScrollCaptureOverlayManager.h"

#include "platform/ScreenAreas.h"
#include "platform/X11Screens.h"
#include "scroll/ScrollCaptureLivePreviewPanel.h"
#include "scroll/ScrollCaptureLivePreviewViewModel.h"
#include "scroll/ScrollCaptureOverlayPanel.h"
#include "scroll/ScrollCaptureOverlayView.h"

namespace framelark {

namespace {

// The screen a placement follows: the first one the region touches, else
// the primary one.
std::optional<ScreenInfo> screenOf(const Screens &screens, Rect rect)
{
    for (const ScreenInfo &screen : screens.screens())
        if (QRectF(screen.logicalGeometry).intersects(rect.toQRectF()))
            return screen;
    return screens.primary();
}

} // namespace

ScrollCaptureOverlayManager &ScrollCaptureOverlayManager::shared()
{
    // Never destroyed: its panels may outlive the application object.
    static auto *screens = new X11Screens;
    static auto *manager = new ScrollCaptureOverlayManager(*screens);
    return *manager;
}

ScrollCaptureOverlayManager::ScrollCaptureOverlayManager(const Screens &screens, QObject *parent)
    : QObject(parent)
    , m_screens(screens)
{ }

ScrollCaptureOverlayManager::~ScrollCaptureOverlayManager()
{
    hideOverlay();
}

QList<ScrollCaptureOverlayPanel *> ScrollCaptureOverlayManager::panels() const
{
    QList<ScrollCaptureOverlayPanel *> list;
    for (const auto &panel : m_panels)
        list.append(panel.get());
    return list;
}

QRect ScrollCaptureOverlayManager::previewPanelFrame(const Screens &screens, Rect captureRect, QSize size, int gap)
{
    const std::optional<ScreenInfo> screen = screenOf(screens, captureRect);
    const QRectF visible = screen ? QRectF(availableGeometry(*screen)) : QRectF(0, 0, 1920, 1080);
    const QRectF region = captureRect.toQRectF();
    const double w = size.width();
    const double h = size.height();
    const double left = region.left() - visible.left();
    const double right = visible.right() - region.right();
    double x = 0;
    if (w + gap <= left)
        x = region.left() - w - gap;
    else if (w + gap <= right)
        x = region.right() + gap;
    else if (left <= right)
        x = region.right() + gap;
    else
        x = region.left() - w - gap;
    // The bottom bound comes last and wins on a screen too short for it.
    double y = std::max(visible.top() + 10, region.top());
    y = std::min(y, visible.bottom() - h - 10);
    y = std::max(y, visible.top() + 10);
    return QRectF(x, y, w, h).toRect();
}

void ScrollCaptureOverlayManager::showOverlay(Rect captureRect)
{
    hideOverlay();
    m_captureRect = captureRect;
    const QRect previewFrame = previewPanelFrame(
        m_screens, captureRect, ScrollCaptureLivePreviewPanel::panelSize, ScrollCaptureLivePreviewPanel::gap);
    const bool previewOnLeft = previewFrame.center().x() < captureRect.toQRectF().center().x();
    for (const ScreenInfo &screen : m_screens.screens()) {
        auto panel = std::make_unique<ScrollCaptureOverlayPanel>(screen);
        ScrollCaptureOverlayView *view = panel->overlayView();
        view->setCaptureRect(captureRect);
        view->setCapturing(true);
        view->setDirectionBadgeOnLeft(!previewOnLeft);
        view->startPulseAnimation();
        m_panels.push_back(std::move(panel));
    }
    m_livePreviewPanel = std::make_unique<ScrollCaptureLivePreviewPanel>(captureRect, previewFrame);
    for (const auto &panel : m_panels)
        panel->present();
    m_livePreviewPanel->present();
}

void ScrollCaptureOverlayManager::updateProgress(double progress)
{
    for (const auto &panel : m_panels)
        panel->overlayView()->setScrollProgress(progress);
}

void ScrollCaptureOverlayManager::updateDirection(ScrollOverlayDirection direction)
{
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
    if (m_livePreviewPanel)
        m_livePreviewPanel->viewModel().update(image, progress, totalHeight);
}

void ScrollCaptureOverlayManager::hideOverlay()
{
    for (const auto &panel : m_panels) {
        panel->overlayView()->stopPulseAnimation();
        panel->hide();
    }
    m_panels.clear();
    if (m_livePreviewPanel)
        m_livePreviewPanel->hide();
    m_livePreviewPanel.reset();
}

} // namespace framelark
