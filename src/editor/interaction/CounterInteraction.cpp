#include "editor/interaction/CounterInteraction.h"

namespace framelark {

bool CounterInteraction::press(Point point, int, Qt::KeyboardModifiers, EditorViewState &view)
{
    if (const auto *counter
        = topmost<CounterAnnotation>([&](const CounterAnnotation &c) { return m_hits.hitTestCounterBody(c, point); })) {
        if (auto *tool = std::get_if<CounterToolState>(&view.toolState.value)) {
            tool->originalState = *counter;
            tool->dragStartPoint = point;
        }
        m_host.beginPointerGesture();
        view.selectionState
            = CounterSelection {counter->id, CounterInteractionMode::moving(counter->id, point, *counter)};
        m_host.releaseEffectSelection();
        m_palette.select(*counter);
        return true;
    }
    if (view.selectionState.is<CounterSelection>())
        view.selectionState = AnnotationSelectionState::none();
    return false;
}

bool CounterInteraction::drag(Point p, Qt::KeyboardModifiers, EditorViewState &view)
{
    const auto *counter = view.selectionState.as<CounterSelection>();
    const auto *moving = counter ? counter->mode.as<CounterInteractionMode::Moving>() : nullptr;
    if (!moving)
        return false;
    move(moving->originalState, moving->startPoint, p);
    return true;
}

bool CounterInteraction::release(EditorViewState &view)
{
    const auto *counter = view.selectionState.as<CounterSelection>();
    if (!counter || counter->mode.is<CounterInteractionMode::Idle>())
        return false;
    m_host.endPointerGesture();
    view.selectionState = CounterSelection {counter->id, CounterInteractionMode::idle()};
    if (auto *tool = std::get_if<CounterToolState>(&view.toolState.value)) {
        tool->originalState.reset();
        tool->dragStartPoint.reset();
    }
    return true;
}

bool CounterInteraction::hover(Point point, EditorViewState &view) const
{
    if (const auto *selected = view.selectionState.as<CounterSelection>()) {
        if (const CounterAnnotation *counter = findById(all<CounterAnnotation>(), selected->id)) {
            if (const auto handle = m_hits.hitTestCounterHandle(*counter, point, handleTolerance)) {
                view.hoverCounterHandle = handle;
                view.hoverHandle.reset();
                view.currentCursor = Cursor::openHand;
                return true;
            }
        }
    }
    if (topmost<CounterAnnotation>([&](const CounterAnnotation &c) { return m_hits.hitTestCounterBody(c, point); })) {
        view.hoverCounterHandle.reset();
        view.hoverHandle.reset();
        view.currentCursor = Cursor::openHand;
        return true;
    }
    view.hoverCounterHandle.reset();
    return false;
}

void CounterInteraction::create(Point point, Qt::KeyboardModifiers, EditorViewState &view)
{
    auto *counterTool = std::get_if<CounterToolState>(&view.toolState.value);
    if (!counterTool)
        return;
    counterTool->style = m_palette.counterStyle();
    counterTool->format = m_palette.counterFormat();
    activateTool(ToolType::counter);
    m_tools.setCounterStyle(counterTool->style);
    m_tools.setCounterFormat(counterTool->format);
    m_tools.counterStyleBag();
    const QList<CounterAnnotation> &counters = all<CounterAnnotation>();
    CounterAnnotation counter;
    counter.position = point;
    counter.number = PluginToolAdapter::nextCounterNumber(counters);
    counter.format = m_tools.counterFormat();
    counter.style = m_tools.counterStyle();
    m_host.beginPointerGesture();
    m_document.updateCounters(counters + QList<CounterAnnotation> {counter});
    view.selectionState = CounterSelection {counter.id};
    m_palette.select(counter);
}

void CounterInteraction::toolChosen(ToolType)
{
    m_tools.setCounterFormat(m_palette.counterFormat());
    m_tools.setCounterStyle(m_palette.counterStyle());
}

void CounterInteraction::restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection)
{
    const auto *counter = selection.as<CounterSelection>();
    const auto *props = style.as<CounterStyleProperties>();
    if (!counter || !props)
        return;
    const QList<CounterAnnotation> &counters = all<CounterAnnotation>();
    const auto restyled = mapById(counters, counter->id, [&](CounterAnnotation &c) { c.style = *props; });
    if (restyled != counters)
        m_document.updateCounters(restyled);
    m_tools.setCounterStyle(*props);
}

bool CounterInteraction::remove(const AnnotationSelectionState &selection)
{
    const auto *counter = selection.as<CounterSelection>();
    if (!counter)
        return false;
    m_document.updateCounters(PluginToolAdapter::renumberCounters(removeById(all<CounterAnnotation>(), counter->id)));
    return true;
}

} // namespace framelark
