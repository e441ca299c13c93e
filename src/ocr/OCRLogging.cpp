/*
 * Defines the three declared log categories, each under its framelark name.
 */
#include "ocr/OCRLogging.h"

Q_LOGGING_CATEGORY(lcOCR, "framelark.ocr")
Q_LOGGING_CATEGORY(lcOCRNotification, "framelark.ocrnotification")
Q_LOGGING_CATEGORY(lcPiiDetection, "framelark.piidetection")
