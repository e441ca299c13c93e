#include "editor/interaction/AnnotationInteraction.h"

#include "editor/interaction/EditorViewModel.h"
#include "editor/model/AnnotationLists.h"

#include <algorithm>

namespace framelark {

bool CounterInteraction::press(Point point, int, EditorViewState &view)
{
    const QList<CounterAnnotation> &counters = m_document.state().counters;
    for (auto counter = counters.crbegin(); counter != counters.crend(); ++counter) {
        if (!m_hits.hitTestCounterBody(*counter, point))
            continue;
        if (auto *tool = std::get_if<CounterToolState>(&view.toolState.value)) {
            tool->originalState = *counter;
            tool->dragStartPoint = point;
        }
        m_host.beginPointerGesture();
        view.selectionState = AnnotationSelectionState::counter(
            counter->id, CounterInteractionMode::moving(counter->id, point, *counter));
        m_host.releaseEffectSelection();
        m_palette.select(*counter);
        return true;
    }
    if (view.selectionState.is<AnnotationSelectionState::Counter>())
        view.selectionState = AnnotationSelectionState::none();
    return false;
}

bool CounterInteraction::drag(Point p, Qt::KeyboardModifiers, EditorViewState &view)
{
    const auto *counter = view.selectionState.as<AnnotationSelectionState::Counter>();
    if (!counter)
        return false;
    const auto *moving = counter->mode.as<CounterInteractionMode::Moving>();
    if (!moving)
        return false;
    const CounterAnnotation moved
        = moving->originalState.translated(p.x - moving->startPoint.x, p.y - moving->startPoint.y);
    m_document.updateCounters(
        mapById(m_document.state().counters, counter->id, [&](CounterAnnotation &c) { c = moved; }));
    return true;
}

bool CounterInteraction::release(EditorViewState &view)
{
    const auto *counter = view.selectionState.as<AnnotationSelectionState::Counter>();
    if (!counter || counter->mode.is<CounterInteractionMode::Idle>())
        return false;
    m_host.endPointerGesture();
    view.selectionState = AnnotationSelectionState::counter(counter->id, CounterInteractionMode::idle());
    if (auto *tool = std::get_if<CounterToolState>(&view.toolState.value)) {
        tool->originalState.reset();
        tool->dragStartPoint.reset();
    }
    return true;
}

bool CounterInteraction::hover(Point point, EditorViewState &view) const
{
    const QList<CounterAnnotation> &counters = m_document.state().counters;
    if (const auto *selected = view.selectionState.as<AnnotationSelectionState::Counter>()) {
        if (const CounterAnnotation *counter = findById(counters, selected->id)) {
            if (const auto handle
                = m_hits.hitTestCounterHandle(*counter, point, EditorViewModel::counterHandleTolerance)) {
                view.hoverCounterHandle = handle;
                view.hoverHandle.reset();
                view.currentCursor = Cursor::openHand;
                return true;
            }
        }
    }
    if (std::any_of(counters.crbegin(), counters.crend(),
            [&](const CounterAnnotation &c) { return m_hits.hitTestCounterBody(c, point); })) {
        view.hoverCounterHandle.reset();
        view.hoverHandle.reset();
        view.currentCursor = Cursor::openHand;
        return true;
    }
    view.hoverCounterHandle.reset();
    return false;
}

} // namespace framelark
