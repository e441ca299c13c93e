/*
 * Defines both logging categories; textsize drops debug messages unless enabled.
 */
#include "editor/window/WindowLogging.h"

Q_LOGGING_CATEGORY(lcEditor, "framelark.editor")
Q_LOGGING_CATEGORY(lcTextSize, "framelark.textsize", QtInfoMsg)
