#pragma once

#include "editor/model/HandlePosition.h"
#include "editor/rendering/CanvasChrome.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

namespace framelark {

class EditorStateManager;
class EditorViewModel;
struct CanvasMarks;
struct EditorState;

// The document as the editor shows it: the live preview layers (background,
// shadow, frame, the screenshot with its effects), the annotations drawn
// over them, and what the view model holds beside the document: creation
// previews, the selection's outlines and handles, hover marks, the frames of
// a text and snap guides. Everything is at `scale` view points per canvas
// pixel. One mapping serves drawing and input: an image point p (pixels of
// the shown screenshot, origin at its top-left corner) lies at (p +
// imageOrigin) x scale in the view. Pointer events leave as signals in image
// points, also beside the picture (its frame), where the view model decides
// what they reach.
class CanvasView : public QWidget
{
    Q_OBJECT
public:
    explicit CanvasView(EditorViewModel &viewModel, QWidget *parent = nullptr);

    // Resizes the view to the canvas at `scale` and brings the preview to it.
    void setScale(double scale);
    double scale() const { return m_scale; }

    // Where the screenshot's top-left corner lies on the canvas, in canvas
    // pixels, and the size of the shown screenshot.
    QPointF imageOrigin() const;
    QSizeF imageSize() const;
    // The image point under a view point, held to the picture, and as it is.
    QPointF imagePointAt(QPointF viewPoint) const;
    QPointF unclampedImagePointAt(QPointF viewPoint) const;
    QPointF viewPointAt(QPointF imagePoint) const;

    // While true (Space held) presses and drags pan instead of reaching the
    // annotations.
    void setPanMode(bool on);
    bool panMode() const { return m_panMode; }

    // The part of the view that differs between two documents that share
    // their canvas and screenshot: where annotations (or effects) were or
    // are. Empty for equal documents; none when everything must be redrawn
    // (a text typed, a spotlight that dims all around it).
    std::optional<QRectF> changedArea(const EditorState &before, const EditorState &after) const;
    // Where the marks of the view model's state lie now (previews,
    // selection, hover, text frames), in view pixels; the whole view while
    // snap guides show.
    QRectF chromeArea() const;
    CanvasChrome::Mapping mapping() const;

signals:
    // After each repaint, with the time it took.
    void painted(double milliseconds);
    void pressed(QPointF imagePoint, Qt::KeyboardModifiers modifiers, int clickCount);
    void dragged(QPointF imagePoint, Qt::KeyboardModifiers modifiers);
    void released(QPointF imagePoint);
    void hovered(QPointF imagePoint);
    void secondaryPressed(QPointF imagePoint);
    // A pan-mode drag by `delta` view points.
    void panned(QPointF delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Keys the view model takes (Delete, Backspace, Escape during a region
    // drag); the others go on to the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What the view model shows beside the document, for each kind's marks.
    CanvasMarks marks() const;
    void renderPreview();
    void showCursorAt(QPointF imagePoint);
    // Repaints where the marks were and are.
    void updateChrome();

    EditorViewModel &m_viewModel;
    EditorStateManager &m_store;
    std::shared_ptr<const EditorState> m_shown; // the document last drawn
    double m_scale = 1;
    bool m_panMode = false;
    bool m_pressed = false;
    // The handle of the selected shape under the pointer.
    std::optional<HandlePosition> m_shapeHoverHandle;
    QRectF m_chromeShown; // where the marks were last drawn
    bool m_drawingSpotlight = false; // the region being drawn is a spotlight
    QPointF m_panFrom;
};

} // namespace framelark
