#pragma once

#include <QLoggingCategory>

// Log categories of the platform layers.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
