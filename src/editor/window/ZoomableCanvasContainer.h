#pragma once

#include "core/Geometry.h"

#include <QScrollArea>

namespace framelark {

class CanvasView;
class InPlaceTextEditing;
class EditorStateManager;
class EditorViewModel;

// The scrolled, centred home of the canvas, and the canvas's link to the view
// model: pointer events reach it in image points, and the canvas follows
// what it holds. The zoom level (a factor on the fit scale) is the view
// model's: zoom changes go there as actions and the canvas is resized when
// its view state changes. A canvas smaller than the room stays centred, a
// larger one scrolls and keeps the point under the view's centre while
// zooming. Ctrl with the wheel zooms one step per notch (a touchpad's small
// steps add up to notches); Space held over the
// editor turns the pointer into a hand that drags the canvas. A drag of a
// drawing tool that starts in the room around the canvas draws from the
// picture's nearest point, as one that starts on the canvas's frame does.
class ZoomableCanvasContainer : public QScrollArea
{
    Q_OBJECT
public:
    explicit ZoomableCanvasContainer(EditorViewModel &viewModel, QWidget *parent = nullptr);
    ~ZoomableCanvasContainer() override;

    CanvasView &canvas() const { return *m_canvas; }
    // The text editor laid over the canvas while a text is typed.
    InPlaceTextEditing &textEditing() const { return *m_textEditing; }

    // The zoom the canvas shows; setting it asks the view model.
    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double level);
    // The fit scale for the room the canvas has now.
    double fitScale() const;
    // The room the canvas has, as the view model is told of it.
    Size availableSize() const;
    // The zoom at which the canvas shows one pixel per device pixel.
    double actualSizeZoom() const;
    // Device pixels per canvas pixel as the canvas is shown: what the zoom
    // reads as a percentage.
    double shownScale() const;

signals:
    void zoomLevelChanged(double level);
    void shownScaleChanged(double scale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The pointer in the room around the canvas.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Resizes the canvas for the zoom and the room.
    void relayout();
    void followZoom(double level);
    void reportAvailableSize();
    // Hands a pointer event on the room around the canvas to the canvas.
    void passToCanvas(QMouseEvent *event);

    EditorViewModel &m_viewModel;
    EditorStateManager &m_store;
    CanvasView *m_canvas = nullptr;
    InPlaceTextEditing *m_textEditing = nullptr;
    double m_zoomLevel = 1.0;
    double m_fitScale = 0;
    // A drag that began around the canvas goes to it until its release.
    bool m_passingDrag = false;
    // Ctrl+wheel travel not yet spent on a zoom step, in eighths of a degree.
    int m_wheelTravel = 0;
};

} // namespace framelark
