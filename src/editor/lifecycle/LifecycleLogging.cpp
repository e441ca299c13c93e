/*
 * Defines the four log categories the header declares, each under its own framelark name.
 */
#include "editor/lifecycle/LifecycleLogging.h"

Q_LOGGING_CATEGORY(lcEditorState, "framelark.editorstate")
Q_LOGGING_CATEGORY(lcContentBounds, "framelark.contentboundsdetector")
Q_LOGGING_CATEGORY(lcColorExtractor, "framelark.colorextractor")
Q_LOGGING_CATEGORY(lcColorAnalyzer, "framelark.coloranalyzer")
