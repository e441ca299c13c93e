#include "editor/model/TextAnnotation.h"
#include "editor/model/TextLayout.h"
#include "editor/rendering/AnnotationDrawingDefinition.h"
#include "editor/rendering/AnnotationPainter.h"
#include "editor/rendering/CanvasPainter.h"

#include <QPainter>

#include <cmath>

namespace framelark {

// The box's background (a rectangle with corners of 4) when the style has
// one, then the text laid out by TextLayout inside the padding, wrapped to
// the box and clipped to it.
static void drawAnnotation(QPainter &painter, const TextAnnotation &text)
{
    const QRectF box = text.boundingRect().toQRectF();
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width())
        || !std::isfinite(box.height()) || box.isEmpty() || !AnnotationPainter::reaches(painter, box, 0))
        return;
    const TextStyleProperties &style = text.style;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.backgroundColor)
        painter.fillPath(CanvasPainter::roundedRect(box, 4), style.backgroundColor->toQColor());
    if (!text.text.isEmpty()) {
        const double padding = std::isfinite(style.padding) ? style.padding : 0.0;
        const TextLayout layout(text.text, style.fontSize, style.alignment, box.width() - 2 * padding);
        painter.setClipRect(box, Qt::IntersectClip);
        painter.setPen(AnnotationPainter::faded(style.textColor, 1));
        layout.draw(painter, {box.x() + padding, box.y() + padding});
    }
    painter.restore();
}

// A text's box can outgrow its stored size while typing: the whole view is
// cheaper to get right than its layout.
static void addAnnotationChange(RepaintArea &area, const QList<TextAnnotation> &, const QList<TextAnnotation> &)
{
    area.addEverything();
}

static std::optional<QUuid> selectedId(const CanvasMarks &marks)
{
    return marks.view.selectionState.idOf<TextSelection>();
}

// Each text with its hover box under it and the frame of its selection or
// editor over it, then where a moving text stood when its move began.
static void paintOnCanvas(QPainter &painter, const QList<TextAnnotation> &texts, const CanvasMarks &marks)
{
    const std::optional<QUuid> selected = selectedId(marks);
    for (const TextAnnotation &text : texts) {
        const QRectF box = marks.map.rect(text.boundingRect());
        if (!box.intersects(marks.bounds))
            continue;
        const bool isEditing = text.id == marks.editingTextId;
        const bool isSelected = text.id == selected;
        marks.inView(painter);
        if (text.id == marks.view.hover.of<TextAnnotation>() && !isEditing && !isSelected)
            CanvasChrome::drawTextHover(painter, box);
        // The text being edited is the editor's to show: the string it had
        // would lie under the one typed, laid out for a box that no longer
        // fits it.
        if (!isEditing) {
            marks.inImage(painter);
            drawAnnotation(painter, text);
        }
        if (isEditing || isSelected) {
            marks.inView(painter);
            CanvasChrome::drawTextFrame(painter, box, isEditing);
        }
    }
    marks.inView(painter);
    if (const auto ghost = marks.view.selectionState.movingTextOriginalBounds())
        CanvasChrome::drawOriginalTextBounds(painter, marks.map.rect(*ghost));
}

static void addCanvasMarks(MarksArea &area, const QList<TextAnnotation> &texts, const CanvasMarks &marks)
{
    for (const auto &id : {selectedId(marks), marks.view.hover.of<TextAnnotation>()})
        if (const auto *text = findById(texts, id))
            area.add(text->boundingRect().toQRectF(), 0);
    if (const auto ghost = marks.view.selectionState.movingTextOriginalBounds())
        area.add(ghost->toQRectF(), 0);
}

static std::optional<QString> selectedAnnotationName(const QList<TextAnnotation> &, const CanvasMarks &marks)
{
    return selectedId(marks) ? std::optional(QStringLiteral("text")) : std::nullopt;
}

template struct AnnotationDrawing<TextAnnotation>;

} // namespace framelark
