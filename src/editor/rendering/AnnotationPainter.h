#pragma once

#include "editor/model/ArrowAnnotation.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/EditorState.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/TextAnnotation.h"

#include <QPainterPath>
#include <QPen>

class QPainter;

namespace framelark {

// Draws the annotations that lie over the screenshot: arrows, rectangles and
// ellipses, lines, counters and texts. The final render and the editor's
// canvas both draw with these. Geometry is in image coordinates: the painter's
// origin is the screenshot's top-left corner and one unit is one image pixel
// (a caller showing the image at another size scales the painter, and line
// widths, fonts and radii scale with it). Annotations are not clipped to the
// screenshot.
class AnnotationPainter
{
public:
    // Every annotation of the document, kinds in this order from the bottom:
    // arrows, shapes, lines, counters, texts; within a kind, later ones on
    // top.
    static void drawAnnotations(QPainter &painter, const EditorState &state);
    // Whether the document holds any annotation drawAnnotations() draws.
    static bool hasAnnotations(const EditorState &state);

    // The arrow's outline filled in its colour as stored: the style's
    // opacity is not applied.
    static void drawArrow(QPainter &painter, const ArrowAnnotation &arrow);
    // The outline of the rectangle or ellipse, never filled.
    static void drawShape(QPainter &painter, const ShapeAnnotation &shape);
    static void drawLine(QPainter &painter, const LineAnnotation &line);
    // The badge: a filled circle of the style's size, a white ring of its
    // stroke width at 0.8 opacity, and the label in bold at 0.4 x the size,
    // its glyph box centred on the badge. `alpha` fades the fill (the canvas
    // shows a counter being placed at 0.6).
    static void drawCounter(QPainter &painter, const CounterAnnotation &counter, double alpha = 1);
    // The box's background (a rectangle with corners of 4) when the style has
    // one, then the text laid out by TextLayout inside the padding, wrapped to
    // the box and clipped to it. `alpha` fades the text (the canvas shows a
    // text under its editor at 0.3).
    static void drawText(QPainter &painter, const TextAnnotation &text, double alpha = 1);

    // The path a rectangle or ellipse is stroked along, and the pen of shapes
    // and lines: the style's colour at the style's opacity (its own alpha is
    // replaced), round caps and joins.
    static QPainterPath shapePath(const ShapeAnnotation &shape);
    static QPen strokePen(const ShapeStyleProperties &style);
};

} // namespace framelark
