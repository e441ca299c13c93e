#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/ArrowHitTester.h"

namespace framelark {

// Arrows: selected and moved by their shaft, reshaped by their handles, drawn
// by the arrow tool through its plug-in.
class ArrowInteraction : public KindInteraction<ArrowAnnotation>
{
public:
    using KindInteraction::KindInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::arrow; }

    const ArrowHitTester &hitTester() const { return m_hits; }

    // A double click on the selected arrow's midpoint straightens it as a
    // step of its own; true when it did.
    bool straighten(Point point, int clickCount, const EditorViewState &view);
    bool press(Point point, int clickCount, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool hover(Point point, const EditorViewState &view, EditorActions::SetHover &hover) const override;

    // A new arrow takes what the palette shows at the press.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void commit(const EditorViewState &view) override;

    void restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection) override;

private:
    const ArrowHitTester m_hits {.handleRadius = 20, .hitTestPadding = 8};
};

} // namespace framelark
