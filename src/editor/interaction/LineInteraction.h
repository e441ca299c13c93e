#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/LineHitTester.h"

namespace framelark {

// Lines: selected and moved by their stroke, reshaped by their two ends,
// drawn by the line tool with a preview of their own.
class LineInteraction : public KindInteraction<LineAnnotation>
{
public:
    // A drawn line shorter than this is dropped.
    static constexpr double minimumLength = 5;

    using KindInteraction::KindInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::line; }

    const LineHitTester &hitTester() const { return m_hits; }

    bool press(Point point, int clickCount, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    // Lines show no hover of their own.

    // A new line takes the palette's stroke at the press.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void commit(const EditorViewState &view) override;

    void restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection) override;

private:
    const LineHitTester m_hits {.handleSize = 12};
};

} // namespace framelark
