/*
 * Defines the two logging categories that the scrolling capture and the stitcher log under.
 */
#include "scroll/ScrollLogging.h"

Q_LOGGING_CATEGORY(lcScrollCapture, "framelark.scrollcapture")
Q_LOGGING_CATEGORY(lcStitching, "framelark.stitching")
