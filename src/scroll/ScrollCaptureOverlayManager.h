#pragma once

#include "core/Geometry.h"
#include "platform/Screens.h"
#include "scroll/ScrollOverlayDirection.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace framelark {

class Compositor;
class ScrollCaptureLivePreviewPanel;
class ScrollCaptureOverlayPanel;

// Puts a scrolling capture's decorations on the screen: an overlay panel on
// every screen and the live preview panel beside the region, shown, updated
// and taken away together, all outside the part of the screen the frames
// are taken from (see ScrollCapturePlacement).
class ScrollCaptureOverlayManager : public QObject
{
    Q_OBJECT
public:
    ScrollCaptureOverlayManager(const Screens &screens, Compositor &compositor, QObject *parent = nullptr);
    ~ScrollCaptureOverlayManager() override;

    // Replaces whatever is shown by a fresh overlay for `captureRect`
    // (global logical coordinates).
    void showOverlay(Rect captureRect);
    // The updates change every panel's view; they do nothing while hidden.
    void updateProgress(double progress);
    void updateDirection(ScrollOverlayDirection direction);
    void updateWarning(bool show);
    // A message in the overlay's banner (the picture reached its size
    // limit, the frames stopped lining up), with an optional word on what
    // to do; empty for none.
    void updateNotice(const QString &notice, const QString &detail = {});
    void updateLivePreview(const QImage &image, double progress, double totalHeight);
    // Safe when nothing is shown.
    void hideOverlay();

    bool isShown() const { return m_isShown; }
    QList<ScrollCaptureOverlayPanel *> panels() const;
    // None while hidden, and when the card fits nowhere beside the region.
    ScrollCaptureLivePreviewPanel *livePreviewPanel() const { return m_livePreviewPanel.get(); }
    Rect captureRect() const { return m_captureRect; }

private:
    const Screens &m_screens;
    Compositor &m_compositor;
    std::vector<std::unique_ptr<ScrollCaptureOverlayPanel>> m_panels;
    std::unique_ptr<ScrollCaptureLivePreviewPanel> m_livePreviewPanel;
    Rect m_captureRect;
    bool m_isShown = false;
};

} // namespace framelark
