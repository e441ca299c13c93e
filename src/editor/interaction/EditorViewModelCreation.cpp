#include "editor/interaction/EditorViewModel.h"

#include "core/Overloaded.h"
#include "editor/interaction/TextToolReducer.h"

namespace framelark {

// What the active tool makes of a press on nothing, shows while the pointer
// is dragged and adds at the release.

void EditorViewModel::createAnnotation(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view)
{
    PluginEditorCoordinator &coordinator = m_toolAdapter->coordinator();
    // The tool is switched in the shared registry by its raw value, and a failed activation is
    // swallowed. The coordinator's current style is reset either way, so each caller pushes the
    // palette's style only after activating.
    const auto activate = [&](ToolType tool) {
        try {
            coordinator.registry().activate(rawValue(tool));
        } catch (const std::exception &) {
            // The built-in tools are always registered; without the tool the
            // drawing builds nothing.
        }
        coordinator.resetCurrentStyle();
    };
    std::visit(Overloaded {
                   [](ToolState::Select &) {},
                   [&](ToolState::Obfuscate &) { effectPointerPressed(point, modifiers); },
                   [&](ToolState::Highlight &) { effectPointerPressed(point, modifiers); },
                   [&](ToolState::Spotlight &) { effectPointerPressed(point, modifiers); },
                   // A new annotation takes what the palette shows at the
                   // press.
                   [&](ArrowToolState &arrow) {
                       // The variant reaches the adapter before activation and the style after it,
                       // so the style reset inside activate cannot override the palette's style.
                       arrow.style = m_styleManager->arrowStyle();
                       arrow.variant = m_styleManager->arrowVariant();
                       m_toolAdapter->setArrowVariant(arrow.variant);
                       activate(ToolType::arrow);
                       m_toolAdapter->setArrowStyle(arrow.style);
                       m_toolAdapter->arrowStyleBag();
                       // The press point is kept both in the tool state and in the adapter, and a
                       // fresh id names the drawing, so each press starts a distinct arrow that
                       // the coordinator grows from this point.
                       arrow.dragStartPoint = point;
                       m_toolAdapter->setDrawingStartPoint(point);
                       m_toolAdapter->setCurrentShapeId(QUuid::createUuid());
                       coordinator.beginDrawing(point);
                   },
                   [&](ShapeToolState &shape) {
                       shape.style = m_styleManager->shapeStyle();
                       // The shape type chooses which plugin tool is activated; otherwise shapes
                       // follow the arrow's sequence.
                       m_toolAdapter->activateShapeTool(shape.shapeType);
                       m_toolAdapter->setShapeStyle(shape.style);
                       m_toolAdapter->shapeStyleBag();
                       shape.dragStartPoint = point;
                       m_toolAdapter->setDrawingStartPoint(point);
                       m_toolAdapter->setCurrentShapeId(QUuid::createUuid());
                       coordinator.beginDrawing(point);
                   },
                   [&](LineToolState &line) {
                       line.style = m_styleManager->shapeStyle();
                       // A line needs no coordinator. Its preview starts at zero length at the
                       // press, the drags stretch it, and it is kept only if it reaches
                       // minimumLineLength at the release.
                       LineAnnotation preview;
                       preview.startPoint = point;
                       preview.endPoint = point;
                       preview.style = line.style;
                       line.dragStartPoint = point;
                       line.previewLine = preview;
                   },
                   [&](CounterToolState &counterTool) {
                       counterTool.style = m_styleManager->counterStyle();
                       counterTool.format = m_styleManager->counterFormat();
                       activate(ToolType::counter);
                       m_toolAdapter->setCounterStyle(counterTool.style);
                       m_toolAdapter->setCounterFormat(counterTool.format);
                       m_toolAdapter->counterStyleBag();
                       const QList<CounterAnnotation> &counters = m_stateManager.state().counters;
                       CounterAnnotation counter;
                       counter.position = point;
                       // The number follows from the counters already in the document. The format
                       // and style are read back from the adapter, so the counter matches what the
                       // tool now holds.
                       counter.number = PluginToolAdapter::nextCounterNumber(counters);
                       counter.format = m_toolAdapter->counterFormat();
                       counter.style = m_toolAdapter->counterStyle();
                       // Placed at the press, and a step at the release: Escape
                       // before it takes the counter back.
                       beginPointerGesture();
                       // The gesture opens before the counter is written, so the write lies inside
                       // it and cancelling takes it back.
                       m_stateManager.updateCounters(counters + QList<CounterAnnotation> {counter});
                       view.selectionState = AnnotationSelectionState::counter(counter.id);
                       m_styleManager->select(counter);
                   },
                   [&](TextToolState &textTool) {
                       textTool.style = m_styleManager->textStyle();
                       // From the point and the current texts, the reducer decides what the press
                       // makes. Its result gives the new texts, the selection and the next tool
                       // state.
                       const auto result
                           = TextToolReducer::textMouseDown(point, m_stateManager.state().texts, textTool);
                       // The edit session opens before the texts are written, so the new text
                       // falls inside the undo step that the session holds open until the text is
                       // closed.
                       if (const auto id = result.selection.selectedId())
                           openTextEditSession(*id);
                       m_stateManager.updateTexts(result.texts);
                       view.selectionState = result.selection;
                       textTool = result.toolState;
                       // The in-place editor is filled from the last text of the reducer's list.
                       setEditingTextContent(result.texts.last().text);
                   },
               },
        view.toolState.value);
}

void EditorViewModel::updateCreationPreview(Point p, Qt::KeyboardModifiers modifiers, EditorViewState &view)
{
    // A region pressed with any tool follows the pointer to its end.
    const auto effectDrag = [&] { effectPointerDragged(p, modifiers); };
    if (effectGestureRunning()) {
        effectDrag();
        return;
    }
    PluginEditorCoordinator &coordinator = m_toolAdapter->coordinator();
    std::visit(Overloaded {
                   [&](ArrowToolState &arrow) {
                       // The coordinator moves the drawing's far end. The preview is read back
                       // from its drawing annotation, and is none when no drawing was begun.
                       coordinator.updateDrawing(p);
                       const PluginAnnotationModelPtr &drawing = coordinator.drawingAnnotation();
                       arrow.previewArrow = drawing ? coordinator.arrowAnnotation(*drawing) : std::nullopt;
                   },
                   [&](ShapeToolState &shape) {
                       coordinator.updateDrawing(p);
                       const PluginAnnotationModelPtr &drawing = coordinator.drawingAnnotation();
                       shape.previewShape = drawing ? coordinator.shapeAnnotation(*drawing) : std::nullopt;
                   },
                   [&](LineToolState &line) {
                       // Only a press on empty canvas with this tool sets the start point; without
                       // it there is no line to stretch.
                       if (!line.dragStartPoint)
                           return;
                       LineAnnotation preview;
                       preview.startPoint = *line.dragStartPoint;
                       preview.endPoint = p;
                       preview.style = line.style;
                       line.previewLine = preview;
                   },
                   [&](TextToolState &textTool) {
                       const QList<TextAnnotation> &texts = m_stateManager.state().texts;
                       const auto result = TextToolReducer::textMouseDragged(texts, view.selectionState, p, textTool);
                       // The store is written only when the reducer changed a text, so a drag that
                       // moves nothing leaves the document untouched.
                       if (result.texts != texts)
                           m_stateManager.updateTexts(result.texts);
                       view.selectionState = result.selection;
                   },
                   [&](ToolState::Obfuscate &) { effectDrag(); },
                   [&](ToolState::Highlight &) { effectDrag(); },
                   [&](ToolState::Spotlight &) { effectDrag(); },
                   [](auto &) {},
               },
        view.toolState.value);
}

void EditorViewModel::commitCreation(EditorViewState &view)
{
    // A running effect gesture ends here. Its release also closes the pointer gesture that the
    // press opened.
    if (effectGestureRunning()) {
        effectPointerReleased();
        return;
    }
    const EditorState &document = m_stateManager.state();
    std::visit(Overloaded {
                   [&](ArrowToolState &arrow) {
                       // The adapter commits the coordinator's drawing into the list, and an
                       // unchanged list is not written.
                       const auto arrows = m_toolAdapter->commitArrow(document.arrows);
                       if (arrows != document.arrows)
                           m_stateManager.updateArrows(arrows);
                       arrow.previewArrow.reset();
                       arrow.dragStartPoint.reset();
                   },
                   [&](ShapeToolState &shape) {
                       const auto shapes = m_toolAdapter->commitShape(document.shapes);
                       if (shapes != document.shapes)
                           m_stateManager.updateShapes(shapes);
                       shape.previewShape.reset();
                       shape.dragStartPoint.reset();
                   },
                   [&](LineToolState &line) {
                       // A line is added only if it reached minimumLineLength. A click without a
                       // drag has length 0 and adds nothing, but the preview is dropped either
                       // way.
                       if (line.previewLine
                           && distance(line.previewLine->startPoint, line.previewLine->endPoint) >= minimumLineLength)
                           m_stateManager.updateLines(document.lines + QList<LineAnnotation> {*line.previewLine});
                       line.previewLine.reset();
                       line.dragStartPoint.reset();
                   },
                   [&](TextToolState &textTool) {
                       const auto result = TextToolReducer::textMouseUp(view.selectionState, textTool);
                       view.selectionState = result.selection;
                       textTool = result.toolState;
                   },
                   [&](ToolState::Obfuscate &) { effectPointerReleased(); },
                   [&](ToolState::Highlight &) { effectPointerReleased(); },
                   [&](ToolState::Spotlight &) { effectPointerReleased(); },
                   [](auto &) {},
               },
        view.toolState.value);
}

// The effect tools' gestures

void EditorViewModel::effectPointerPressed(Point point, Qt::KeyboardModifiers modifiers)
{
    // The manager returns the effects list after the press. A press that leaves the manager idle
    // took hold of nothing and opens no pointer gesture.
    const auto effects = m_annotationManager->handleMouseDown(point, m_stateManager.state().effects, modifiers);
    if (!m_annotationManager->interactionMode().is<InteractionMode::Idle>())
        beginPointerGesture();
    // The effects are written after the gesture opens, so a press that grabs or starts a region is
    // part of that gesture's undo step.
    writeEffects(effects);
}

void EditorViewModel::effectPointerDragged(Point point, Qt::KeyboardModifiers modifiers)
{
    writeEffects(m_annotationManager->handleMouseDrag(point, m_stateManager.state().effects, modifiers));
}

void EditorViewModel::effectPointerReleased()
{
    // The last list is written before the gesture closes, so the release's changes join the same
    // undo step.
    writeEffects(m_annotationManager->handleMouseUp(m_stateManager.state().effects));
    endPointerGesture();
}

void EditorViewModel::writeEffects(const QList<EffectAnnotation> &effects)
{
    // An unchanged list is not written, so events that move nothing add no change to the store.
    if (effects != m_stateManager.state().effects)
        m_stateManager.updateEffects(effects);
}

bool EditorViewModel::effectGestureRunning() const
{
    return !m_annotationManager->interactionMode().is<InteractionMode::Idle>();
}

} // namespace framelark
