#include "editor/window/WindowLogging.h"

Q_LOGGING_CATEGORY(lcEditor, "framelark.editor")
