#pragma once

#include "editor/interaction/AnnotationInteraction.h"
#include "editor/interaction/ShapeHoverResult.h"

namespace framelark {

// Effect regions (obfuscation, highlight, spotlight). The effect tools keep
// their own drag and selection (the tool plug-ins' AnnotationManager); this
// carries the pointer to them and writes the effect list back to the
// document only when it changed. A press that starts a move, resize or scale
// of a region opens the pointer's gesture on the document, and the release
// (or Escape) closes it, so that one such drag is one undo step however many
// events it has; drawing a new region is one step at the release. The drags
// and the release after a press on a region come here whatever tool is
// active.
class EffectInteraction : public KindInteraction<EffectAnnotation>
{
public:
    // How far outside a region, or from one of its handles, a press still
    // hits it, in image points.
    static constexpr double tolerance = 12;

    using KindInteraction::KindInteraction;

    bool creates(ToolType tool) const override { return isEffectTool(tool); }

    bool press(Point point, int clickCount, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    bool release(const EditorViewState &view) override;
    bool hover(Point point, const EditorViewState &view, EditorActions::SetHover &shown) const override;

    // The effect tools draw a new region from a press on nothing.
    void create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &view) override;
    void commit(const EditorViewState &view) override;
    // The palette's obfuscation mode and strength reach the obfuscate tool.
    void toolChosen(ToolType tool) override;

    // The region selected, which the effect tools let go.
    bool remove(const AnnotationSelectionState &selection) override;

    // The handle or body of a region under `point`, for the canvas's cursor;
    // none when no region lies there.
    std::optional<ShapeHoverResult> hoverTarget(Point point) const;

private:
    // The effect tools' part of one pointer gesture.
    void pointerPressed(Point point, Qt::KeyboardModifiers modifiers);
    void pointerDragged(Point point, Qt::KeyboardModifiers modifiers);
    void pointerReleased();
    // A move, resize or scale of a region runs.
    bool gestureRunning() const;
    // Stores the effect list when it differs from the document's.
    void write(const QList<EffectAnnotation> &effects);
};

} // namespace framelark
