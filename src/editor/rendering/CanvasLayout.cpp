#include "editor/rendering/CanvasLayout.h"

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// A non-negative whole number of pixels; what is not a number counts as 0.
int wholePixels(double value)
{
    if (!(value > 0))
        return 0;
    return int(std::min(std::round(value), 1.0e9));
}

// The crop as whole pixels inside the picture; the whole picture when there
// is no crop or it misses the picture.
QRect shownPart(const CanvasState &canvas, QSize imageSize)
{
    const QRect whole(QPoint(0, 0), imageSize);
    const Rect &crop = canvas.autoBalanceCropRect;
    if (!canvas.autoBalance || !(crop.width > 0) || !(crop.height > 0) || !std::isfinite(crop.x)
        || !std::isfinite(crop.y))
        return whole;
    const auto edge = [](double v) { return int(std::clamp(std::round(v), -1.0e9, 1.0e9)); };
    const QRect snapped
        = QRect(QPoint(edge(crop.minX()), edge(crop.minY())), QPoint(edge(crop.maxX()) - 1, edge(crop.maxY()) - 1))
              .intersected(whole);
    return snapped.isEmpty() ? whole : snapped;
}

// The image's place along one axis: at the start, the middle or the end of
// the room inside the margin.
int placeAlong(int room, int size, double margin, int where)
{
    double at = margin;
    if (where == 1)
        at = margin + (room - 2 * margin - size) / 2;
    else if (where == 2)
        at = room - size - margin;
    return int(std::clamp(std::round(at), 0.0, double(std::max(room - size, 0))));
}

double nonNegative(double value)
{
    return value > 0 ? value : 0.0; // also for NaN
}

QRectF grown(const QRect &r, double by)
{
    return QRectF(r).adjusted(-by, -by, by, by);
}

} // namespace

CanvasLayout CanvasLayout::of(const EditorState &state)
{
    const CanvasState &canvas = state.canvas;
    CanvasLayout layout;
    layout.cropRect = shownPart(canvas, state.image.image.size());
    const QSize shown = layout.cropRect.size();
    // The output follows the canvas's own rule, on the crop as it is shown
    // (whole pixels) so that the margins stay as set.
    CanvasState shownCanvas = canvas;
    shownCanvas.autoBalanceCropRect = Rect::fromQRectF(QRectF(layout.cropRect));
    shownCanvas.imageSize = {double(shown.width()), double(shown.height())};
    const Size output = shownCanvas.outputSize();
    layout.outputSize = QSize(std::max(wholePixels(output.width), std::max(shown.width(), 1)),
        std::max(wholePixels(output.height), std::max(shown.height(), 1)));

    const double inset = nonNegative(canvas.inset.width);
    const double margin = nonNegative(canvas.padding) + inset;
    // The alignments are a 3 x 3 grid read row by row.
    const int index = int(canvas.alignment);
    const int column = index % 3; // leading, centre, trailing
    const int row = index / 3; // top, middle, bottom
    layout.imageRect = QRect(placeAlong(layout.outputSize.width(), shown.width(), margin, column),
        placeAlong(layout.outputSize.height(), shown.height(), margin, row), shown.width(), shown.height());

    layout.insetRect = grown(layout.imageRect, inset);
    layout.frameRect = grown(layout.imageRect, inset + nonNegative(state.image.borderWidth));
    layout.cornerRadius = nonNegative(state.image.cornerRadius);
    return layout;
}

} // namespace framelark
