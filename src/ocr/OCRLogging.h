#pragma once

#include <QLoggingCategory>

// Log categories of text recognition.
Q_DECLARE_LOGGING_CATEGORY(lcOCR)
Q_DECLARE_LOGGING_CATEGORY(lcOCRNotification)
Q_DECLARE_LOGGING_CATEGORY(lcPiiDetection)
