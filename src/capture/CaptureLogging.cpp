/*
 * Defines the capture engine's log categories, all named under framelark.
 */
#include "capture/CaptureLogging.h"

Q_LOGGING_CATEGORY(lcCapture, "framelark.capture")
Q_LOGGING_CATEGORY(lcWindowPicker, "framelark.windowpicker")
Q_LOGGING_CATEGORY(lcScreenCapture, "framelark.screencapture")
