#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/CounterHitTester.h"

namespace framelark {

// Counters: selected and moved by their badge, placed by the counter tool at
// the press with the next number.
class CounterInteraction : public GripInteraction<CounterAnnotation>
{
public:
    // How near the selected counter's handle the pointer must be, in image
    // points.
    static constexpr double handleTolerance = 12;

    using GripInteraction::GripInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::counter; }

    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;

    // Placed at the press, and a step at the release: Escape before it takes
    // the counter back.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    // The palette's counter style and format reach the tool.
    void toolChosen(ToolType tool) override;

    void restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection) override;
    // The counters left are numbered anew.
    bool remove(const AnnotationSelectionState &selection) override;

protected:
    bool hits(const CounterAnnotation &counter, Point point) const override
    {
        return m_hits.hitTestCounterBody(counter, point);
    }
    Grip grip(const CounterAnnotation &counter, Point point, int clickCount) const override;
    std::optional<Shown> handleShown(const CounterAnnotation &counter, Point point) const override;

private:
    const CounterHitTester m_hits {};
};

} // namespace framelark
