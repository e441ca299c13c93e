#pragma once

#include <QLoggingCategory>

// The editor window and the flows that open and end it.
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
