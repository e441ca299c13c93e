/*
 * Defines the three log categories the header declares, each under its own name.
 */
#include "thumbnail/ThumbnailLogging.h"

Q_LOGGING_CATEGORY(lcFloatingVM, "framelark.floatingvm")
Q_LOGGING_CATEGORY(lcDragDrop, "framelark.dragdrop")
Q_LOGGING_CATEGORY(lcThumbnail, "framelark.thumbnail")
