#pragma once

#include <QScrollArea>

#include <functional>

namespace framelark {

class CanvasView;
class EditorStateManager;

// The scrolled, centred home of the canvas. The zoom level (a factor on the
// fit scale) resizes the canvas; a canvas smaller than the room stays
// centred, a larger one scrolls and keeps the point under the view's centre
// while zooming. Ctrl with the wheel zooms one step per notch; Space held
// over the editor turns the pointer into a hand that drags the canvas.
class ZoomableCanvasContainer : public QScrollArea
{
    Q_OBJECT
public:
    explicit ZoomableCanvasContainer(EditorStateManager &store, QWidget *parent = nullptr);
    ~ZoomableCanvasContainer() override;

    CanvasView &canvas() const { return *m_canvas; }

    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double level);
    // The fit scale for the room the canvas has now.
    double fitScale() const;
    // The zoom at which the screenshot shows one pixel per point.
    double actualSizeZoom() const;

    // Whether a text is being typed, in which case Space types a space.
    std::function<bool()> isEditingText;

signals:
    void zoomLevelChanged(double level);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    EditorStateManager &m_store;
    CanvasView *m_canvas = nullptr;
    double m_zoomLevel = 1.0;
    double m_fitScale = 0;
};

} // namespace framelark
