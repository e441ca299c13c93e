#pragma once

#include "core/Color.h"
#include "core/Geometry.h"
#include "editor/model/EditorState.h"
#include "editor/model/ShapeStyleProperties.h"

#include <QPen>
#include <QRectF>

class QPainter;

namespace framelark {

// Draws the annotations that lie over the screenshot, each kind as its own
// file draws it (see AnnotationDrawing.h). The final render and the editor's
// canvas both draw with these. Geometry is in image coordinates: the
// painter's origin is the screenshot's top-left corner and one unit is one
// image pixel (a caller showing the image at another size scales the
// painter, and line widths, fonts and radii scale with it). Annotations are
// not clipped to the screenshot.
class AnnotationPainter
{
public:
    // Every annotation of the document that lies over the picture, kinds in
    // the order of the table of kinds from the bottom (arrows, shapes, lines,
    // counters, texts); within a kind, later ones on top.
    static void drawAnnotations(QPainter &painter, const EditorState &state);
    // Whether the document holds any annotation drawAnnotations() draws.
    static bool hasAnnotations(const EditorState &state);

    // What the kinds' drawings share.

    // The pen of shapes and lines: the style's colour at the style's opacity
    // (its own alpha is replaced), round caps and joins.
    static QPen strokePen(const ShapeStyleProperties &style);
    // The colour with its alpha multiplied by `factor`, both held to 0...1
    // (anything not finite counts as 0).
    static QColor faded(const Color &color, double factor);
    // Whether anything within `bounds` (grown by `margin` for strokes and
    // antialiasing) can reach the pixels the painter draws on. Drawing what
    // cannot still costs the rasteriser the path's whole extent, which
    // matters when the final render draws a picture in bands.
    static bool reaches(const QPainter &painter, const QRectF &bounds, double margin);
    static bool isFinite(Point p);
};

} // namespace framelark
