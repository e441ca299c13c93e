#include "editor/model/CounterAnnotation.h"
#include "editor/model/TextLayout.h"
#include "editor/rendering/AnnotationDrawingDefinition.h"
#include "editor/rendering/AnnotationPainter.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace framelark {

// The badge: a filled circle of the style's size, a white ring of its stroke
// width at 0.8 opacity, and the label in bold at 0.4 x the size, its glyph
// box centred on the badge.
static void drawAnnotation(QPainter &painter, const CounterAnnotation &counter)
{
    const CounterStyleProperties &style = counter.style;
    if (!AnnotationPainter::isFinite(counter.position) || !std::isfinite(style.size) || !(style.size > 0))
        return;
    const double radius = style.size / 2;
    const QPointF centre = counter.position.toQPointF();
    const double ring = std::isfinite(style.strokeWidth) ? std::max(style.strokeWidth, 0.0) : 0.0;
    // A long label (a roman numeral) may stand out of the badge sideways.
    if (!AnnotationPainter::reaches(
            painter, QRectF(centre.x() - 5 * radius, centre.y() - radius, 10 * radius, 2 * radius), ring))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AnnotationPainter::faded(style.color, 1));
    painter.drawEllipse(centre, radius, radius);
    if (std::isfinite(style.strokeWidth) && style.strokeWidth > 0) {
        QPen ring(QColor::fromRgbF(1, 1, 1, 0.8f));
        ring.setWidthF(style.strokeWidth);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
    }

    // One typographic line, laid out for the same point-per-pixel device as
    // every text of the editor.
    QFont font = TextLayout::font(0.8 * radius);
    font.setBold(true);
    QTextLayout label(counter.label(), font, TextLayout::metricsDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    label.setTextOption(option);
    label.beginLayout();
    QTextLine line = label.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    label.endLayout();
    if (line.isValid()) {
        const double width = line.naturalTextWidth();
        // The glyph box (ascent above the baseline, descent below) is centred
        // on the badge.
        const QPointF topLeft(centre.x() - width / 2, centre.y() - (line.ascent() + line.descent()) / 2);
        painter.setPen(style.textColor.toQColor());
        label.draw(&painter, topLeft);
    }
    painter.restore();
}

// The square of half-side `r` around the badge's centre.
static QRectF badgeBox(const CounterAnnotation &counter, double r)
{
    return QRectF(counter.position.toQPointF() - QPointF(r, r), QSizeF(2 * r, 2 * r));
}

static void addAnnotationChange(
    RepaintArea &area, const QList<CounterAnnotation> &before, const QList<CounterAnnotation> &after)
{
    for (const auto *list : {&before, &after})
        for (const CounterAnnotation &counter : *list)
            area.add(badgeBox(counter, counter.style.size / 2 + counter.style.strokeWidth + 2), 0);
}

static std::optional<QUuid> selectedId(const CanvasMarks &marks)
{
    return marks.view.selectionState.idOf<CounterSelection>();
}

static void paintOnCanvas(QPainter &painter, const QList<CounterAnnotation> &counters, const CanvasMarks &marks)
{
    marks.paintEach(painter, counters, selectedId(marks), drawAnnotation, [&](const CounterAnnotation &counter) {
        CanvasChrome::drawCounterSelection(painter, marks.map, counter, marks.accent, marks.view.hover.of<CounterAnnotation>());
    });
}

static void addCanvasMarks(MarksArea &area, const QList<CounterAnnotation> &counters, const CanvasMarks &marks)
{
    if (const auto *counter = findById(counters, selectedId(marks)))
        area.add(badgeBox(*counter, counter->style.size / 2), 0);
}

static std::optional<QString> selectedAnnotationName(const QList<CounterAnnotation> &, const CanvasMarks &marks)
{
    return selectedId(marks) ? std::optional(QStringLiteral("counter")) : std::nullopt;
}

template struct AnnotationDrawing<CounterAnnotation>;

} // namespace framelark
