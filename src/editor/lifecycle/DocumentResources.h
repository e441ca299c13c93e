#pragma once

#include "editor/lifecycle/ContentBoundsDetector.h"
#include "editor/lifecycle/DominantColorExtractor.h"
#include "editor/rendering/RenderTraceLogger.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "settings/TilePictures.h"

namespace framelark {

// What every open document shares with the others for the program's life:
// the wallpapers' decoded pictures, the content bounds and inset colours
// found per picture, the developer trace of the editor's pipeline, and the
// pictures of the picture tiles (the Background page shows them too). The
// program's root makes one set and hands it to each document's store, which
// hands it on to its renderers and to the views over it; a store made
// without one (a document only looked at, a test's) makes its own. The
// wallpapers serve any thread, the rest the main thread only.
struct DocumentResources {
    WallpaperImageCache wallpapers;
    ContentBoundsDetector contentBounds;
    DominantColorExtractor insetColors;
    RenderTraceLogger trace;
    TilePictures tiles;
};

} // namespace framelark
