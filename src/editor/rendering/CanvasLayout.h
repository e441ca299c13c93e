#pragma once

#include "editor/model/EditorState.h"

#include <QRect>
#include <QRectF>
#include <QSize>

namespace framelark {

// Where the layers of a document go in its rendered picture, one pixel per
// image pixel, origin at the top left. The final render draws at this size;
// the live preview scales it. The picture's size is rounded once and the
// screenshot sits at a whole-pixel place at its own pixel size, so it is
// never resampled.
struct CanvasLayout {
    QSize outputSize;
    // The part of the screenshot shown, in its own pixels: the auto-balance
    // crop while there is one, else the whole picture.
    QRect cropRect;
    // Where that part goes.
    QRect imageRect;
    // The inset band: the image grown by the inset width.
    QRectF insetRect;
    // The outermost frame, the image grown by inset and border width: the
    // border plate, and the shape that casts the shadow.
    QRectF frameRect;
    // The corner radius of the screenshot, band, plate and shadow.
    double cornerRadius = 0;

    bool operator==(const CanvasLayout &) const = default;

    static CanvasLayout of(const EditorState &state);
};

} // namespace framelark
