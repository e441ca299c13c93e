#pragma once

#include "platform/Windows.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace framelark {

class FrozenOverlay;
class OverlaySurface;
class OverlaySurfaces;

// The window picker's full-screen overlay on the primary screen: the frozen
// picture of the screen, dimmed, with the window under the pointer brought
// out by a blue outline and its application's name. Like the region
// selector it draws through an OverlaySurface, with no screen-sized memory:
// the surface dims the screen the window shows, and only the highlight, the
// label and the instructions are composed here.
class WindowPickerOverlayView : public QWidget
{
    Q_OBJECT

public:
    // `candidates` are the windows that may be picked; `stack` is every
    // window on screen, topmost first, and decides which window the pointer
    // is really over. `screenGeometry` is the covered screen in global
    // logical coordinates, `background` its picture. `surfaces`: where its
    // window gets the surface it draws through.
    WindowPickerOverlayView(QList<WindowInfo> candidates, QList<WindowInfo> stack, const QRect &screenGeometry,
        QImage background, std::function<void(const WindowInfo &)> onSelect, std::function<void()> onCancel,
        OverlaySurfaces &surfaces, QWidget *parent = nullptr);
    ~WindowPickerOverlayView() override;

    const QList<WindowInfo> &windows() const { return m_windows; }
    const std::optional<WindowInfo> &hoveredWindow() const { return m_hoveredWindow; }
    // The frozen picture of the screen.
    const QImage &background() const { return m_background; }

    // Highlights the candidate under `p` (view coordinates): the topmost
    // window there, when it is a candidate.
    void updateHoveredWindow(QPointF p);
    // The window at a global point: the topmost one on screen there, when it
    // may be picked; none where a window that may not be picked lies on top.
    std::optional<WindowInfo> windowAt(QPointF global) const;

    // " Name " of the hovered window's application ("Unknown" without one).
    static QString labelText(const WindowInfo &window);
    // Where the highlight and the label of the hovered window are drawn.
    std::optional<QRectF> highlightRect() const;
    std::optional<QRectF> labelRect() const;

    void present();

    // The colour laid over the screen, and once more outside the highlighted
    // window.
    static QColor dimmingColor();

    // Nothing draws through Qt's window memory.
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRegion hoverRegion() const;
    QRegion labelRegion() const;
    // The part of the highlighted window inside its outline, in native
    // pixels: the surface brightens and darkens it in place.
    QRect insideOutline(const QRectF &highlight) const;
    // The view's whole points within an area of native pixels.
    QRect within(const QRect &native) const;
    // Has the surface show the highlighted window's inside under one
    // dimming, from the screen it kept; what is left of `composed` to
    // compose.
    QRegion bringOutInPlace(OverlaySurface &surface, QRegion composed) const;
    QRegion instructionRegion() const;
    QRectF instructionBox() const;
    void drawDecorations(QPainter &painter) const;
    // The first frame: the server dims the whole window twice, the
    // decorations go from here.
    void drawFirstFrame(OverlaySurface &surface, QSize pixels);
    // The window's pixels in `pixels` (native), composed here.
    QImage compose(const QRect &pixels) const;
    double pixelRatio() const;

    QList<WindowInfo> m_windows;
    QList<WindowInfo> m_stack;
    QRect m_screenGeometry;
    // The screen's picture, opaque.
    QImage m_background;
    std::function<void(const WindowInfo &)> m_onSelect;
    std::function<void()> m_onCancel;
    std::optional<WindowInfo> m_hoveredWindow;
    FrozenOverlay *m_overlay;
    // Whether the surface kept the screen as the window first showed it.
    bool m_screenKept = false;
};

} // namespace framelark
