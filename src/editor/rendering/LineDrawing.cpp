/*
 * Draws and tracks straight-line annotations on the canvas. drawAnnotation strokes one line with
 * its style's pen. The repaint and marks helpers turn a line's two endpoints into the rectangles
 * that must be redrawn. paintOnCanvas also draws the selected line's chrome and the line the tool
 * is still drawing. All of these are static, and the file ends by explicitly instantiating
 * AnnotationDrawing for LineAnnotation.
 */
#include "editor/model/LineAnnotation.h"
#include "editor/rendering/AnnotationDrawingDefinition.h"
#include "editor/rendering/AnnotationPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

static void drawAnnotation(QPainter &painter, const LineAnnotation &line)
{
    // A line with a non-finite endpoint draws nothing, and so does a pen whose width is not above
    // zero; writing the test as !(width > 0) also rejects a NaN width.
    const QPen pen = AnnotationPainter::strokePen(line.style);
    if (!AnnotationPainter::isFinite(line.startPoint) || !AnnotationPainter::isFinite(line.endPoint)
        || !(pen.widthF() > 0))
        return;
    const QRectF span = QRectF(line.startPoint.toQPointF(), line.endPoint.toQPointF()).normalized();
    if (!AnnotationPainter::reaches(painter, span, pen.widthF()))
        return;
    // Saving and restoring the painter keeps this line's antialiasing and pen from carrying over
    // to whatever the same painter draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.drawLine(line.startPoint.toQPointF(), line.endPoint.toQPointF());
    painter.restore();
}

static QRectF lineBox(const LineAnnotation &line)
{
    return QRectF(line.startPoint.toQPointF(), line.endPoint.toQPointF()).normalized();
}

static void addAnnotationChange(
    RepaintArea &area, const QList<LineAnnotation> &before, const QList<LineAnnotation> &after)
{
    // Both lists are added, so the repaint covers where each line was and where it is now. Each
    // line's span is padded by its width plus 2, for example 6 for a 4-pixel line.
    for (const auto *list : {&before, &after})
        for (const LineAnnotation &line : *list)
            area.add(QRectF(line.startPoint.toQPointF(), line.endPoint.toQPointF()), line.style.lineWidth + 2);
}

static std::optional<QUuid> selectedId(const CanvasMarks &marks)
{
    // Yields an id only when the current selection is a line selection.
    return marks.view.selectionState.idOf<LineSelection>();
}

static void paintOnCanvas(QPainter &painter, const QList<LineAnnotation> &lines, const CanvasMarks &marks)
{
    marks.paintEach(painter, lines, selectedId(marks), drawAnnotation, [&](const LineAnnotation &line) {
        CanvasChrome::drawLineSelection(painter, marks.map, line, marks.accent, std::nullopt);
    });
    // The line the tool is still drawing is stroked as a preview over the finished lines.
    if (const auto line = marks.view.toolState.held(&LineToolState::previewLine)) {
        QPainterPath path(line->startPoint.toQPointF());
        path.lineTo(line->endPoint.toQPointF());
        marks.strokePreview(painter, path, line->style);
    }
}

static void addCanvasMarks(MarksArea &area, const QList<LineAnnotation> &lines, const CanvasMarks &marks)
{
    if (const auto line = marks.view.toolState.held(&LineToolState::previewLine))
        area.add(lineBox(*line), line->style.lineWidth);
    // Only the selected line and the line in progress get canvas marks, each padded by its own
    // line width.
    if (const auto *line = findById(lines, selectedId(marks)))
        area.add(lineBox(*line), line->style.lineWidth);
}

static std::optional<QString> selectedAnnotationName(const QList<LineAnnotation> &, const CanvasMarks &marks)
{
    // The lines themselves are not read: any selected line gives the name "line".
    return selectedId(marks) ? std::optional(QStringLiteral("line")) : std::nullopt;
}

template struct AnnotationDrawing<LineAnnotation>;

} // namespace framelark
