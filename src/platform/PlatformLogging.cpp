/*
 * Defines the two logging categories the header declares, under framelark names.
 */
#include "platform/PlatformLogging.h"

Q_LOGGING_CATEGORY(lcPlatform, "framelark.platform")
Q_LOGGING_CATEGORY(lcClipboard, "framelark.clipboard")
