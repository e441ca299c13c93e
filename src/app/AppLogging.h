#pragma once

#include <QLoggingCategory>

// Log category of the application shell.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
