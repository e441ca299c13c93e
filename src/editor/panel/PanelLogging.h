#pragma once

#include <QLoggingCategory>

// Log category of the editor's side panel and tool palette.
Q_DECLARE_LOGGING_CATEGORY(lcEditorPanel)
