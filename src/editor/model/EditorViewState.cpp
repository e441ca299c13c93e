/*
 * Implements equality for the editor's view state by comparing eight of its nine fields one by
 * one. Vectors compare element by element in order, so the same snap guides found in another order
 * make a different state.
 */
#include "editor/model/EditorViewState.h"

namespace framelark {

bool EditorViewState::operator==(const EditorViewState &other) const
{
    // zoomLevel and devicePixelRatio compare exactly, so even a change from 1.0 to 1.0000001
    // counts as a new state.
    return showSidePanel == other.showSidePanel && availableSize == other.availableSize
        && hover == other.hover && snapGuides == other.snapGuides && zoomLevel == other.zoomLevel
        && devicePixelRatio == other.devicePixelRatio
        && toolState == other.toolState && selectionState == other.selectionState;
}

} // namespace framelark
