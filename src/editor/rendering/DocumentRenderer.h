#pragma once

#include "editor/model/EditorState.h"
#include "imaging/RedactionNoise.h"

#include <QImage>

namespace framelark {

// The final picture of a document: background, shadow, border plate, inset
// band, the screenshot with its effects and rounded corners, and the
// annotations, one pixel per image pixel. It draws with the same functions as
// the live preview (CanvasPainter, AnnotationPainter, FilterManager). Any
// thread may render; the drawing is shared out over the cores.
class DocumentRenderer
{
public:
    // The largest side a rendered picture may have.
    static constexpr int maximumSide = 32767;

    // Renders the document at the screenshot's pixel ratio and density, its
    // secure blurs and pixellations with `noise` (a fresh key for a picture
    // that leaves the program). Throws
    // EditorError::exportFailed with the reason when the picture cannot be
    // made ("Failed to create graphics context" for a picture too large for
    // memory or beyond maximumSide) or the effects cannot be applied ("Failed
    // to apply effects: ..."): a picture whose redactions are missing is
    // never returned.
    static QImage render(const EditorState &state, const RedactionNoise &noise);
};

} // namespace framelark
