#include "capture/CaptureLogging.h"

Q_LOGGING_CATEGORY(lcCapture, "framelark.capture")
