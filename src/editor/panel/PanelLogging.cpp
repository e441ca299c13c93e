/*
 * Defines the panel's log category under the name framelark.editorpanel.
 */
#include "editor/panel/PanelLogging.h"

Q_LOGGING_CATEGORY(lcEditorPanel, "framelark.editorpanel")
