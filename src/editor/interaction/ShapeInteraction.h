#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/ShapeHitTester.h"
#include "editor/interaction/ShapeHoverResult.h"

namespace framelark {

// Rectangles and ellipses: selected and moved by their outline, resized by
// the handles of their box, drawn by the rectangle and ellipse tools through
// their plug-ins.
class ShapeInteraction : public GripInteraction<ShapeAnnotation>
{
public:
    // How far from its outline a press still hits a shape, in image points.
    static constexpr double bodyTolerance = 8;
    // The smallest side a resized rectangle or ellipse keeps.
    static constexpr double minimumSide = 20;

    using GripInteraction::GripInteraction;

    bool creates(ToolType tool) const override { return tool == ToolType::rectangle || tool == ToolType::ellipse; }

    const ShapeHitTester &hitTester() const { return m_hits; }

    // A moved shape snaps to the other shapes' edges and centres unless Ctrl
    // is held; Shift keeps its proportions at a corner, Alt resizes it about
    // its centre.
    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;

    // A new shape takes what the palette shows at the press.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void commit(const EditorViewState &view) override;

    void restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection) override;

    // The selected shape's handle or body under `point`, when a shape is
    // selected; none otherwise.
    std::optional<ShapeHoverResult> hoverSelected(Point point, const EditorViewState &view) const;
    // Whether a shape other than `except` lies under `point`.
    bool anyUnder(Point point, const std::optional<QUuid> &except) const;

protected:
    bool hits(const ShapeAnnotation &shape, Point point) const override
    {
        return m_hits.hitTestShapeBody(shape, point, bodyTolerance);
    }
    Grip grip(const ShapeAnnotation &shape, Point point, int clickCount) const override;
    std::optional<Grip> gripHandle(const ShapeAnnotation &shape, Point point) const override;

private:
    const ShapeHitTester m_hits {.handleSize = 12};
};

} // namespace framelark
