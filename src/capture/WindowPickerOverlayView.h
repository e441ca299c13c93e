#pragma once

#include "platform/Windows.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace framelark {

// The window picker's full-screen overlay on the primary screen: the frozen
// picture of the screen, dimmed, with the window under the pointer brought
// out by a blue outline and its application's name.
class WindowPickerOverlayView : public QWidget
{
    Q_OBJECT

public:
    // `candidates` are the windows that may be picked; `stack` is every
    // window on screen, topmost first, and decides which window the pointer
    // is really over. `screenGeometry` is the covered screen in global
    // logical coordinates, `background` its picture.
    WindowPickerOverlayView(QList<WindowInfo> candidates, QList<WindowInfo> stack, const QRect &screenGeometry,
        QImage background, std::function<void(const WindowInfo &)> onSelect, std::function<void()> onCancel,
        QWidget *parent = nullptr);

    const QList<WindowInfo> &windows() const { return m_windows; }
    const std::optional<WindowInfo> &hoveredWindow() const { return m_hoveredWindow; }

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRegion hoverRegion() const;
    void drawInstructions(QPainter &painter) const;

    QList<WindowInfo> m_windows;
    QList<WindowInfo> m_stack;
    QRect m_screenGeometry;
    QImage m_dimmedOnce;
    QImage m_dimmedTwice;
    std::function<void(const WindowInfo &)> m_onSelect;
    std::function<void()> m_onCancel;
    std::optional<WindowInfo> m_hoveredWindow;
};

} // namespace framelark
