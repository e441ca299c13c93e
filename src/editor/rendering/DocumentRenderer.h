#pragma once

#include "editor/model/EditorState.h"
#include "imaging/RedactionNoise.h"

#include <QImage>

namespace framelark {

class WallpaperImageCache;

// The final picture of a document: background, shadow, border plate, inset
// band, the screenshot with its effects and rounded corners, and the
// annotations, one pixel per image pixel, at any size up to
// largestPicturePixels (a scrolling capture may run to 100,000 rows and
// more). It draws with the same functions as the live preview
// (CanvasPainter, AnnotationPainter, FilterManager). Any thread may render;
// the drawing is shared out over the cores.
class DocumentRenderer
{
public:
    // The most pixels a rendered picture may have: 2^30, 4 GiB at four
    // bytes a pixel. The largest picture the program opens (2 GiB decoded,
    // say 5120 pixels wide and 100,000 rows tall) framed with generous
    // padding stays well inside it.
    static constexpr qint64 largestPicturePixels = qint64(1) << 30;

    // Renders the document at the screenshot's pixel ratio and density, its
    // secure blurs and pixellations with `noise` (a fresh key for a picture
    // that leaves the program). Throws EditorError::exportFailed with the
    // reason when the picture cannot be made ("Failed to create graphics
    // context", with the size when it is beyond largestPicturePixels, which
    // is told before any memory is taken) or the effects cannot be applied
    // ("Failed to apply effects: ..."): a picture whose redactions are
    // missing is never returned. A wallpaper background's picture comes
    // from `wallpapers`.
    static QImage render(const EditorState &state, const RedactionNoise &noise, WallpaperImageCache &wallpapers);

    // Whether render() would give the screenshot's own pixels, known without
    // rendering: an opaque 32-bit screenshot shown whole, at its own size,
    // with nothing around it, on it or over it (no frame, border, inset,
    // shadow, rounded corners, crop, effect or annotation). False is no
    // promise that the render differs.
    static bool showsTheScreenshotAlone(const EditorState &state);
};

} // namespace framelark
