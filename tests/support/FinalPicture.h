#pragma once

#include "editor/model/EditorState.h"
#include "editor/rendering/DocumentRenderer.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "imaging/RedactionNoise.h"

#include <QImage>

namespace framelark::test {

// The document's final picture as a render with nothing shared makes it: a
// wallpaper background is decoded afresh.
inline QImage finalPicture(const EditorState &state, const RedactionNoise &noise)
{
    WallpaperImageCache wallpapers;
    return DocumentRenderer::render(state, noise, wallpapers);
}

} // namespace framelark::test
