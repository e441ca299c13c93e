#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/CounterHitTester.h"

namespace framelark {

// Counters: selected and moved by their badge, placed by the counter tool at
// the press with the next number.
class CounterInteraction : public KindInteraction<CounterAnnotation>
{
public:
    // How near the selected counter's handle the pointer must be, in image
    // points.
    static constexpr double handleTolerance = 12;

    using KindInteraction::KindInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::counter; }

    bool press(Point point, int clickCount, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool hover(Point point, const EditorViewState &view, EditorActions::SetHover &hover) const override;

    // Placed at the press, and a step at the release: Escape before it takes
    // the counter back.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    // The palette's counter style and format reach the tool.
    void toolChosen(ToolType tool) override;

    void restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection) override;
    // The counters left are numbered anew.
    bool remove(const AnnotationSelectionState &selection) override;

private:
    const CounterHitTester m_hits {};
};

} // namespace framelark
