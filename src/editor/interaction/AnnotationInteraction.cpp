#include "editor/interaction/AnnotationInteraction.h"

namespace framelark {

void AnnotationInteraction::activateTool(ToolType tool)
{
    PluginEditorCoordinator &coordinator = m_tools.coordinator();
    try {
        coordinator.registry().activate(rawValue(tool));
    } catch (const std::exception &) {
        // The built-in tools are always registered; without the tool the
        // drawing builds nothing.
    }
    coordinator.resetCurrentStyle();
}

} // namespace framelark
