/*
 * Defines the shell's log category, enabling info messages and above by default.
 */
#include "app/AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "framelark.app", QtInfoMsg)
