#include "editor/interaction/AnnotationInteraction.h"

#include "editor/model/AnnotationLists.h"

#include <algorithm>

namespace framelark {

bool ArrowInteraction::straighten(Point point, int clickCount, const EditorViewState &view)
{
    const auto *selected = view.selectionState.as<AnnotationSelectionState::Arrow>();
    if (!selected)
        return false;
    const QList<ArrowAnnotation> &arrows = m_document.state().arrows;
    const ArrowAnnotation *arrow = findById(arrows, selected->id);
    if (!arrow || clickCount < 2
        || m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius) != ArrowHandlePosition::midpoint)
        return false;
    m_document.updateArrows(
        mapById(arrows, arrow->id, [](ArrowAnnotation &a) { a = a.withControlPoint(std::nullopt); }));
    return true;
}

bool ArrowInteraction::press(Point point, int, EditorViewState &view)
{
    const QList<ArrowAnnotation> &arrows = m_document.state().arrows;
    // The arrow tool becomes current, as the palette follows the arrow, and
    // keeps where the arrow began for the drag.
    const auto remember = [&](const ArrowAnnotation &arrow) {
        if (!view.toolState.is<ArrowToolState>())
            view.toolState = ToolState::arrow({});
        auto &tool = std::get<ArrowToolState>(view.toolState.value);
        tool.originalState = arrow;
        tool.dragStartPoint = point;
    };
    if (const auto *selected = view.selectionState.as<AnnotationSelectionState::Arrow>()) {
        if (const ArrowAnnotation *arrow = findById(arrows, selected->id)) {
            if (const auto handle = m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius)) {
                remember(*arrow);
                m_host.beginPointerGesture();
                view.selectionState = AnnotationSelectionState::arrow(
                    arrow->id, ArrowInteractionMode::draggingHandle(arrow->id, *handle, point));
                return true;
            }
        }
    }
    for (auto arrow = arrows.crbegin(); arrow != arrows.crend(); ++arrow) {
        if (!m_hits.hitTestArrowBody(*arrow, point))
            continue;
        remember(*arrow);
        m_host.beginPointerGesture();
        view.selectionState
            = AnnotationSelectionState::arrow(arrow->id, ArrowInteractionMode::moving(arrow->id, point));
        m_host.releaseEffectSelection();
        m_palette.select(*arrow);
        return true;
    }
    if (view.selectionState.is<AnnotationSelectionState::Arrow>())
        view.selectionState = AnnotationSelectionState::none();
    return false;
}

bool ArrowInteraction::drag(Point p, Qt::KeyboardModifiers, EditorViewState &view)
{
    const auto *arrow = view.selectionState.as<AnnotationSelectionState::Arrow>();
    if (!arrow || arrow->mode.is<ArrowInteractionMode::Idle>())
        return false;
    const auto *tool = view.toolState.as<ArrowToolState>();
    if (!tool || !tool->originalState)
        return true;
    const ArrowAnnotation &o = *tool->originalState;
    ArrowAnnotation moved = o;
    if (const auto *moving = arrow->mode.as<ArrowInteractionMode::Moving>()) {
        moved = o.translated(p.x - moving->startPoint.x, p.y - moving->startPoint.y);
    } else if (const auto *handle = arrow->mode.as<ArrowInteractionMode::DraggingHandle>()) {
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
    m_document.updateArrows(mapById(m_document.state().arrows, arrow->id, [&](ArrowAnnotation &a) { a = moved; }));
    return true;
}

bool ArrowInteraction::release(EditorViewState &view)
{
    const auto *arrow = view.selectionState.as<AnnotationSelectionState::Arrow>();
    if (!arrow || arrow->mode.is<ArrowInteractionMode::Idle>())
        return false;
    m_host.endPointerGesture();
    view.selectionState = AnnotationSelectionState::arrow(arrow->id, ArrowInteractionMode::idle());
    if (auto *tool = std::get_if<ArrowToolState>(&view.toolState.value)) {
        tool->originalState.reset();
        tool->dragStartPoint.reset();
    }
    return true;
}

bool ArrowInteraction::hover(Point point, EditorViewState &view) const
{
    const QList<ArrowAnnotation> &arrows = m_document.state().arrows;
    if (const auto *selected = view.selectionState.as<AnnotationSelectionState::Arrow>()) {
        if (const ArrowAnnotation *arrow = findById(arrows, selected->id)) {
            if (const auto handle = m_hits.hitTestArrowHandle(*arrow, point, m_hits.handleRadius)) {
                view.hoverArrowHandle = handle;
                view.hoverHandle.reset();
                view.currentCursor = Cursor::crosshair;
                return true;
            }
        }
    }
    if (std::any_of(arrows.crbegin(), arrows.crend(),
            [&](const ArrowAnnotation &a) { return m_hits.hitTestArrowBody(a, point); })) {
        view.hoverHandle.reset();
        view.hoverArrowHandle.reset();
        view.currentCursor = Cursor::openHand;
        return true;
    }
    view.hoverArrowHandle.reset();
    return false;
}

} // namespace framelark
