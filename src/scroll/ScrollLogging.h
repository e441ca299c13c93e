#pragma once

#include <QLoggingCategory>

// Log categories of the scrolling capture.
Q_DECLARE_LOGGING_CATEGORY(lcScrollCapture)
Q_DECLARE_LOGGING_CATEGORY(lcStitching)
