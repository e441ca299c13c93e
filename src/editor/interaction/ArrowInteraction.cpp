#include "editor/interaction/ArrowInteraction.h"

namespace framelark {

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

bool ArrowInteraction::press(Point point, int, Qt::KeyboardModifiers, EditorViewState &view)
{
    // The arrow tool becomes current, as the palette follows the arrow, and
    // keeps where the arrow began for the drag.
    const auto remember = [&](const ArrowAnnotation &arrow) {
        if (!view.toolState.is<ArrowToolState>())
            view.toolState = ArrowToolState {};
        auto &tool = std::get<ArrowToolState>(view.toolState.value);
        tool.originalState = arrow;
        tool.dragStartPoint = point;
    };
    if (const auto *selected = view.selectionState.as<ArrowSelection>()) {
        if (const ArrowAnnotation *arrow = findById(all<ArrowAnnotation>(), selected->id)) {
            if (const auto handle = m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius)) {
                remember(*arrow);
                m_host.beginPointerGesture();
                view.selectionState
                    = ArrowSelection {arrow->id, ArrowInteractionMode::draggingHandle(arrow->id, *handle, point)};
                return true;
            }
        }
    }
    if (const auto *arrow
        = topmost<ArrowAnnotation>([&](const ArrowAnnotation &a) { return m_hits.hitTestArrowBody(a, point); })) {
        remember(*arrow);
        m_host.beginPointerGesture();
        view.selectionState = ArrowSelection {arrow->id, ArrowInteractionMode::moving(arrow->id, point)};
        m_host.releaseEffectSelection();
        m_palette.select(*arrow);
        return true;
    }
    if (view.selectionState.is<ArrowSelection>())
        view.selectionState = AnnotationSelectionState::none();
    return false;
}

bool ArrowInteraction::drag(Point p, Qt::KeyboardModifiers, EditorViewState &view)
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

bool ArrowInteraction::release(EditorViewState &view)
{
    const auto *arrow = view.selectionState.as<ArrowSelection>();
    if (!arrow || arrow->mode.is<ArrowInteractionMode::Idle>())
        return false;
    m_host.endPointerGesture();
    view.selectionState = ArrowSelection {arrow->id, ArrowInteractionMode::idle()};
    if (auto *tool = std::get_if<ArrowToolState>(&view.toolState.value)) {
        tool->originalState.reset();
        tool->dragStartPoint.reset();
    }
    return true;
}

bool ArrowInteraction::hover(Point point, EditorViewState &view) const
{
    if (const auto *selected = view.selectionState.as<ArrowSelection>()) {
        if (const ArrowAnnotation *arrow = findById(all<ArrowAnnotation>(), selected->id)) {
            if (const auto handle = m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius)) {
                view.hoverArrowHandle = handle;
                view.hoverHandle.reset();
                view.currentCursor = Cursor::crosshair;
                return true;
            }
        }
    }
    if (topmost<ArrowAnnotation>([&](const ArrowAnnotation &a) { return m_hits.hitTestArrowBody(a, point); })) {
        view.hoverHandle.reset();
        view.hoverArrowHandle.reset();
        view.currentCursor = Cursor::openHand;
        return true;
    }
    view.hoverArrowHandle.reset();
    return false;
}

void ArrowInteraction::create(Point point, Qt::KeyboardModifiers, EditorViewState &view)
{
    auto *arrow = std::get_if<ArrowToolState>(&view.toolState.value);
    if (!arrow)
        return;
    arrow->style = m_palette.arrowStyle();
    arrow->variant = m_palette.arrowVariant();
    m_tools.setArrowVariant(arrow->variant);
    activateTool(ToolType::arrow);
    m_tools.setArrowStyle(arrow->style);
    m_tools.arrowStyleBag();
    arrow->dragStartPoint = point;
    m_tools.setDrawingStartPoint(point);
    m_tools.setCurrentShapeId(QUuid::createUuid());
    m_tools.coordinator().beginDrawing(point);
}

void ArrowInteraction::shape(Point point, Qt::KeyboardModifiers, EditorViewState &view)
{
    auto *arrow = std::get_if<ArrowToolState>(&view.toolState.value);
    if (!arrow)
        return;
    PluginEditorCoordinator &coordinator = m_tools.coordinator();
    coordinator.updateDrawing(point);
    const PluginAnnotationModelPtr &drawing = coordinator.drawingAnnotation();
    arrow->previewArrow = drawing ? coordinator.arrowAnnotation(*drawing) : std::nullopt;
}

void ArrowInteraction::commit(EditorViewState &view)
{
    auto *arrow = std::get_if<ArrowToolState>(&view.toolState.value);
    if (!arrow)
        return;
    const QList<ArrowAnnotation> &arrows = all<ArrowAnnotation>();
    const auto committed = m_tools.commitArrow(arrows);
    if (committed != arrows)
        m_document.updateArrows(committed);
    arrow->previewArrow.reset();
    arrow->dragStartPoint.reset();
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
