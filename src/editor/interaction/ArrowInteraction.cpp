/*
 * Handles the pointer on arrows. A press on a handle of the selected arrow starts a handle drag,
 * and a press on its body starts a move. drag rebuilds the arrow from the original that the press
 * stored in the arrow tool state. Drawing a new arrow runs create, shape and commit in that order
 * through the plug-in coordinator, with the preview kept in the tool state. restyle pushes palette
 * styles into the selected arrow and the tool.
 */
#include "editor/interaction/ArrowInteraction.h"

namespace framelark {

using namespace EditorActions;

bool ArrowInteraction::straighten(Point point, int clickCount, const EditorViewState &view)
{
    const ArrowAnnotation *arrow = selectedIn(view);
    // Only a double or later click on the selected arrow's midpoint handle removes its bend;
    // anything else returns false and changes nothing.
    if (!arrow || clickCount < 2 || handleAt(*arrow, point) != ArrowHandlePosition::midpoint)
        return false;
    replace(arrow->withControlPoint(std::nullopt));
    return true;
}

ArrowInteraction::Grip ArrowInteraction::grip(const ArrowAnnotation &arrow, Point point, int) const
{
    return {ArrowSelection {arrow.id, ArrowInteractionMode::moving(arrow.id, point)}};
}

std::optional<ArrowInteraction::Grip> ArrowInteraction::gripHandle(const ArrowAnnotation &arrow, Point point) const
{
    const auto handle = handleAt(arrow, point);
    if (!handle)
        return std::nullopt;
    return Grip {ArrowSelection {arrow.id, ArrowInteractionMode::draggingHandle(arrow.id, *handle, point)}};
}

std::optional<ArrowInteraction::Shown> ArrowInteraction::handleShown(const ArrowAnnotation &arrow, Point point) const
{
    const auto handle = handleAt(arrow, point);
    if (!handle)
        return std::nullopt;
    // Handles show a crosshair, while the body keeps the open hand that a default Shown gives.
    return Shown {handle, Cursor::crosshair};
}

bool ArrowInteraction::drag(Point p, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *arrow = view.selectionState.as<ArrowSelection>();
    if (!arrow || arrow->mode.is<ArrowInteractionMode::Idle>())
        return false;
    const auto *tool = view.toolState.as<ArrowToolState>();
    // Without a stored original the arrow still holds the drag, so the event is taken even though
    // nothing changes.
    if (!tool || !tool->originalState)
        return true;
    const ArrowAnnotation &o = *tool->originalState;
    if (const auto *moving = arrow->mode.as<ArrowInteractionMode::Moving>()) {
        // Offsets are measured from the press, not from the last drag: a press at (10,10) with the
        // pointer at (15,12) shifts the original by (5,2).
        move(o, moving->startPoint, p);
        return true;
    }
    ArrowAnnotation moved = o;
    if (const auto *handle = arrow->mode.as<ArrowInteractionMode::DraggingHandle>()) {
        switch (handle->handle) {
        case ArrowHandlePosition::start:
            moved.startPoint = p;
            break;
        case ArrowHandlePosition::end:
            moved.endPoint = p;
            break;
        case ArrowHandlePosition::midpoint:
        case ArrowHandlePosition::controlPoint1:
        case ArrowHandlePosition::controlPoint2:
            // All three curve handles move the arrow's control point to the pointer.
            moved = o.withControlPoint(p);
            break;
        }
    }
    replace(moved);
    return true;
}

void ArrowInteraction::create(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<ArrowToolState>();
    if (!held)
        return;
    ArrowToolState arrow = *held;
    arrow.style = m_palette.arrowStyle();
    arrow.variant = m_palette.arrowVariant();
    m_tools.setArrowVariant(arrow.variant);
    // The style is set after activation because activateTool resets the coordinator's current
    // style.
    activateTool(ToolType::arrow);
    m_tools.setArrowStyle(arrow.style);
    m_tools.arrowStyleBag();
    arrow.dragStartPoint = point;
    m_tools.setDrawingStartPoint(point);
    m_tools.setCurrentShapeId(QUuid::createUuid());
    m_tools.coordinator().beginDrawing(point);
    m_host.send(UpdateTool {arrow});
}

void ArrowInteraction::shape(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<ArrowToolState>();
    if (!held)
        return;
    PluginEditorCoordinator &coordinator = m_tools.coordinator();
    coordinator.updateDrawing(point);
    const PluginAnnotationModelPtr &drawing = coordinator.drawingAnnotation();
    ArrowToolState arrow = *held;
    arrow.previewArrow = drawing ? coordinator.arrowAnnotation(*drawing) : std::nullopt;
    m_host.send(UpdateTool {arrow});
}

void ArrowInteraction::commit(const EditorViewState &view)
{
    const auto *held = view.toolState.as<ArrowToolState>();
    if (!held)
        return;
    const QList<ArrowAnnotation> &arrows = all<ArrowAnnotation>();
    const auto committed = m_tools.commitArrow(arrows);
    // Only a commit that changed the list reaches the document.
    if (committed != arrows)
        m_document.updateArrows(committed);
    ArrowToolState arrow = *held;
    // Style and variant stay in the tool state for the next arrow.
    arrow.previewArrow.reset();
    arrow.dragStartPoint.reset();
    m_host.send(UpdateTool {arrow});
}

void ArrowInteraction::restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection)
{
    const auto *arrow = selection.as<ArrowSelection>();
    const auto *props = style.as<ArrowStyleProperties>();
    if (!arrow || !props)
        return;
    m_document.updateArrows(mapById(all<ArrowAnnotation>(), arrow->id, [&](ArrowAnnotation &a) { a.style = *props; }));
    // The tool takes the style too, so the next arrow drawn uses it.
    m_tools.setArrowStyle(*props);
}

} // namespace framelark
