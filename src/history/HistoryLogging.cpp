/*
 * Defines the three log categories that the history storage, cleanup and panel code log under.
 */
#include "history/HistoryLogging.h"

Q_LOGGING_CATEGORY(lcHistoryStorage, "framelark.historystorage")
Q_LOGGING_CATEGORY(lcHistoryCleanup, "framelark.historycleanup")
Q_LOGGING_CATEGORY(lcHistoryPanel, "framelark.historypanel")
