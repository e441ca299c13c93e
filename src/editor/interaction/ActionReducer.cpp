/*
 * Turns each editor action into a new view state. reduce copies the given state, lets one branch
 * per action kind overwrite fields of the copy, and returns it. switchTool and endInteraction
 * build the larger changes that reduce reuses. The zoom actions take their upper bound from
 * maximumZoom, which reads the document's output size through the environment and the room and
 * pixel ratio from the view state. Actions without a branch return the copy unchanged.
 */
#include "editor/interaction/ActionReducer.h"

#include "core/Overloaded.h"
#include "editor/lifecycle/EditorStateManager.h"

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// Whether leaving `current` for `next` drops the selection: the drawing
// tools own what they select, and tools of one state (the rectangle and the
// ellipse) share it.
bool switchClearsSelection(ToolType current, ToolType next)
{
    // Each tool's default state is built only to compare which alternative of the state variant it
    // uses; an equal index means the two tools share one state.
    return traits(current).ownsSelection
        && ToolState::forTool(current, {}).value.index() != ToolState::forTool(next, {}).value.index();
}

} // namespace

EditorViewState ActionReducer::reduce(
    const EditorViewState &state, const EditorAction &action, const ReducerEnvironment &environment)
{
    using namespace EditorActions;
    // A full copy keeps every field an action does not name; SelectTool, FinishInteraction and
    // CancelOperation replace the copy as a whole instead.
    EditorViewState next = state;
    std::visit(
        Overloaded {
            [&](const SelectTool &a) { next = switchTool(state, a.tool); },
            [&](const SetArrowVariant &a) {
                // Ignored unless the arrow tool's state is the current one.
                if (auto *arrow = std::get_if<ArrowToolState>(&next.toolState.value))
                    arrow->variant = a.variant;
            },
            [&](const SelectAnnotation &a) { next.selectionState = a.selection; },
            [&](const UpdateTool &a) { next.toolState = a.tool; },
            [&](const TextCommitEdit &a) {
                next.selectionState = TextSelection {a.id, TextInteractionMode::selected()};
            },
            [&](const TextCancelEdit &a) {
                // Cancelling ends the edit: a restored text stays selected, a
                // new one (nothing to go back to) goes with its selection.
                const auto *text = state.selectionState.as<TextSelection>();
                const auto *editing = text ? text->mode.as<TextInteractionMode::Editing>() : nullptr;
                // A cancel for another id, or when no text is being edited, leaves the selection
                // as it was.
                if (editing && text->id == a.id)
                    next.selectionState = editing->originalText.isEmpty()
                        ? AnnotationSelectionState::none()
                        : TextSelection {a.id, TextInteractionMode::selected()};
            },
            [&](const ClearSelection &) { next.selectionState = AnnotationSelectionState::none(); },
            [&](const DeleteSelected &) { next.selectionState = AnnotationSelectionState::none(); },
            [&](const FinishInteraction &) {
                next = endInteraction(state);
                // endInteraction keeps the snap guides, so each branch that ends a drag clears
                // them itself.
                next.snapGuides.clear();
            },
            [&](const CancelOperation &) {
                next = endInteraction(state);
                next.toolState = next.toolState.withGestureCancelled();
                // A text being typed or resized stays as it is; one being
                // moved is selected again.
                if (const auto *text = state.selectionState.as<TextSelection>()) {
                    // Restoring the earlier selection undoes what endInteraction did to it, so the
                    // text keeps its editing or resizing mode.
                    if (!text->mode.is<TextInteractionMode::Moving>())
                        next.selectionState = state.selectionState;
                }
                next.snapGuides.clear();
            },
            [&](const ToggleSidePanel &) { next.showSidePanel = !state.showSidePanel; },
            [&](const UpdateAvailableSize &a) {
                next.availableSize = a.size;
                // Sanitised here because maximumZoom reads this ratio on each later zoom action.
                next.devicePixelRatio = EditorZoomRules::sane(a.devicePixelRatio);
            },
            [&](const SetHover &a) {
                next.currentCursor = a.currentCursor;
                next.hover = a.hover;
            },
            [&](const SetCursor &a) { next.currentCursor = a.cursor; },
            [&](const SetSnapGuides &a) { next.snapGuides = a.guides; },
            [&](const SetZoomLevel &a) {
                // A NaN level falls to minimumZoom; any other is clamped, so a level above the
                // current maximum becomes that maximum.
                next.zoomLevel = std::isnan(a.zoomLevel)
                    ? minimumZoom
                    : std::clamp(a.zoomLevel, minimumZoom, maximumZoom(state, environment));
            },
            [&](const ZoomIn &) {
                next.zoomLevel = std::min(state.zoomLevel * zoomStep, maximumZoom(state, environment));
            },
            [&](const ZoomOut &) {
                const double level = state.zoomLevel / zoomStep;
                // A NaN quotient fails the comparison and also ends at minimumZoom.
                next.zoomLevel = level > minimumZoom ? level : minimumZoom;
            },
            [&](const ZoomToFit &) { next.zoomLevel = 1.0; },
            // The rest act only through their side effects, or not at all.
            [](const auto &) {},
        },
        action);
    return next;
}

double ActionReducer::maximumZoom(const EditorViewState &state, const ReducerEnvironment &environment)
{
    // The output size comes from the document, not the view state, so the bound follows the canvas
    // without any action.
    const Size out = environment.stateManager.state().canvas.outputSize();
    const Size room = state.availableSize;
    const double fit = EditorZoomRules::fitScale(room.width, room.height, out.width, out.height, state.devicePixelRatio);
    return EditorZoomRules::maximumLevel(fit, state.devicePixelRatio);
}

EditorViewState ActionReducer::switchTool(const EditorViewState &state, ToolType tool)
{
    EditorViewState next = state;
    // The current tool is read from the old state, before the tool state is replaced below.
    if (switchClearsSelection(state.currentTool(), tool))
        next.selectionState = AnnotationSelectionState::none();
    next.toolState = ToolState::forTool(tool, state.toolState);
    return next;
}

EditorViewState ActionReducer::endInteraction(const EditorViewState &state)
{
    EditorViewState next = state;
    next.selectionState = state.selectionState.withIdleInteraction();
    next.toolState = state.toolState.withGestureEnded();
    return next;
}

std::optional<ToolType> ActionReducer::toolTypeForShortcut(const QString &characters)
{
    if (characters.size() != 1)
        return std::nullopt;
    // Lower-casing lets "A" and "a" find the same tool, and the first tool in allCases order whose
    // key matches wins; empty or longer strings return none before any lookup.
    const QChar key = characters.at(0).toLower();
    for (ToolType tool : allCases<ToolType>()) {
        if (keyEquivalent(tool) == key)
            return tool;
    }
    return std::nullopt;
}

} // namespace framelark
