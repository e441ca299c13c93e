#pragma once

#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowHandlePosition.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/HandlePosition.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/LineHandlePosition.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/SnapGuide.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace framelark {

// The marks the canvas draws over the annotations: outlines and handles of
// the selection, the hover box of a text, the frames of a text being edited
// or selected, creation previews' outlines and snap guides. They are drawn
// with the painter in view pixels: their widths and handle sizes stay the
// same on screen at every zoom, while their places follow the picture
// through `Mapping`.
class CanvasChrome
{
public:
    // Image points to view pixels: view = (image + origin) x scale, where
    // scale already holds the zoom.
    struct Mapping {
        QPointF origin;
        double scale = 1;
        double zoom = 1;
        QPointF point(Point p) const { return (p.toQPointF() + origin) * scale; }
        QRectF rect(const Rect &r) const;
    };

    // The text chrome's blue.
    static QColor selectionColor() { return QColor(10, 132, 255); }

    // A round handle; the hovered one is filled with the accent and has a
    // wider ring.
    static void drawHandle(QPainter &painter, QPointF centre, const QColor &accent, bool hovered);

    static void drawEffectPreview(QPainter &painter, const Mapping &map, const Rect &rect, const QColor &accent);
    static void drawEffectSelection(QPainter &painter, const Mapping &map, const Rect &rect, const QColor &accent,
        std::optional<HandlePosition> hovered);
    static void drawArrowPreviewOutline(QPainter &painter, const Mapping &map, const ArrowAnnotation &arrow);
    static void drawArrowSelection(QPainter &painter, const Mapping &map, const ArrowAnnotation &arrow,
        const QColor &accent, std::optional<ArrowHandlePosition> hovered);
    static void drawShapeSelection(QPainter &painter, const Mapping &map, const ShapeAnnotation &shape,
        const QColor &accent, std::optional<HandlePosition> hovered);
    static void drawLineSelection(QPainter &painter, const Mapping &map, const LineAnnotation &line,
        const QColor &accent, std::optional<LineHandlePosition> hovered);
    static void drawCounterSelection(QPainter &painter, const Mapping &map, const CounterAnnotation &counter,
        const QColor &accent, std::optional<int> hovered);
    static void drawTextHover(QPainter &painter, const QRectF &box);
    // The solid frame of a text being edited (`editing`) or the dashed one of
    // a selected text, with its side handles and resize square.
    static void drawTextFrame(QPainter &painter, const QRectF &box, bool editing);
    // Where a moving text stood when its move began.
    static void drawOriginalTextBounds(QPainter &painter, const QRectF &box);
    static void drawSnapGuide(QPainter &painter, const Mapping &map, const SnapGuide &guide, const QSizeF &canvas);

    // How far any mark reaches beyond the box of what it marks, in view
    // pixels, for the repaint of the area it covers: the counter's ring
    // grows with the zoom, the other marks do not.
    static double reach(double zoom) { return 14 + 10 * zoom; }
};

} // namespace framelark
