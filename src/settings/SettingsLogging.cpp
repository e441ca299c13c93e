/*
 * Defines the header's three logging categories and the names they filter by.
 */
#include "settings/SettingsLogging.h"

Q_LOGGING_CATEGORY(lcSettings, "framelark.settings")
Q_LOGGING_CATEGORY(lcExport, "framelark.export")
Q_LOGGING_CATEGORY(lcFileExport, "framelark.fileexport")
