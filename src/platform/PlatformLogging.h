#pragma once

#include <QLoggingCategory>

// Log categories of the platform layers.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
// The clipboard, written by the platform layer and the clipboard exporter.
Q_DECLARE_LOGGING_CATEGORY(lcClipboard)
