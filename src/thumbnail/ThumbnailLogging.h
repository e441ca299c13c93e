#pragma once

#include <QLoggingCategory>

// Log categories of the floating thumbnails.
Q_DECLARE_LOGGING_CATEGORY(lcFloatingVM)
Q_DECLARE_LOGGING_CATEGORY(lcDragDrop)
Q_DECLARE_LOGGING_CATEGORY(lcThumbnail)
