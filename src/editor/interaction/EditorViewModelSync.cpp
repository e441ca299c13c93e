/*
 * Carries changes of the style palette and of the selected effect region into the document, the
 * effect tools and the tool adapter. It keeps a snapshot of every watched value. A palette or
 * selection signal starts settle() unless the view model is handling input. settle() compares a
 * fresh snapshot with the stored one field by field and runs one observer for each changed field,
 * inside one store gesture, repeating until a pass carries nothing. Palette edits announced by
 * editStarted and editFinished each hold their own store gesture, which is kept or cancelled at
 * the finish.
 */
#include "editor/interaction/EditorViewModelSync.h"

#include "editor/interaction/EditorViewModel.h"
#include "editor/model/AnnotationLists.h"
#include "editor/plugins/PropertyKeys.h"

#include <algorithm>
#include <utility>

namespace framelark {

namespace {

// A change that writes back into the palette comes to rest within a pass or
// two; the bound only guards against two holders that never agree.
constexpr int maximumPasses = 8;

} // namespace

// The snapshot is taken at construction, so only later changes are carried. Every watched signal
// leads to changed(), and the palette's edit bracket goes to its own pair of slots.
EditorViewModelSync::EditorViewModelSync(EditorViewModel &viewModel)
    : m_viewModel(viewModel)
    , m_seen(current())
{
    AnnotationStyleManager *palette = &viewModel.styleManager();
    const auto watch = [&](auto signal) { connect(palette, signal, this, &EditorViewModelSync::changed); };
    watch(&AnnotationStyleManager::activeToolTypeChanged);
    watch(&AnnotationStyleManager::activeStyleChanged);
    watch(&AnnotationStyleManager::arrowVariantChanged);
    watch(&AnnotationStyleManager::counterStyleChanged);
    watch(&AnnotationStyleManager::counterFormatChanged);
    watch(&AnnotationStyleManager::textStyleChanged);
    watch(&AnnotationStyleManager::defaultHighlightColorChanged);
    watch(&AnnotationStyleManager::defaultHighlightOpacityChanged);
    watch(&AnnotationStyleManager::defaultSpotlightDimmingOpacityChanged);
    watch(&AnnotationStyleManager::defaultSpotlightCornerRadiusChanged);
    connect(&viewModel.annotationManager(), &AnnotationManager::selectedEffectIdChanged, this,
        &EditorViewModelSync::changed);
    connect(palette, &AnnotationStyleManager::editStarted, this, &EditorViewModelSync::paletteEditStarted);
    connect(palette, &AnnotationStyleManager::editFinished, this, &EditorViewModelSync::paletteEditFinished);
}

void EditorViewModelSync::paletteEditStarted()
{
    // Edits are stacked, each with its own store gesture, and the finish closes the most recently
    // opened one first.
    m_paletteEdits.append(m_viewModel.stateManager().beginInteractiveDrag());
}

void EditorViewModelSync::paletteEditFinished(bool keep)
{
    // A finish without a matching start is ignored.
    if (m_paletteEdits.isEmpty())
        return;
    // What the edit changed reaches the document before its step is made.
    changed();
    const EditorStateManager::Gesture edit = m_paletteEdits.takeLast();
    // Keeping ends the gesture as one undo step; otherwise the store cancels it.
    if (keep)
        m_viewModel.stateManager().endInteractiveDrag(edit);
    else
        m_viewModel.stateManager().cancelInteractiveDrag(edit);
}

EditorViewModelSync::Watched EditorViewModelSync::current() const
{
    const AnnotationStyleManager &palette = m_viewModel.styleManager();
    const AnnotationStyle &style = palette.activeStyle();
    const auto *obfuscate = style.as<ObfuscateStyleProperties>();
    const auto *highlight = style.as<HighlightStyleProperties>();
    Watched w;
    w.tool = palette.activeToolType();
    w.style = style;
    w.arrowVariant = palette.arrowVariant();
    w.selectedEffectId = m_viewModel.annotationManager().selectedEffectId();
    w.counterColor = palette.counterStyle().color;
    w.counterSize = palette.counterStyle().size;
    w.counterFormat = palette.counterFormat();
    w.obfuscateMode = obfuscate ? obfuscate->mode : ObfuscateMode::blurSmooth;
    w.obfuscateIntensity = obfuscate ? obfuscate->intensity : defaultIntensity(ObfuscateMode::blurSmooth);
    w.highlightColor = highlight ? highlight->color : palette.defaultHighlightColor();
    w.highlightOpacity = highlight ? highlight->opacity : palette.defaultHighlightOpacity();
    // The spotlight values come from the palette's defaults whatever the active style.
    w.spotlightDimmingOpacity = palette.defaultSpotlightDimmingOpacity();
    w.spotlightCornerRadius = palette.defaultSpotlightCornerRadius();
    w.textStyle = palette.textStyle();
    return w;
}

void EditorViewModelSync::changed()
{
    // Nothing is carried while a handler or dispatch runs. The view model brings the sync up to
    // date when the outermost one ends.
    if (!m_viewModel.isHandlingInput())
        settle();
}

void EditorViewModelSync::settle()
{
    // A change raised while settling, for example by an observer's dispatch, only asks the running
    // loop for one more pass.
    if (m_settling) {
        m_again = true;
        return;
    }
    m_settling = true;
    // One change of the palette may reach the document through several
    // watched values (a new blur mode comes with its own strength): they are
    // one step, so that an undo never stops halfway between two styles.
    EditorStateManager &store = m_viewModel.stateManager();
    const EditorStateManager::Gesture change = store.beginInteractiveDrag();
    for (int pass = 0; pass < maximumPasses; ++pass) {
        m_again = false;
        if (!carryChanges() && !m_again)
            break;
    }
    store.endInteractiveDrag(change);
    m_settling = false;
}

bool EditorViewModelSync::carryChanges()
{
    bool carried = false;
    // Each value is read afresh, since carrying one may change the next.
    const auto carry = [&](auto Watched::*field, auto observer) {
        auto now = current().*field;
        if (now == m_seen.*field)
            return;
        // The snapshot is updated before the observer runs, so the next pass does not carry the
        // same change again, even if the observer raises another change.
        auto old = std::exchange(m_seen.*field, now);
        observer(old, now);
        carried = true;
    };
    AnnotationManager &effects = m_viewModel.annotationManager();
    PluginToolAdapter &adapter = m_viewModel.toolAdapter();
    EditorStateManager &store = m_viewModel.stateManager();

    // The tool goes first, since switching it may change the active style and other values that
    // the later carries then read.
    carry(&Watched::tool, [&](ToolType from, ToolType to) { toolChanged(from, to); });
    carry(&Watched::style,
        [&](const AnnotationStyle &, const AnnotationStyle &style) { m_viewModel.dispatch(EditorActions::UpdateStyle {style}); });
    carry(&Watched::arrowVariant, [&](ArrowVariant, ArrowVariant variant) { arrowVariantChanged(variant); });
    carry(&Watched::selectedEffectId,
        [&](const std::optional<QUuid> &, const std::optional<QUuid> &id) { selectedEffectChanged(id); });

    // Only a selected counter that is still in the document is restyled. The adapter's counter
    // style is updated as well, so the next counter placed takes the new value.
    const auto restyleCounter = [&](auto change) {
        const auto id = m_viewModel.viewState().selectionState.idOf<CounterSelection>();
        if (id && findById(store.state().list<CounterAnnotation>(), *id))
            store.updateCounters(mapById(store.state().list<CounterAnnotation>(), *id, change));
    };
    carry(&Watched::counterColor, [&](const Color &, const Color &color) {
        restyleCounter([&](CounterAnnotation &c) { c.style.color = color; });
        CounterStyleProperties style = adapter.counterStyle();
        style.color = color;
        adapter.setCounterStyle(style);
    });
    carry(&Watched::counterSize, [&](double, double size) {
        restyleCounter([&](CounterAnnotation &c) { c.style.size = size; });
        CounterStyleProperties style = adapter.counterStyle();
        style.size = size;
        adapter.setCounterStyle(style);
    });
    carry(&Watched::counterFormat, [&](CounterFormat, CounterFormat format) {
        restyleCounter([&](CounterAnnotation &c) { c.format = format; });
        adapter.setCounterFormat(format);
    });

    // Each effect value sets the manager's value for new regions and then rewrites the selected
    // region, if there is one.
    carry(&Watched::obfuscateMode, [&](ObfuscateMode, ObfuscateMode mode) {
        effects.setObfuscateMode(mode);
        restyleSelectedEffect([&](const auto &list) { return effects.applyObfuscateMode(mode, list); });
    });
    carry(&Watched::obfuscateIntensity, [&](double, double intensity) {
        effects.setObfuscateIntensity(intensity);
        restyleSelectedEffect([&](const auto &list) { return effects.applyIntensity(intensity, list); });
    });
    carry(&Watched::highlightColor, [&](const Color &, const Color &color) {
        effects.setHighlightColor(color);
        // The highlight colour also goes into the manager's synced properties under
        // highlightColor.
        effects.syncProperty(PropertyKeys::highlightColor, QVariant::fromValue(color));
        restyleSelectedEffect([&](const auto &list) { return effects.applyHighlightColor(color, list); });
    });
    carry(&Watched::highlightOpacity, [&](double, double opacity) {
        effects.setHighlightOpacity(opacity);
        restyleSelectedEffect([&](const auto &list) { return effects.applyHighlightOpacity(opacity, list); });
    });
    carry(&Watched::spotlightDimmingOpacity, [&](double, double opacity) {
        effects.setSpotlightDimmingOpacity(opacity);
        restyleSelectedEffect([&](const auto &list) { return effects.applyDimmingOpacity(opacity, list); });
    });
    carry(&Watched::spotlightCornerRadius, [&](double, double radius) {
        effects.setSpotlightCornerRadius(radius);
        restyleSelectedEffect([&](const auto &list) { return effects.applyCornerRadius(radius, list); });
    });

    carry(&Watched::textStyle,
        [&](const TextStyleProperties &, const TextStyleProperties &style) { textStyleChanged(style); });
    return carried;
}

void EditorViewModelSync::toolChanged(ToolType from, ToolType to)
{
    // The effect tools learn the tool even when it has not changed.
    m_viewModel.annotationManager().setSelectedToolType(to);
    if (from == to)
        return;
    const auto *editing = m_viewModel.uiState().as<EditorUiState::Editing>();
    const AnnotationSelectionState before = editing ? editing->viewState.selectionState : AnnotationSelectionState {};
    // Leaving a drawing tool drops what it had selected, but never the
    // annotation the switch was made for (a press on a counter with the
    // arrow tool makes the counter tool current and keeps the counter).
    // Tools of one style (the rectangle, the ellipse and the line share a
    // stroke) keep what is selected among them.
    const bool leavesDrawingTool = traits(from).styleOwnsSelection && toolStyle(from) != toolStyle(to);
    const AnnotationInteraction *drawn = m_viewModel.interactions().forTool(to);
    // With no interaction for the new tool, leaving a drawing tool always clears the selection.
    const bool clears = leavesDrawingTool && !(drawn && drawn->holds(before));
    if (clears)
        m_viewModel.dispatch(EditorActions::ClearSelection {});
    // The tool's own settings (the obfuscation mode and strength, the counter
    // style and format) reach the effect tools and the adapter with it.
    m_viewModel.dispatch(EditorActions::SelectTool {to});
    // After a clear, or with nothing selected before, there is nothing to restore.
    if (clears || before.isNone())
        return;
    // The tool switch keeps what it is not meant to drop, whatever the
    // reducer's own rule for tool changes.
    const auto *after = m_viewModel.uiState().as<EditorUiState::Editing>();
    // Only a selection that the SelectTool reduction left empty is put back, by storing the view
    // state directly instead of dispatching an action.
    if (after && after->viewState.selectionState.isNone()) {
        EditorViewState view = after->viewState;
        view.selectionState = before;
        m_viewModel.setUiState(EditorUiState::editing(view));
    }
}

void EditorViewModelSync::arrowVariantChanged(ArrowVariant variant)
{
    EditorStateManager &store = m_viewModel.stateManager();
    const auto id = m_viewModel.viewState().selectionState.idOf<ArrowSelection>();
    // The adapter takes the variant first. A selected arrow still in the document is rewritten
    // with it and nothing is dispatched; otherwise the variant goes out as SetArrowVariant.
    m_viewModel.toolAdapter().setArrowVariant(variant);
    if (id && findById(store.state().list<ArrowAnnotation>(), *id)) {
        store.updateArrows(mapById(
            store.state().list<ArrowAnnotation>(), *id, [&](ArrowAnnotation &a) { a = a.withVariant(variant); }));
        return;
    }
    m_viewModel.dispatch(EditorActions::SetArrowVariant {variant});
}

void EditorViewModelSync::selectedEffectChanged(const std::optional<QUuid> &id)
{
    AnnotationStyleManager &palette = m_viewModel.styleManager();
    const QList<EffectAnnotation> &effects = m_viewModel.stateManager().state().list<EffectAnnotation>();
    // A selected region loads its style into the palette and the effect tools. An id not found in
    // the effects list changes nothing.
    if (id) {
        if (const EffectAnnotation *effect = findById(effects, *id)) {
            palette.select(*effect);
            m_viewModel.annotationManager().loadStyle(effects);
        }
        return;
    }
    // When a region is deselected while another annotation stays selected, the palette keeps
    // showing that annotation. Only with no selection at all does it fall back to the active
    // tool's default style.
    if (m_viewModel.hasSelection())
        return;
    palette.setSelectionContext(SelectionContext::none());
    palette.applyDefaultStyleForActiveTool();
}

void EditorViewModelSync::textStyleChanged(const TextStyleProperties &style)
{
    EditorStateManager &store = m_viewModel.stateManager();
    const auto id = m_viewModel.viewState().selectionState.idOf<TextSelection>();
    const TextAnnotation *text = id ? findById(store.state().list<TextAnnotation>(), *id) : nullptr;
    // The palette takes on a text's style when the text is selected; that
    // must not re-measure the text.
    if (!text || text->style == style)
        return;
    // The stored size and the user-set height are cleared, so the text is measured again with the
    // new style.
    store.updateTexts(mapById(store.state().list<TextAnnotation>(), *id, [&](TextAnnotation &t) {
        t.style = style;
        t.size.reset();
        t.userHeight.reset();
    }));
}

template<typename Apply> void EditorViewModelSync::restyleSelectedEffect(Apply apply)
{
    // Without a selected region, only the manager's values change. The apply function gets the
    // whole list, and the store is written only when the list actually changed.
    if (!m_viewModel.annotationManager().selectedEffectId())
        return;
    EditorStateManager &store = m_viewModel.stateManager();
    const QList<EffectAnnotation> restyled = apply(store.state().list<EffectAnnotation>());
    if (restyled != store.state().list<EffectAnnotation>())
        store.updateEffects(restyled);
}

} // namespace framelark
