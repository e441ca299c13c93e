#include "editor/interaction/ArrowInteraction.h"

namespace framelark {

using namespace EditorActions;

bool ArrowInteraction::straighten(Point point, int clickCount, const EditorViewState &view)
{
    const auto *selected = view.selectionState.as<ArrowSelection>();
    if (!selected)
        return false;
    const ArrowAnnotation *arrow = findById(all<ArrowAnnotation>(), selected->id);
    if (!arrow || clickCount < 2
        || m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius) != ArrowHandlePosition::midpoint)
        return false;
    replace(arrow->withControlPoint(std::nullopt));
    return true;
}

bool ArrowInteraction::press(Point point, int, Qt::KeyboardModifiers, const EditorViewState &view)
{
    // The arrow tool becomes current, as the palette follows the arrow, and
    // keeps where the arrow began for the drag.
    const auto takeHold = [&](const ArrowAnnotation &arrow, const ArrowInteractionMode &mode) {
        const auto *current = view.toolState.as<ArrowToolState>();
        ArrowToolState tool = current ? *current : ArrowToolState {};
        tool.originalState = arrow;
        tool.dragStartPoint = point;
        m_host.send(UpdateTool {tool});
        m_host.beginPointerGesture();
        m_host.send(SelectAnnotation {ArrowSelection {arrow.id, mode}});
    };
    if (const auto *selected = view.selectionState.as<ArrowSelection>()) {
        if (const ArrowAnnotation *arrow = findById(all<ArrowAnnotation>(), selected->id)) {
            if (const auto handle = m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius)) {
                takeHold(*arrow, ArrowInteractionMode::draggingHandle(arrow->id, *handle, point));
                return true;
            }
        }
    }
    if (const auto *arrow
        = topmost<ArrowAnnotation>([&](const ArrowAnnotation &a) { return m_hits.hitTestArrowBody(a, point); })) {
        takeHold(*arrow, ArrowInteractionMode::moving(arrow->id, point));
        m_host.releaseEffectSelection();
        m_palette.select(*arrow);
        return true;
    }
    return false;
}

bool ArrowInteraction::drag(Point p, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *arrow = view.selectionState.as<ArrowSelection>();
    if (!arrow || arrow->mode.is<ArrowInteractionMode::Idle>())
        return false;
    const auto *tool = view.toolState.as<ArrowToolState>();
    if (!tool || !tool->originalState)
        return true;
    const ArrowAnnotation &o = *tool->originalState;
    if (const auto *moving = arrow->mode.as<ArrowInteractionMode::Moving>()) {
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
            moved = o.withControlPoint(p);
            break;
        }
    }
    replace(moved);
    return true;
}

bool ArrowInteraction::hover(Point point, const EditorViewState &view, SetHover &hover) const
{
    if (const auto *selected = view.selectionState.as<ArrowSelection>()) {
        if (const ArrowAnnotation *arrow = findById(all<ArrowAnnotation>(), selected->id)) {
            if (const auto handle = m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius)) {
                hover.hoverArrowHandle = handle;
                hover.hoverHandle.reset();
                hover.currentCursor = Cursor::crosshair;
                return true;
            }
        }
    }
    if (topmost<ArrowAnnotation>([&](const ArrowAnnotation &a) { return m_hits.hitTestArrowBody(a, point); })) {
        hover.hoverHandle.reset();
        hover.hoverArrowHandle.reset();
        hover.currentCursor = Cursor::openHand;
        return true;
    }
    hover.hoverArrowHandle.reset();
    return false;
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
    if (committed != arrows)
        m_document.updateArrows(committed);
    ArrowToolState arrow = *held;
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
    m_tools.setArrowStyle(*props);
}

} // namespace framelark
