#pragma once

#include "core/Geometry.h"
#include "editor/model/AnnotationSelectionState.h"
#include "editor/model/ArrowHandlePosition.h"
#include "editor/model/Cursor.h"
#include "editor/model/HandlePosition.h"
#include "editor/model/LineHandlePosition.h"
#include "editor/model/SnapGuide.h"
#include "editor/model/ToolState.h"
#include "editor/model/ToolType.h"

#include <QUuid>

#include <optional>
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
    // What lies under the pointer; none for nothing of that kind.
    std::optional<HandlePosition> hoverHandle;
    std::optional<ArrowHandlePosition> hoverArrowHandle;
    // 0 to 3: above, right of, below and left of the counter's centre, at half
    // its size plus 6.
    std::optional<int> hoverCounterHandle;
    std::optional<LineHandlePosition> hoverLineHandle;
    std::optional<QUuid> hoveredTextId;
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
