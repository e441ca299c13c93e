/*
 * Declares two logging categories so that any plug-in file can log under them.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPluginRegistry)
Q_DECLARE_LOGGING_CATEGORY(lcAnnotationManager)
