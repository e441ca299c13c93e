#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/ArrowHitTester.h"

namespace framelark {

// Arrows: selected and moved by their shaft, reshaped by their handles, drawn
// by the arrow tool through its plug-in.
class ArrowInteraction : public GripInteraction<ArrowAnnotation>
{
public:
    using GripInteraction::GripInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::arrow; }

    const ArrowHitTester &hitTester() const { return m_hits; }

    // A double click on the selected arrow's midpoint straightens it as a
    // step of its own; true when it did.
    bool straighten(Point point, int clickCount, const EditorViewState &view);
    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;

    // A new arrow takes what the palette shows at the press.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void commit(const EditorViewState &view) override;

    void restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection) override;

protected:
    bool hits(const ArrowAnnotation &arrow, Point point) const override { return m_hits.hitTestArrowBody(arrow, point); }
    Grip grip(const ArrowAnnotation &arrow, Point point, int clickCount) const override;
    std::optional<Grip> gripHandle(const ArrowAnnotation &arrow, Point point) const override;
    std::optional<Shown> handleShown(const ArrowAnnotation &arrow, Point point) const override;

private:
    std::optional<ArrowHandlePosition> handleAt(const ArrowAnnotation &arrow, Point point) const
    {
        return m_hits.hitTestArrowHandle(arrow, point, m_hits.handleRadius);
    }

    const ArrowHitTester m_hits {.handleRadius = 20, .hitTestPadding = 8};
};

} // namespace framelark
