/*
 * Defines the two logging categories that the plug-in header declares, each with its own category
 * name.
 */
#include "editor/plugins/PluginsLogging.h"

Q_LOGGING_CATEGORY(lcPluginRegistry, "framelark.pluginregistry")
Q_LOGGING_CATEGORY(lcAnnotationManager, "framelark.annotationmanager")
