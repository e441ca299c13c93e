#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/LineHitTester.h"

namespace framelark {

// Lines: selected and moved by their stroke, reshaped by their two ends,
// drawn by the line tool with a preview of their own.
class LineInteraction : public GripInteraction<LineAnnotation>
{
public:
    // A drawn line shorter than this is dropped.
    static constexpr double minimumLength = 5;

    using GripInteraction::GripInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::line; }

    const LineHitTester &hitTester() const { return m_hits; }

    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;

    // A new line takes the palette's stroke at the press.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void commit(const EditorViewState &view) override;

    void restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection) override;

protected:
    bool hits(const LineAnnotation &line, Point point) const override { return m_hits.hitTestLineBody(line, point); }
    Grip grip(const LineAnnotation &line, Point point, int clickCount) const override;
    std::optional<Grip> gripHandle(const LineAnnotation &line, Point point) const override;
    // Lines show no hover of their own.
    std::optional<Shown> bodyShown(const LineAnnotation &) const override { return std::nullopt; }

private:
    const LineHitTester m_hits {.handleSize = 12};
};

} // namespace framelark
