#pragma once

#include "core/Geometry.h"
#include "editor/model/AnnotationHover.h"
#include "editor/model/AnnotationSelectionState.h"
#include "editor/model/Cursor.h"
#include "editor/model/SnapGuide.h"
#include "editor/model/ToolState.h"
#include "editor/model/ToolType.h"

#include <vector>

namespace framelark {

// Everything about an open editor window that is not the document: never
// saved, never undone. A default-constructed value is the state a new editor
// starts from.
struct EditorViewState {
    bool showSidePanel = true;
    Size availableSize; // the room the canvas has, as last reported
    double devicePixelRatio = 1.0; // of the screen that shows the canvas, as last reported
    Cursor currentCursor = Cursor::arrow;
    AnnotationHover hover; // what lies under the pointer
    std::vector<SnapGuide> snapGuides; // of the move in progress, in the order found
    double zoomLevel = 1.0; // kept within 0.1 and the maximum for the canvas by the zoom actions
    ToolState toolState = ToolState::select();
    AnnotationSelectionState selectionState = AnnotationSelectionState::none();

    // Compares every field but the cursor: a change of cursor alone is no
    // change of state and wakes no observer.
    bool operator==(const EditorViewState &other) const;

    ToolType currentTool() const { return toolState.toolType(); }
};

} // namespace framelark
