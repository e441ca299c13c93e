#pragma once

#include <QLoggingCategory>

// Log categories of the capture history.
Q_DECLARE_LOGGING_CATEGORY(lcHistoryStorage)
Q_DECLARE_LOGGING_CATEGORY(lcHistoryCleanup)
Q_DECLARE_LOGGING_CATEGORY(lcHistoryPanel)
