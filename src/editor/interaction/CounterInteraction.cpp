/*
 * Counter behaviour for the shared grip interaction. A press on a badge selects it in moving mode,
 * and a drag moves it from the press point. A press with the counter tool appends a counter with
 * the next number and selects it. Restyling and removal rewrite the document's counter list. State
 * passes through the view state's selection and tool state, and through the m_host, m_palette,
 * m_tools and m_document members.
 */
#include "editor/interaction/CounterInteraction.h"

namespace framelark {

using namespace EditorActions;

CounterInteraction::Grip CounterInteraction::grip(const CounterAnnotation &counter, Point point, int) const
{
    // The click count is ignored. Every grip starts a move that keeps the press point and the
    // counter as it was then.
    return {CounterSelection {counter.id, CounterInteractionMode::moving(counter.id, point, counter)}};
}

bool CounterInteraction::drag(Point p, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *counter = view.selectionState.as<CounterSelection>();
    const auto *moving = counter ? counter->mode.as<CounterInteractionMode::Moving>() : nullptr;
    // Returning false lets the other kinds, and then the active tool, take the drag.
    if (!moving)
        return false;
    // Each drag is measured from the original state and start point, not from the last position,
    // so small steps never add up to drift.
    move(moving->originalState, moving->startPoint, p);
    return true;
}

std::optional<CounterInteraction::Shown> CounterInteraction::handleShown(
    const CounterAnnotation &counter, Point point) const
{
    const auto handle = m_hits.hitTestCounterHandle(counter, point, handleTolerance);
    if (!handle)
        return std::nullopt;
    return Shown {handle};
}

void CounterInteraction::create(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<CounterToolState>();
    // Acts only while the counter tool's state is current.
    if (!held)
        return;
    CounterToolState counterTool = *held;
    // The palette's style and format replace the held tool's before the tool is activated and told
    // of them.
    counterTool.style = m_palette.counterStyle();
    counterTool.format = m_palette.counterFormat();
    activateTool(ToolType::counter);
    m_tools.setCounterStyle(counterTool.style);
    m_tools.setCounterFormat(counterTool.format);
    m_tools.counterStyleBag();
    m_host.send(UpdateTool {counterTool});
    const QList<CounterAnnotation> &counters = all<CounterAnnotation>();
    CounterAnnotation counter;
    counter.position = point;
    // The number is worked out from the list before the new counter is appended.
    counter.number = PluginToolAdapter::nextCounterNumber(counters);
    counter.format = m_tools.counterFormat();
    counter.style = m_tools.counterStyle();
    // The gesture opens before the document changes, so the insertion falls inside the press's
    // gesture and ends with it at the release.
    m_host.beginPointerGesture();
    m_document.updateCounters(counters + QList<CounterAnnotation> {counter});
    m_host.send(SelectAnnotation {CounterSelection {counter.id}});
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
    // The document is written only when the map changed something. An unknown id or an identical
    // style leaves it untouched.
    if (restyled != counters)
        m_document.updateCounters(restyled);
    m_tools.setCounterStyle(*props);
}

bool CounterInteraction::remove(const AnnotationSelectionState &selection)
{
    const auto *counter = selection.as<CounterSelection>();
    if (!counter)
        return false;
    // Renumbering runs on the list without the removed counter.
    m_document.updateCounters(PluginToolAdapter::renumberCounters(removeById(all<CounterAnnotation>(), counter->id)));
    return true;
}

} // namespace framelark
