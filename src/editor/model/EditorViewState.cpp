#include "editor/model/EditorViewState.h"

namespace framelark {

bool EditorViewState::operator==(const EditorViewState &other) const
{
    return showSidePanel == other.showSidePanel && availableSize == other.availableSize
        && hoverHandle == other.hoverHandle && hoverArrowHandle == other.hoverArrowHandle
        && hoverCounterHandle == other.hoverCounterHandle && hoverLineHandle == other.hoverLineHandle
        && hoveredTextId == other.hoveredTextId && snapGuides == other.snapGuides && zoomLevel == other.zoomLevel
        && devicePixelRatio == other.devicePixelRatio
        && toolState == other.toolState && selectionState == other.selectionState;
}

} // namespace framelark
