/*
 * Keeps the effect tools' editing state and turns pointer events into new effect lists. A press
 * hit-tests the regions (handles of the selected one first, then bodies from the top) and either
 * records a Moving, Scaling or Resizing mode with the starting rectangle or starts a drawing
 * through the plug-in coordinator. Drags compute new rectangles from that recorded start, and
 * release or cancel ends the mode. Style setters clamp, store and emit through assign, then push
 * values into the active tool's style bag through syncProperty. The mouse handlers expect a press,
 * then drags, then a release or cancel, because the drag start point and the original rectangles
 * are set on press and cleared at the end.
 */
#include "editor/plugins/AnnotationManager.h"

#include "core/Clamping.h"
#include "core/Overloaded.h"
#include "editor/model/EditorModifiers.h"
#include "editor/model/RectResizing.h"
#include "editor/plugins/PluginRegistrationError.h"
#include "editor/plugins/PluginsLogging.h"
#include "editor/plugins/PropertyError.h"
#include "editor/plugins/PropertyKeys.h"

#include <algorithm>

namespace framelark {

namespace {

// Returns a pointer into `effects` for the first region with the id, or null. The pointer stays
// valid only while that list is neither changed nor destroyed.
const EffectAnnotation *findEffect(const QList<EffectAnnotation> &effects, const QUuid &id)
{
    const auto found
        = std::find_if(effects.cbegin(), effects.cend(), [&](const EffectAnnotation &e) { return e.id == id; });
    return found == effects.cend() ? nullptr : &*found;
}

// The list with the region `id` (if there) moved to `rect`.
QList<EffectAnnotation> withRect(QList<EffectAnnotation> effects, const QUuid &id, const Rect &rect)
{
    // The list is taken by value, so the caller's list is untouched. Every entry with the id is
    // moved, and an absent id returns the list as it was.
    for (EffectAnnotation &effect : effects) {
        if (effect.id == id)
            effect.rect = rect;
    }
    return effects;
}

} // namespace

// The coordinator is a child QObject of the manager, so Qt deletes it together with the manager.
AnnotationManager::AnnotationManager(PluginRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_coordinator(new PluginEditorCoordinator(registry, this))
{
}

// Stores and emits only when the value differs, so setting the same value twice fires once. The
// signal is passed as a member-function pointer and receives the stored value.
template<typename T, typename Signal> void AnnotationManager::assign(T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)(field);
}

void AnnotationManager::setSelectedToolType(ToolType tool)
{
    assign(m_selectedToolType, tool, &AnnotationManager::selectedToolTypeChanged);
}

void AnnotationManager::setSelectedEffectId(const std::optional<QUuid> &id)
{
    assign(m_selectedEffectId, id, &AnnotationManager::selectedEffectIdChanged);
}

void AnnotationManager::setInteractionMode(const InteractionMode &mode)
{
    assign(m_interactionMode, mode, &AnnotationManager::interactionModeChanged);
}

void AnnotationManager::setPreviewEffect(const std::optional<EffectAnnotation> &effect)
{
    assign(m_previewEffect, effect, &AnnotationManager::previewEffectChanged);
}

void AnnotationManager::setObfuscateMode(ObfuscateMode mode)
{
    assign(m_obfuscateMode, mode, &AnnotationManager::obfuscateModeChanged);
    // The intensity resets to the new mode's default even when the mode is unchanged. Both values
    // are pushed to the style bag after the assignments on every call, whether or not anything
    // changed.
    assign(m_obfuscateIntensity, defaultIntensity(mode), &AnnotationManager::obfuscateIntensityChanged);
    syncProperty(PropertyKeys::effectMode, rawValue(m_obfuscateMode));
    syncProperty(PropertyKeys::intensity, m_obfuscateIntensity);
}

void AnnotationManager::setObfuscateIntensity(double intensity)
{
    // Clamped to the current mode's range before the comparison. An out-of-range value that clamps
    // to the stored one emits nothing but is still synced.
    assign(m_obfuscateIntensity, clampedIntensity(m_obfuscateMode, intensity),
        &AnnotationManager::obfuscateIntensityChanged);
    syncProperty(PropertyKeys::intensity, m_obfuscateIntensity);
}

void AnnotationManager::setHighlightColor(const Color &color)
{
    assign(m_highlightColor, color, &AnnotationManager::highlightColorChanged);
}

void AnnotationManager::setHighlightOpacity(double opacity)
{
    // For example, 1.4 is stored as 1.0 and 0.05 as 0.1. The clamped value, not the argument, goes
    // to the bag.
    assign(m_highlightOpacity, clamped(opacity, 0.1, 1.0), &AnnotationManager::highlightOpacityChanged);
    syncProperty(PropertyKeys::highlightOpacity, m_highlightOpacity);
}

void AnnotationManager::setSpotlightDimmingOpacity(double opacity)
{
    assign(m_spotlightDimmingOpacity, clamped(opacity, 0.5, 0.9), &AnnotationManager::spotlightDimmingOpacityChanged);
    syncProperty(PropertyKeys::dimmingOpacity, m_spotlightDimmingOpacity);
}

void AnnotationManager::setSpotlightCornerRadius(double radius)
{
    assign(m_spotlightCornerRadius, clamped(radius, 0.0, 30.0), &AnnotationManager::spotlightCornerRadiusChanged);
    syncProperty(PropertyKeys::cornerRadius, m_spotlightCornerRadius);
}

void AnnotationManager::syncProperty(const QString &key, const QVariant &value)
{
    const auto &style = m_coordinator->currentStyle();
    // With no current style there is nowhere to write, so the value stays only in the manager.
    if (!style)
        return;
    // Only PropertyError is caught; any other exception leaves this method.
    try {
        style->setValue(key, value);
    } catch (const PropertyError &error) {
        // Routine: the bag belongs to whichever tool is active, and Blackout's
        // intensity of 1 lies below the obfuscate tool's range.
        qCDebug(lcAnnotationManager).noquote()
            << QStringLiteral("[AnnotationManager] Property sync failed for key '%1': %2")
                   .arg(key, error.description());
    }
}

void AnnotationManager::syncAllProperties()
{
    // Only the current tool's two keys are written, and this is the one place the highlight colour
    // reaches the bag. Any other tool, select among them, writes nothing.
    switch (m_selectedToolType) {
    case ToolType::spotlight:
        syncProperty(PropertyKeys::dimmingOpacity, m_spotlightDimmingOpacity);
        syncProperty(PropertyKeys::cornerRadius, m_spotlightCornerRadius);
        break;
    case ToolType::highlight:
        syncProperty(PropertyKeys::highlightColor, QVariant::fromValue(m_highlightColor));
        syncProperty(PropertyKeys::highlightOpacity, m_highlightOpacity);
        break;
    case ToolType::obfuscate:
        syncProperty(PropertyKeys::effectMode, rawValue(m_obfuscateMode));
        syncProperty(PropertyKeys::intensity, m_obfuscateIntensity);
        break;
    default:
        break;
    }
}

HitTestResult AnnotationManager::hitTest(Point point, const QList<EffectAnnotation> &effects, double tolerance) const
{
    // Handles are tried first, so a handle near the selected region's edge wins over the body of a
    // region beneath it. A selected id no longer in the list goes straight to the bodies.
    if (m_selectedEffectId) {
        if (const EffectAnnotation *selected = findEffect(effects, *m_selectedEffectId)) {
            if (const auto handle = m_hitTester.hitTestEffectHandle(*selected, point, tolerance))
                return *handle;
        }
    }
    // Walks from the back, so the region last in the list counts as topmost. With overlapping
    // regions A then B, a point in both hits B.
    for (auto effect = effects.crbegin(); effect != effects.crend(); ++effect) {
        if (effect->rect.contains(point))
            return HitTestResult::body(effect->id);
    }
    return HitTestResult::none();
}

void AnnotationManager::selectEffect(Point point, const QList<EffectAnnotation> &effects)
{
    // A handle hit can only come from the already selected region, so it selects that region
    // again.
    const HitTestResult hit = hitTest(point, effects, handleTolerance);
    if (const auto *handle = hit.as<HitTestResult::Handle>())
        setSelectedEffectId(handle->effectId);
    else if (const auto *body = hit.as<HitTestResult::Body>())
        setSelectedEffectId(body->effectId);
}

QList<EffectAnnotation> AnnotationManager::handleMouseDown(
    Point point, const QList<EffectAnnotation> &effects, Qt::KeyboardModifiers modifiers)
{
    // Recorded before the hit test on every press, hit or miss, so handleMouseDrag runs for any
    // gesture begun here.
    m_dragStartPoint = point;
    const HitTestResult hit = hitTest(point, effects, handleTolerance);
    if (const auto *handle = hit.as<HitTestResult::Handle>()) {
        if (const EffectAnnotation *effect = findEffect(effects, handle->effectId)) {
            setSelectedEffectId(effect->id);
            // The starting rectangle is kept per id for cancelInteraction; insert replaces any
            // earlier entry for the same region.
            m_originalGeometries.insert(effect->id, effect->rect);
            setInteractionMode({InteractionMode::Resizing {effect->id, handle->position, point, effect->rect}});
        }
    } else if (const auto *body = hit.as<HitTestResult::Body>()) {
        if (const EffectAnnotation *effect = findEffect(effects, body->effectId)) {
            setSelectedEffectId(effect->id);
            m_originalGeometries.insert(effect->id, effect->rect);
            if (modifiers & alternateDragModifier)
                setInteractionMode({InteractionMode::Scaling {effect->id, point, effect->rect}});
            else
                setInteractionMode({InteractionMode::Moving {effect->id, point, effect->rect}});
        }
    } else {
        // A miss clears the selection and the mode whatever the tool, but starts a drawing only
        // with an effect tool.
        setSelectedEffectId(std::nullopt);
        setInteractionMode(InteractionMode::idle());
        if (isEffectTool(m_selectedToolType))
            beginDrawing(point);
    }
    // A press alone never changes regions, so the list goes back as given.
    return effects;
}

void AnnotationManager::beginDrawing(Point point)
{
    PluginRegistry &registry = m_coordinator->registry();
    const QString toolID = rawValue(m_selectedToolType);
    // Activation errors are swallowed here and judged by the check below. That check also catches
    // an activation that returned without making this tool active.
    try {
        registry.activate(toolID);
    } catch (const PluginRegistrationError &) {
        // Reported below when the tool did not become active.
    }
    // Done before syncing, so syncAllProperties writes the manager's values into the style the
    // coordinator holds after the reset.
    m_coordinator->resetCurrentStyle();
    // Only this tool may draw: another tool left active would draw its own
    // kind of annotation with the effect tool selected.
    if (registry.activeToolID() == toolID && registry.plugins().contains(toolID)) {
        syncAllProperties();
        m_coordinator->beginDrawing(point);
    } else {
        qCWarning(lcAnnotationManager).noquote()
            << QStringLiteral("[AnnotationManager] Failed to activate plugin '%1'").arg(toolID);
    }
}

QList<EffectAnnotation> AnnotationManager::handleMouseDrag(
    Point point, const QList<EffectAnnotation> &effects, Qt::KeyboardModifiers modifiers)
{
    // A drag with no recorded press leaves the list alone.
    if (!m_dragStartPoint)
        return effects;
    return std::visit(Overloaded {
                          [&](const InteractionMode::Moving &moving) {
                              // Always offset from the press-time rectangle rather than the last
                              // drag position. For example, original (10, 10, 50, 30) with press
                              // (20, 20) and pointer (35, 25) gives (25, 15, 50, 30). Moving
                              // applies no minimum side.
                              const Rect moved = moving.originalRect.normalized().translated(
                                  point.x - moving.startPoint.x, point.y - moving.startPoint.y);
                              return withRect(effects, moving.effectId, moved);
                          },
                          [&](const InteractionMode::Scaling &scaling) {
                              return withRect(effects, scaling.effectId, scaled(scaling, point));
                          },
                          [&](const InteractionMode::Resizing &resizing) {
                              return withRect(effects, resizing.effectId, resized(resizing, point, modifiers));
                          },
                          [&](const InteractionMode::Idle &) {
                              if (!isEffectTool(m_selectedToolType))
                                  return effects;
                              m_coordinator->updateDrawing(point);
                              // While the coordinator has no drawing annotation yet, the preview
                              // keeps its last value.
                              if (const auto &model = m_coordinator->drawingAnnotation())
                                  setPreviewEffect(m_coordinator->renderService().effectAnnotation(*model));
                              return effects;
                          },
                      },
        m_interactionMode.value);
}

Rect AnnotationManager::scaled(const InteractionMode::Scaling &scaling, Point point)
{
    // The factor is one plus the horizontal travel as a fraction of the width, at least 0.1, and
    // the width divisor is at least 1 to avoid dividing by zero. For example, 100 x 50 at (0, 0)
    // with press x 10 and pointer x 60 gives factor 1.5 and 150 x 75 about the centre (50, 25), so
    // (-25, -12.5, 150, 75). Far left, the 0.1 floor gives 10 x 5, then each side rises to 20, so
    // the aspect is lost there.
    const Rect original = scaling.originalRect.normalized();
    // Only the horizontal movement scales.
    const double factor = std::max((point.x - scaling.startPoint.x) / std::max(original.width, 1.0) + 1.0, 0.1);
    const double width = std::max(minimumSide, original.width * factor);
    const double height = std::max(minimumSide, original.height * factor);
    const Point c = original.center();
    return {c.x - width / 2, c.y - height / 2, width, height};
}

Rect AnnotationManager::resized(
    const InteractionMode::Resizing &resizing, Point point, Qt::KeyboardModifiers modifiers) const
{
    // Passes the handle, the modifiers and the minimum side to resizeByDrag, working from the
    // press-time rectangle.
    return resizeByDrag(resizing.handle, resizing.originalRect, point, modifiers, minimumSide);
}

QList<EffectAnnotation> AnnotationManager::handleMouseUp(const QList<EffectAnnotation> &effects)
{
    QList<EffectAnnotation> result = effects;
    // Ends a drag: the list as the last drag returned it is kept, and only the mode and the
    // starting rectangles are dropped.
    if (!m_interactionMode.is<InteractionMode::Idle>()) {
        setInteractionMode(InteractionMode::idle());
        m_originalGeometries.clear();
    } else if (isEffectTool(m_selectedToolType)) {
        // A finished drawing lands in the coordinator's collection, and every annotation there is
        // converted to a region.
        m_coordinator->finishDrawing();
        PluginAnnotationCollection &collection = m_coordinator->annotations();
        const QList<EffectAnnotation> drawn = m_coordinator->renderService().effectAnnotations(collection.annotations());
        for (const EffectAnnotation &effect : drawn) {
            // Regions already in the list by id are not added twice.
            if (!findEffect(result, effect.id))
                result.append(effect);
        }
        // Once copied out, the drawn annotations are removed from the collection, so those regions
        // live only in the returned list.
        for (const EffectAnnotation &effect : drawn)
            collection.remove(effect.id);
    }
    // Reset on every release, whichever branch ran.
    m_dragStartPoint.reset();
    setPreviewEffect(std::nullopt);
    return result;
}

QList<EffectAnnotation> AnnotationManager::cancelInteraction(const QList<EffectAnnotation> &effects)
{
    // In idle, a recorded drag start means a drawing is under way. Without one nothing is running
    // and the list returns as given.
    if (m_interactionMode.is<InteractionMode::Idle>()) {
        // A region being drawn goes without a trace.
        if (m_dragStartPoint) {
            m_coordinator->cancelDrawing();
            m_dragStartPoint.reset();
            setPreviewEffect(std::nullopt);
        }
        return effects;
    }
    QList<EffectAnnotation> result = effects;
    // Each region goes back to its press-time rectangle; ids no longer in the list are skipped by
    // withRect.
    for (auto original = m_originalGeometries.cbegin(); original != m_originalGeometries.cend(); ++original)
        result = withRect(result, original.key(), original.value());
    setInteractionMode(InteractionMode::idle());
    m_originalGeometries.clear();
    m_dragStartPoint.reset();
    return result;
}

QList<EffectAnnotation> AnnotationManager::deleteSelectedEffect(const QList<EffectAnnotation> &effects)
{
    if (!m_selectedEffectId)
        return effects;
    // Copied before clearing, since clearing the selection empties the optional the id would be
    // read from.
    const QUuid id = *m_selectedEffectId;
    setSelectedEffectId(std::nullopt);
    setInteractionMode(InteractionMode::idle());
    QList<EffectAnnotation> result = effects;
    // Removes every entry with that id.
    result.removeIf([&](const EffectAnnotation &e) { return e.id == id; });
    return result;
}

void AnnotationManager::loadStyle(const QList<EffectAnnotation> &effects)
{
    if (!m_selectedEffectId)
        return;
    const EffectAnnotation *effect = findEffect(effects, *m_selectedEffectId);
    if (!effect)
        return;
    // Only fields set in the region's style replace the manager's values; absent ones keep the
    // current value.
    const EffectStyleProperties &style = effect->style;
    switch (effect->effectType) {
    case EffectType::obfuscate:
        if (style.mode)
            assign(m_obfuscateMode, *style.mode, &AnnotationManager::obfuscateModeChanged);
        if (style.intensity)
            assign(m_obfuscateIntensity, *style.intensity, &AnnotationManager::obfuscateIntensityChanged);
        break;
    case EffectType::highlight:
        if (style.highlightColor)
            assign(m_highlightColor, *style.highlightColor, &AnnotationManager::highlightColorChanged);
        if (style.highlightOpacity)
            assign(m_highlightOpacity, *style.highlightOpacity, &AnnotationManager::highlightOpacityChanged);
        break;
    case EffectType::spotlight:
        if (style.dimmingOpacity)
            assign(m_spotlightDimmingOpacity, *style.dimmingOpacity,
                &AnnotationManager::spotlightDimmingOpacityChanged);
        if (style.cornerRadius)
            assign(m_spotlightCornerRadius, *style.cornerRadius, &AnnotationManager::spotlightCornerRadiusChanged);
        break;
    }
}

template<typename Restyle>
QList<EffectAnnotation> AnnotationManager::restyleSelected(
    EffectType type, const QList<EffectAnnotation> &effects, Restyle restyle) const
{
    if (!m_selectedEffectId)
        return effects;
    QList<EffectAnnotation> result = effects;
    for (EffectAnnotation &effect : result) {
        if (effect.id == *m_selectedEffectId && effect.effectType == type)
            effect = restyle(effect);
    }
    return result;
}

QList<EffectAnnotation> AnnotationManager::applyObfuscateMode(
    ObfuscateMode mode, const QList<EffectAnnotation> &effects) const
{
    // The region's own mode again changes nothing: a new mode would also
    // draw a new random pattern.
    return restyleSelected(EffectType::obfuscate, effects,
        [&](const EffectAnnotation &e) { return e.style.mode == mode ? e : e.withMode(mode); });
}

QList<EffectAnnotation> AnnotationManager::applyIntensity(double intensity, const QList<EffectAnnotation> &effects) const
{
    // The intensity reaches withIntensity unclamped; the current mode's range is not consulted
    // here.
    return restyleSelected(
        EffectType::obfuscate, effects, [&](const EffectAnnotation &e) { return e.withIntensity(intensity); });
}

QList<EffectAnnotation> AnnotationManager::applyHighlightColor(
    const Color &color, const QList<EffectAnnotation> &effects) const
{
    return restyleSelected(
        EffectType::highlight, effects, [&](const EffectAnnotation &e) { return e.withHighlightColor(color); });
}

QList<EffectAnnotation> AnnotationManager::applyHighlightOpacity(
    double opacity, const QList<EffectAnnotation> &effects) const
{
    return restyleSelected(
        EffectType::highlight, effects, [&](const EffectAnnotation &e) { return e.withHighlightOpacity(opacity); });
}

QList<EffectAnnotation> AnnotationManager::applyDimmingOpacity(
    double opacity, const QList<EffectAnnotation> &effects) const
{
    return restyleSelected(
        EffectType::spotlight, effects, [&](const EffectAnnotation &e) { return e.withDimmingOpacity(opacity); });
}

QList<EffectAnnotation> AnnotationManager::applyCornerRadius(
    double radius, const QList<EffectAnnotation> &effects) const
{
    return restyleSelected(
        EffectType::spotlight, effects, [&](const EffectAnnotation &e) { return e.withCornerRadius(radius); });
}

} // namespace framelark
