/*
 * Fits arrows into the shared annotation drawing. It fills each arrow's outline for the render and
 * reports the area that a change to the arrow list repaints. It also paints the canvas marks for
 * the selected arrow and for the arrow being drawn. The explicit instantiation at the end
 * instantiates AnnotationDrawing<ArrowAnnotation> in this file, where these static functions are
 * visible.
 */
#include "editor/model/ArrowAnnotation.h"
#include "editor/rendering/AnnotationDrawingDefinition.h"
#include "editor/rendering/AnnotationPainter.h"
#include "editor/rendering/ArrowPathBuilder.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

// The arrow's outline filled in its colour as stored: the style's opacity is
// not applied.
static void drawAnnotation(QPainter &painter, const ArrowAnnotation &arrow)
{
    QPainterPath path = ArrowPathBuilder::path(arrow);
    // controlPointRect always encloses the curve and costs less than the exact bounds. The margin
    // is 0 because a fill has no stroke.
    if (path.isEmpty() || !AnnotationPainter::reaches(painter, path.controlPointRect(), 0))
        return;
    // Winding fill keeps parts of the outline that overlap themselves, such as a tight bend
    // folding back, filled rather than cancelled out as odd-even filling would.
    path.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, arrow.style.color.toQColor());
    painter.restore();
}

static void addAnnotationChange(
    RepaintArea &area, const QList<ArrowAnnotation> &before, const QList<ArrowAnnotation> &after)
{
    // Both the old and the new arrows are added, each with a margin of 2, so the place an arrow
    // left and the place it now covers both repaint.
    for (const auto *list : {&before, &after})
        for (const ArrowAnnotation &arrow : *list)
            area.add(arrow.boundingRect().toQRectF(), 2);
}

static std::optional<QUuid> selectedId(const CanvasMarks &marks)
{
    return marks.view.selectionState.idOf<ArrowSelection>();
}

// An arrow being drawn shows at half its colour's opacity, with an outline.
static void paintOnCanvas(QPainter &painter, const QList<ArrowAnnotation> &arrows, const CanvasMarks &marks)
{
    marks.paintEach(painter, arrows, selectedId(marks), drawAnnotation, [&](const ArrowAnnotation &arrow) {
        CanvasChrome::drawArrowSelection(painter, marks.map, arrow, marks.accent, marks.view.hover.of<ArrowAnnotation>());
    });
    if (auto arrow = marks.view.toolState.held(&ArrowToolState::previewArrow)) {
        // drawAnnotation works in image coordinates and the dashed outline in view coordinates, so
        // the painter switches between them around each call.
        marks.inImage(painter);
        // Halving the alpha draws the preview at half its colour's opacity: an alpha of 1 draws at
        // 0.5.
        arrow->style.color.alpha *= 0.5;
        drawAnnotation(painter, *arrow);
        // The alpha is set to 1 before the outline is drawn, because the outline takes its colour
        // from the style; the dashes therefore draw opaque.
        arrow->style.color.alpha = 1;
        marks.inView(painter);
        CanvasChrome::drawArrowPreviewOutline(painter, marks.map, *arrow);
    }
}

static void addCanvasMarks(MarksArea &area, const QList<ArrowAnnotation> &arrows, const CanvasMarks &marks)
{
    if (const auto arrow = marks.view.toolState.held(&ArrowToolState::previewArrow))
        area.add(arrow->boundingRect().toQRectF(), 0);
    if (const auto *arrow = findById(arrows, selectedId(marks)))
        area.add(arrow->boundingRect().toQRectF(), 0);
}

static std::optional<QString> selectedAnnotationName(const QList<ArrowAnnotation> &, const CanvasMarks &marks)
{
    // Only whether an id is selected matters here; the list is not searched.
    return selectedId(marks) ? std::optional(QStringLiteral("arrow")) : std::nullopt;
}

template struct AnnotationDrawing<ArrowAnnotation>;

} // namespace framelark
