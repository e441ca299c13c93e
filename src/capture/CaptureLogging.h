#pragma once

#include <QLoggingCategory>

// Log categories of the capture engine.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
Q_DECLARE_LOGGING_CATEGORY(lcWindowPicker)
Q_DECLARE_LOGGING_CATEGORY(lcScreenCapture)
