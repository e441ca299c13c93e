/*
 * Routes the pointer for effect regions to the effect tools' manager (m_effects) and stores the
 * list it hands back in the document only when it differs. A press on a region's body selects that
 * region in the effect tools, the palette and the view model. A press on a handle keeps an
 * existing region selection. Editing a region and drawing a new one (create, shape, commit) share
 * pointerPressed, pointerDragged and pointerReleased. A non-idle interaction mode is what lets
 * drag and release claim an event, and a press that leaves one running opens the host's pointer
 * gesture, which the release closes.
 */
#include "editor/interaction/EffectInteraction.h"

namespace framelark {

using namespace EditorActions;

bool EffectInteraction::press(Point point, int, Qt::KeyboardModifiers modifiers, const EditorViewState &view)
{
    const QList<EffectAnnotation> &effects = all<EffectAnnotation>();
    // Hits are tested against the document's current regions with the 12-point tolerance.
    const HitTestResult hit = m_effects.hitTest(point, effects, tolerance);
    if (const auto *body = hit.as<HitTestResult::Body>()) {
        const EffectAnnotation *effect = findById(effects, body->effectId);
        // A body hit whose id is not in the list returns false, leaving the press unclaimed and
        // starting no gesture.
        if (!effect)
            return false;
        // The selection is set in all three holders: the effect tools, the palette (which takes
        // the region's style) and the view model.
        m_effects.setSelectedEffectId(effect->id);
        m_palette.select(*effect);
        m_host.send(SelectAnnotation {EffectSelection {effect->id}});
    } else if (hit.is<HitTestResult::Handle>()) {
        // A region's handle keeps the region's selection and lets go of an
        // annotation of another kind.
        if (!view.selectionState.is<EffectSelection>())
            m_host.send(SelectAnnotation {AnnotationSelectionState::none()});
    } else {
        // A miss returns before pointerPressed, so the effect tools never see the press and no
        // gesture opens.
        return false;
    }
    // Both body and handle hits reach here, and the effect tools decide from the press whether a
    // move, resize or scale begins.
    pointerPressed(point, modifiers);
    return true;
}

bool EffectInteraction::drag(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &)
{
    // A region pressed with any tool follows the pointer to its end.
    if (!gestureRunning())
        return false;
    pointerDragged(point, modifiers);
    return true;
}

bool EffectInteraction::release(const EditorViewState &)
{
    if (!gestureRunning())
        return false;
    // pointerReleased ends the host's pointer gesture every time, on this path and on commit
    // alike.
    pointerReleased();
    return true;
}

bool EffectInteraction::hover(Point point, const EditorViewState &, SetHover &shown) const
{
    const HitTestResult hit = m_effects.hitTest(point, all<EffectAnnotation>(), tolerance);
    AnnotationHover::Part<EffectAnnotation> &handle = shown.hover.of<EffectAnnotation>();
    // A handle is checked first: its position becomes the hover and its own cursor is shown.
    if (const auto *onHandle = hit.as<HitTestResult::Handle>()) {
        handle = onHandle->position;
        shown.currentCursor = cursor(onHandle->position);
        return true;
    }
    // Off a handle, the handle hover is cleared; a body shows the open hand and claims the hover,
    // anything else shows the arrow and claims nothing.
    handle.reset();
    shown.currentCursor = hit.is<HitTestResult::Body>() ? Cursor::openHand : Cursor::arrow;
    return hit.is<HitTestResult::Body>();
}

std::optional<ShapeHoverResult> EffectInteraction::hoverTarget(Point point) const
{
    const HitTestResult hit = m_effects.hitTest(point, all<EffectAnnotation>(), tolerance);
    if (const auto *handle = hit.as<HitTestResult::Handle>())
        return ShapeHoverResult::handle(handle->position);
    if (const auto *body = hit.as<HitTestResult::Body>())
        return body->effectId == m_effects.selectedEffectId() ? ShapeHoverResult::movable()
                                                              : ShapeHoverResult::selectable();
    return std::nullopt;
}

void EffectInteraction::create(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &)
{
    // Drawing a new region takes the same path as editing one, so the effect tools decide what a
    // press on nothing begins.
    pointerPressed(point, modifiers);
}

void EffectInteraction::shape(Point point, Qt::KeyboardModifiers modifiers, const EditorViewState &)
{
    pointerDragged(point, modifiers);
}

void EffectInteraction::commit(const EditorViewState &)
{
    pointerReleased();
}

void EffectInteraction::toolChosen(ToolType tool)
{
    if (tool != ToolType::obfuscate)
        return;
    const auto *style = m_palette.activeStyle().as<ObfuscateStyleProperties>();
    // The mode first: it resets the intensity to its own default, which the
    // style's intensity then replaces within the mode's range.
    m_effects.setObfuscateMode(style ? style->mode : ObfuscateMode::blurSmooth);
    m_effects.setObfuscateIntensity(style ? style->intensity : defaultIntensity(ObfuscateMode::blurSmooth));
}

bool EffectInteraction::remove(const AnnotationSelectionState &selection)
{
    const auto *selected = selection.as<EffectSelection>();
    if (!selected)
        return false;
    // Any running interaction is ended before the removal, even when the removal then writes
    // nothing.
    m_effects.setInteractionMode(InteractionMode::idle());
    const QList<EffectAnnotation> &effects = all<EffectAnnotation>();
    const auto remaining = removeById(effects, selected->id);
    // An id that is not in the list leaves it equal, so nothing is written and false is returned.
    if (remaining == effects)
        return false;
    m_document.updateEffects(remaining);
    return true;
}

void EffectInteraction::pointerPressed(Point point, Qt::KeyboardModifiers modifiers)
{
    const auto effects = m_effects.handleMouseDown(point, all<EffectAnnotation>(), modifiers);
    // The check comes after handleMouseDown, so a gesture opens only when the press leaves the
    // tools in a non-idle mode; the press's own change is written after it opens.
    if (gestureRunning())
        m_host.beginPointerGesture();
    write(effects);
}

void EffectInteraction::pointerDragged(Point point, Qt::KeyboardModifiers modifiers)
{
    write(m_effects.handleMouseDrag(point, all<EffectAnnotation>(), modifiers));
}

void EffectInteraction::pointerReleased()
{
    write(m_effects.handleMouseUp(all<EffectAnnotation>()));
    m_host.endPointerGesture();
}

bool EffectInteraction::gestureRunning() const
{
    // Any mode other than Idle counts as running.
    return !m_effects.interactionMode().is<InteractionMode::Idle>();
}

void EffectInteraction::write(const QList<EffectAnnotation> &effects)
{
    // Comparing with the document's list skips writes that change nothing, such as a drag that
    // leaves a region where it was.
    if (effects != all<EffectAnnotation>())
        m_document.updateEffects(effects);
}

} // namespace framelark
