/*
 * Falls back to the shared editor coordinator when none was set in the services.
 */
#include "thumbnail/ThumbnailServices.h"

#include "editor/lifecycle/EditorCoordinator.h"

namespace framelark {

EditorCoordinator *ThumbnailServices::editorCoordinator() const
{
    return editor ? editor : EditorCoordinator::shared();
}

} // namespace framelark
