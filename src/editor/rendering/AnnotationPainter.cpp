/*
 * Implements the helpers that every annotation kind's drawing shares, and the walk over all kinds
 * that draws what lies over the picture. drawAnnotations and hasAnnotations go through the kinds
 * with forEachAnnotationKind. At compile time they skip any kind for which drawnOverThePicture is
 * false, and pass each remaining annotation to its kind's AnnotationDrawing. The colour and pen
 * helpers hold alpha and width to finite, non-negative values. reaches lets a drawing skip a path
 * the painter cannot touch.
 */
#include "editor/rendering/AnnotationPainter.h"

#include "editor/model/AnnotationKinds.h"
#include "editor/rendering/AnnotationDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

double clampedUnit(double value)
{
    // NaN and infinities become 0, so clampedUnit(NaN) is 0 while clampedUnit(1.7) is 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QColor withAlpha(const Color &color, double alpha)
{
    QColor c = color.toQColor();
    c.setAlphaF(float(clampedUnit(alpha)));
    return c;
}

} // namespace

QColor AnnotationPainter::faded(const Color &color, double factor)
{
    // The alpha is multiplied, not replaced: a colour with alpha 0.8 faded by 0.5 gives 0.4.
    return withAlpha(color, clampedUnit(color.alpha) * clampedUnit(factor));
}

bool AnnotationPainter::isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool AnnotationPainter::reaches(const QPainter &painter, const QRectF &bounds, double margin)
{
    QRectF visible;
    if (painter.hasClipping()) {
        visible = painter.clipBoundingRect();
    } else if (const QPaintDevice *device = painter.device()) {
        bool invertible = false;
        const QTransform fromDevice = painter.transform().inverted(&invertible);
        // A singular transform cannot map device pixels back, so the bounds count as reachable
        // rather than skipping a drawing.
        if (!invertible)
            return true;
        visible = fromDevice.mapRect(QRectF(0, 0, device->width(), device->height()));
    } else {
        return true;
    }
    // The extra unit on each side keeps antialiased edge pixels. With margin 0, bounds from 0 to
    // 10 grow to -1 to 11.
    return visible.intersects(bounds.adjusted(-margin - 1, -margin - 1, margin + 1, margin + 1));
}

QPen AnnotationPainter::strokePen(const ShapeStyleProperties &style)
{
    QPen pen(withAlpha(style.color, style.opacity));
    // A negative or non-finite width becomes 0, which Qt draws as a cosmetic one-pixel line.
    pen.setWidthF(std::isfinite(style.lineWidth) ? std::max(style.lineWidth, 0.0) : 0.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

bool AnnotationPainter::hasAnnotations(const EditorState &state)
{
    bool any = false;
    forEachAnnotationKind([&](const auto &kind) {
        if constexpr (drawnOverThePicture<AnnotationOf<decltype(kind)>>)
            any = any || !kind.in(state).isEmpty();
    });
    return any;
}

void AnnotationPainter::drawAnnotations(QPainter &painter, const EditorState &state)
{
    forEachAnnotationKind([&](const auto &kind) {
        using Annotation = AnnotationOf<decltype(kind)>;
        if constexpr (drawnOverThePicture<Annotation>) {
            for (const Annotation &annotation : kind.in(state))
                AnnotationDrawing<Annotation>::draw(painter, annotation);
        }
    });
}

} // namespace framelark
