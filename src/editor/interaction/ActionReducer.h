#pragma once

#include "editor/interaction/EditorAction.h"
#include "editor/model/EditorViewState.h"
#include "editor/model/EditorZoomRules.h"

#include <QString>

#include <optional>

namespace framelark {

class EditorStateManager;

// What the reducer may read besides the view state: the document, for the
// content of a text that goes into editing.
struct ReducerEnvironment {
    const EditorStateManager &stateManager;
};

// The one place where an action changes the editor's view state. Pure: the
// state given stays as it was and nothing else changes.
struct ActionReducer {
    // Zoom stays between minimumZoom and maximumZoom(); each step in or out
    // is a factor of zoomStep.
    static constexpr double minimumZoom = EditorZoomRules::minimum;
    static constexpr double zoomStep = EditorZoomRules::step;

    // The highest zoom level for the document in the room and on the screen
    // the state last heard of.
    static double maximumZoom(const EditorViewState &state, const ReducerEnvironment &environment);

    static EditorViewState reduce(
        const EditorViewState &state, const EditorAction &action, const ReducerEnvironment &environment);

    // The tool becomes current. Leaving the arrow, the shape tools (between
    // rectangle and ellipse counts as staying), the line, the counter or the
    // text tool clears the selection. A tool whose state the tool state
    // already holds keeps it; otherwise it starts from the defaults.
    static EditorViewState switchTool(const EditorViewState &state, ToolType tool);
    // The running interaction ends: the selection's drag goes idle (a
    // selected or moved text is selected) and the tools drop their previews,
    // press points and originals.
    static EditorViewState endInteraction(const EditorViewState &state);
    // The tool of a one-letter shortcut in either case; none for any other
    // text.
    static std::optional<ToolType> toolTypeForShortcut(const QString &characters);
};

} // namespace framelark
