/*
 * Defines the four rendering log categories declared in the header, each under its own framelark
 * name for filtering.
 */
#include "editor/rendering/RenderingLogging.h"

Q_LOGGING_CATEGORY(lcFilterManager, "framelark.filtermanager")
Q_LOGGING_CATEGORY(lcEditorExport, "framelark.editorexport")
Q_LOGGING_CATEGORY(lcWallpaperCache, "framelark.wallpapercache")
Q_LOGGING_CATEGORY(lcPreviewRenderer, "framelark.previewrenderer")
