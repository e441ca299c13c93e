/*
 * Defines the log category declared in the header, named framelark.autoredact.
 */
#include "editor/interaction/InteractionLogging.h"

Q_LOGGING_CATEGORY(lcAutoRedact, "framelark.autoredact")
