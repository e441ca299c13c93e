/*
 * Holds one process-wide coordinator pointer, null until setShared() replaces it; shared() returns
 * it, never owning it.
 */
#include "editor/lifecycle/EditorCoordinator.h"

namespace framelark {

namespace {
EditorCoordinator *sharedCoordinator = nullptr;
}

EditorCoordinator *EditorCoordinator::shared()
{
    return sharedCoordinator;
}

void EditorCoordinator::setShared(EditorCoordinator *coordinator)
{
    sharedCoordinator = coordinator;
}

} // namespace framelark
