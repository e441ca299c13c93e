/*
 * Draws rectangle and ellipse annotations on the canvas, each stroked as an outline along a path
 * built from its normalized rectangle; the same path serves the shape still being drawn by the
 * tool. Beside drawing, these functions give the area a change of the shape list touches, the area
 * the selection and preview marks reach, and whether a shape is selected. The annotation drawing
 * template is instantiated here for shape annotations.
 */
#include "editor/model/ShapeAnnotation.h"
#include "editor/rendering/AnnotationDrawingDefinition.h"
#include "editor/rendering/AnnotationPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace framelark {

// The path a rectangle or ellipse is stroked along.
static QPainterPath shapePath(const ShapeAnnotation &shape)
{
    QPainterPath path;
    // normalized() turns a rectangle dragged up or left, with negative width or height, into one
    // of positive size, so both path kinds get the same box.
    const QRectF rect = shape.rect.toQRectF().normalized();
    // Any non-finite coordinate gives an empty path, which drawAnnotation then skips.
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return path;
    if (shape.shapeType == ShapeType::ellipse)
        path.addEllipse(rect);
    else
        path.addRect(rect);
    return path;
}

// The outline of the rectangle or ellipse, never filled.
static void drawAnnotation(QPainter &painter, const ShapeAnnotation &shape)
{
    const QPainterPath path = shapePath(shape);
    const QPen pen = AnnotationPainter::strokePen(shape.style);
    // Nothing is drawn for an empty path, for a pen of zero, negative or NaN width (the negated
    // test also catches NaN), or for a shape that lies out of the painter's reach at the stroke's
    // width.
    if (path.isEmpty() || !(pen.widthF() > 0)
        || !AnnotationPainter::reaches(painter, path.controlPointRect(), pen.widthF()))
        return;
    // save and restore keep the antialiasing hint from carrying over to the next annotation.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, pen);
    painter.restore();
}

static void addAnnotationChange(
    RepaintArea &area, const QList<ShapeAnnotation> &before, const QList<ShapeAnnotation> &after)
{
    // Both lists are added whole, so a moved shape repaints where it was and where it is; the
    // margin of line width plus 2 covers the stroke beyond the rectangle.
    for (const auto *list : {&before, &after})
        for (const ShapeAnnotation &shape : *list)
            area.add(shape.rect.toQRectF(), shape.style.lineWidth + 2);
}

static std::optional<QUuid> selectedId(const CanvasMarks &marks)
{
    return marks.view.selectionState.idOf<ShapeSelection>();
}

static void paintOnCanvas(QPainter &painter, const QList<ShapeAnnotation> &shapes, const CanvasMarks &marks)
{
    // Every shape is drawn, and the selected one also gets its selection chrome in the accent
    // colour, with the hovered handle marked.
    marks.paintEach(painter, shapes, selectedId(marks), drawAnnotation, [&](const ShapeAnnotation &shape) {
        CanvasChrome::drawShapeSelection(painter, marks.map, shape, marks.accent, marks.shapeHoverHandle);
    });
    // A shape the tool is still drawing is stroked as a preview over the stored ones.
    if (const auto shape = marks.view.toolState.held(&ShapeToolState::previewShape))
        marks.strokePreview(painter, shapePath(*shape), shape->style);
}

// The selection's handles stand out of the stroke.
static void addCanvasMarks(MarksArea &area, const QList<ShapeAnnotation> &shapes, const CanvasMarks &marks)
{
    if (const auto shape = marks.view.toolState.held(&ShapeToolState::previewShape))
        area.add(shape->rect.toQRectF(), shape->style.lineWidth);
    // No area is added when no selected shape is found in the list.
    if (const auto *shape = findById(shapes, selectedId(marks)))
        area.add(shape->rect.toQRectF(), 2 * shape->style.lineWidth);
}

static std::optional<QString> selectedAnnotationName(const QList<ShapeAnnotation> &, const CanvasMarks &marks)
{
    // The list is not searched: any shape selection names "shape", even one whose id is no longer
    // in the list.
    return selectedId(marks) ? std::optional(QStringLiteral("shape")) : std::nullopt;
}

template struct AnnotationDrawing<ShapeAnnotation>;

} // namespace framelark
