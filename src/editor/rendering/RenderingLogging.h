#pragma once

#include <QLoggingCategory>

// Log categories of the editor's rendering.
Q_DECLARE_LOGGING_CATEGORY(lcFilterManager)
Q_DECLARE_LOGGING_CATEGORY(lcEditorExport)
Q_DECLARE_LOGGING_CATEGORY(lcWallpaperCache)
Q_DECLARE_LOGGING_CATEGORY(lcPreviewRenderer)
