#pragma once

#include <QLoggingCategory>

// Log categories of the settings and export components.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcExport)
Q_DECLARE_LOGGING_CATEGORY(lcFileExport)
