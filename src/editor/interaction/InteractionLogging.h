#pragma once

#include <QLoggingCategory>

// Log categories of the editor's interaction.
Q_DECLARE_LOGGING_CATEGORY(lcAutoRedact)
