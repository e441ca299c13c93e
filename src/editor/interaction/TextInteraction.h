#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/TextHitTester.h"

namespace framelark {

// Texts: a single click selects one (a drag then moves it), a double click
// opens it for editing in place, and the text tool makes a new one and opens
// it at once.
class TextInteraction : public GripInteraction<TextAnnotation>
{
public:
    // How far a pressed text must be dragged before it moves.
    static constexpr double moveThreshold = 3;

    using GripInteraction::GripInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::text; }

    // The resize handles of the text being edited, which come before any
    // other annotation: a press on one starts resizing the box; hover over
    // one shows the resize cursor.
    bool pressEditingHandle(Point point, const EditorViewState &view);
    bool hoverEditingHandle(Point point, const EditorViewState &view, EditorActions::SetHover &hover) const;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool release(const EditorViewState &view) override;

    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void commit(const EditorViewState &view) override;

protected:
    bool hits(const TextAnnotation &text, Point point) const override { return m_hits.hitTestText(text, point); }
    Grip grip(const TextAnnotation &text, Point point, int clickCount) const override;
    std::optional<Shown> bodyShown(const TextAnnotation &text) const override
    {
        return Shown {text.id, Cursor::pointingHand};
    }
    void tookHold(const TextAnnotation &text, const TextSelection &selection) override;

private:
    const TextHitTester m_hits {};
};

} // namespace framelark
