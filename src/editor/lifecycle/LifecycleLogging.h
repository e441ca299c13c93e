#pragma once

#include <QLoggingCategory>

// Log categories of the editor's document store and its analyses.
Q_DECLARE_LOGGING_CATEGORY(lcEditorState)
Q_DECLARE_LOGGING_CATEGORY(lcContentBounds)
Q_DECLARE_LOGGING_CATEGORY(lcColorExtractor)
Q_DECLARE_LOGGING_CATEGORY(lcColorAnalyzer)
