#pragma once

#include <QLoggingCategory>

// The editor window and the flows that open and end it.
Q_DECLARE_LOGGING_CATEGORY(lcEditor)

// How the in-place text editor sizes its box ("[TextSize] " lines), for
// developers: debug level, off unless asked for.
Q_DECLARE_LOGGING_CATEGORY(lcTextSize)
