#include "editor/interaction/EditorViewModel.h"

#include "core/Overloaded.h"
#include "editor/interaction/ActionReducer.h"
#include "editor/interaction/EditorViewModelSync.h"
#include "editor/interaction/InteractionLogging.h"
#include "editor/model/AnnotationLists.h"
#include "editor/model/EditorZoomRules.h"
#include "editor/rendering/CanvasLayout.h"
#include "editor/rendering/PreviewRenderer.h"
#include "editor/rendering/RenderTraceLogger.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

namespace framelark {

namespace {

const QString dispatchSource = QStringLiteral("dispatch(_:)");

// The area of a rectangle, 0 for one without extent.
double area(const Rect &r)
{
    return std::abs(r.width * r.height);
}

// The common part of two rectangles; none when they do not meet.
std::optional<Rect> intersection(const Rect &a, const Rect &b)
{
    const Rect p = a.normalized();
    const Rect q = b.normalized();
    const double left = std::max(p.minX(), q.minX());
    const double top = std::max(p.minY(), q.minY());
    const double right = std::min(p.maxX(), q.maxX());
    const double bottom = std::min(p.maxY(), q.maxY());
    if (right < left || bottom < top)
        return std::nullopt;
    return Rect {left, top, right - left, bottom - top};
}

// Whether the annotation `selection` names is in `document`.
bool selectionExists(const AnnotationSelectionState &selection, const EditorState &document)
{
    return std::visit(Overloaded {
                          [&](const AnnotationSelectionState::Arrow &s) { return findById(document.arrows, s.id) != nullptr; },
                          [&](const AnnotationSelectionState::Shape &s) { return findById(document.shapes, s.id) != nullptr; },
                          [&](const AnnotationSelectionState::Counter &s) {
                              return findById(document.counters, s.id) != nullptr;
                          },
                          [&](const AnnotationSelectionState::Effect &s) {
                              return findById(document.effects, s.id) != nullptr;
                          },
                          [&](const AnnotationSelectionState::Text &s) { return findById(document.texts, s.id) != nullptr; },
                          [&](const AnnotationSelectionState::Line &s) { return findById(document.lines, s.id) != nullptr; },
                          [](const AnnotationSelectionState::None &) { return true; },
                      },
        selection.value);
}

} // namespace

class EditorViewModel::InputScope
{
public:
    explicit InputScope(EditorViewModel &viewModel)
        : m_viewModel(viewModel)
    {
        ++m_viewModel.m_inputDepth;
    }
    ~InputScope()
    {
        if (--m_viewModel.m_inputDepth > 0)
            return;
        m_viewModel.dropVanishedSelection();
        if (m_viewModel.m_sync)
            m_viewModel.m_sync->settle();
        m_viewModel.settleTextEditSession();
    }
    InputScope(const InputScope &) = delete;
    InputScope &operator=(const InputScope &) = delete;

private:
    EditorViewModel &m_viewModel;
};

EditorViewModel::EditorViewModel(EditorStateManager &stateManager, PluginRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_stateManager(stateManager)
    , m_annotationManager(std::make_unique<AnnotationManager>(registry))
    , m_styleManager(std::make_unique<AnnotationStyleManager>())
    , m_toolAdapter(std::make_unique<PluginToolAdapter>(registry))
{
    setUiState(EditorUiState::editing(EditorViewState {}));
    // A region selected or let go by the effect tools' own hand (a right
    // click) is the editor's selection; changes made while input is handled
    // are taken there.
    connect(m_annotationManager.get(), &AnnotationManager::selectedEffectIdChanged, this, [this] {
        if (!isHandlingInput())
            adoptEffectSelection();
    });
    // Undo and redo may take the selected annotation away.
    connect(&m_stateManager, &EditorStateManager::stateChanged, this, [this] {
        if (!isHandlingInput())
            dropVanishedSelection();
    });
    m_sync = std::make_unique<EditorViewModelSync>(*this);
}

EditorViewModel::~EditorViewModel() = default;

void EditorViewModel::setUiState(const EditorUiState &state)
{
    const bool changed = !(state == m_uiState);
    m_uiState = state;
    // The effect tools treat as selected the region selected here, and
    // nothing else: there is one selection.
    if (const EditorViewState *view = viewState()) {
        const auto *region = view->selectionState.as<AnnotationSelectionState::Effect>();
        const std::optional<QUuid> selected = region ? std::optional<QUuid>(region->id) : std::nullopt;
        if (m_annotationManager->selectedEffectId() != selected)
            m_annotationManager->setSelectedEffectId(selected);
    }
    if (changed)
        emit uiStateChanged(m_uiState);
}

void EditorViewModel::adoptEffectSelection()
{
    const EditorViewState *current = viewState();
    if (!current)
        return;
    EditorViewState view = *current;
    const std::optional<QUuid> region = m_annotationManager->selectedEffectId();
    if (region && findById(m_stateManager.state().effects, *region))
        view.selectionState = AnnotationSelectionState::effect(*region);
    else if (view.selectionState.is<AnnotationSelectionState::Effect>())
        view.selectionState = AnnotationSelectionState::none();
    storeViewState(view);
}

void EditorViewModel::dropVanishedSelection()
{
    const EditorViewState *current = viewState();
    if (!current || selectionExists(current->selectionState, m_stateManager.state()))
        return;
    EditorViewState view = *current;
    view.selectionState = AnnotationSelectionState::none();
    storeViewState(view);
    m_styleManager->setSelectionContext(SelectionContext::none());
    m_styleManager->applyDefaultStyleForActiveTool();
}

void EditorViewModel::setAutoRedacting(bool running)
{
    if (running == m_isAutoRedacting)
        return;
    m_isAutoRedacting = running;
    emit autoRedactingChanged(running);
}

void EditorViewModel::setEditingTextContent(const QString &text)
{
    if (text == m_editingTextContent)
        return;
    m_editingTextContent = text;
    emit editingTextContentChanged(text);
}

const EditorViewState *EditorViewModel::viewState() const
{
    const auto *editing = m_uiState.as<EditorUiState::Editing>();
    return editing ? &editing->viewState : nullptr;
}

void EditorViewModel::storeViewState(const EditorViewState &state)
{
    setUiState(EditorUiState::editing(state));
}

// Dispatch

void EditorViewModel::dispatch(const EditorAction &action)
{
    const EditorViewState *current = viewState();
    if (!current)
        return;
    InputScope scope(*this);
    const EditorViewState before = *current;
    const QString description = describe(action);
    RenderTraceLogger &trace = RenderTraceLogger::shared();
    trace.traceDispatch(description, dispatchSource);

    QElapsedTimer timer;
    timer.start();
    const EditorViewState after = ActionReducer::reduce(before, action, ReducerEnvironment {m_stateManager});
    const double durationMs = double(timer.nsecsElapsed()) / 1e6;
    trace.traceReducer(description, !(after == before), dispatchSource, durationMs);

    storeViewState(after);
    applySideEffects(action, before, after);
}

void EditorViewModel::applySideEffects(
    const EditorAction &action, const EditorViewState &before, const EditorViewState &after)
{
    using namespace EditorActions;
    std::visit(Overloaded {
                   [&](const SelectTool &a) {
                       m_annotationManager->setSelectedToolType(a.tool);
                       syncToolSettings(a.tool);
                   },
                   [&](const UpdateStyle &a) { applyStyleToSelection(a.style, after); },
                   [&](const TextUpdateContent &a) {
                       m_stateManager.updateTexts(mapById(m_stateManager.state().texts, a.id,
                           [&](TextAnnotation &t) { t.text = a.text; }));
                   },
                   [&](const TextUpdateStyle &a) {
                       m_stateManager.updateTexts(mapById(m_stateManager.state().texts, a.id,
                           [&](TextAnnotation &t) { t.style = a.style; }));
                   },
                   [&](const TextCommitEdit &a) {
                       const TextAnnotation *text = findById(m_stateManager.state().texts, a.id);
                       // Only a blank text goes; a text keeps its spaces as typed.
                       if (text && text->text.trimmed().isEmpty())
                           m_stateManager.updateTexts(removeById(m_stateManager.state().texts, a.id));
                   },
                   [&](const TextCancelEdit &a) { cancelTextEdit(a.id, before); },
                   [&](const UpdateAvailableSize &a) { updatePreview(a.size); },
                   // The outcome is told before the run ends, so that whoever
                   // waits for the end knows how it went.
                   [&](const AutoRedactCompleted &a) {
                       mergeDetectedEffects(a.effects, a.lines);
                       emit autoRedactFinished(int(a.effects.size()));
                       setAutoRedacting(false);
                   },
                   [&](const AutoRedactFailed &a) {
                       emit autoRedactFailed(a.message);
                       setAutoRedacting(false);
                   },
                   [&](const DeleteSelected &) { deleteSelection(before); },
                   [&](const ZoomToActualSize &) {
                       dispatch(SetZoomLevel {EditorZoomRules::actualSizeLevel(
                           fitScale(after.availableSize), after.devicePixelRatio)});
                   },
                   [&](const AutoRedactPii &) { startAutoRedact(); },
                   [](const auto &) {},
               },
        action);
}

void EditorViewModel::startAutoRedact()
{
    if (m_isAutoRedacting)
        return;
    setAutoRedacting(true);
    const AutoRedaction::Services services = m_autoRedactServices.value_or(AutoRedaction::Services::shared());
    // What the user sees, so that every region lands on its text however
    // the screenshot is cropped.
    QImage picture = AutoRedaction::shownPicture(m_stateManager.state());
    const QPoint shownFrom = CanvasLayout::of(m_stateManager.state()).cropRect.topLeft();
    qCDebug(lcAutoRedact, "Auto-redact started: image %dx%d", picture.width(), picture.height());
    // The editor may close while the text is read; then the result goes.
    [](QPointer<EditorViewModel> self, QPoint from, QCoro::Task<EditorAction> running) -> QCoro::Task<> {
        EditorAction ending = co_await std::move(running);
        if (!self)
            co_return;
        // The regions are measured on the screenshot as it was shown at the
        // start; a crop changed meanwhile moves them with their text, as it
        // moves every annotation.
        if (auto *completed = std::get_if<EditorActions::AutoRedactCompleted>(&ending)) {
            const QPoint to = CanvasLayout::of(self->stateManager().state()).cropRect.topLeft();
            for (EffectAnnotation &effect : completed->effects)
                effect = effect.translated(from.x() - to.x(), from.y() - to.y());
            for (Rect &line : completed->lines)
                line = line.translated(from.x() - to.x(), from.y() - to.y());
        }
        self->dispatch(ending);
    }(this, shownFrom, AutoRedaction::run(services, std::move(picture)));
}

void EditorViewModel::syncToolSettings(ToolType tool)
{
    if (tool == ToolType::obfuscate) {
        const auto *style = m_styleManager->activeStyle().as<ObfuscateStyleProperties>();
        // The mode first: it resets the intensity to its own default, which
        // the style's intensity then replaces within the mode's range.
        m_annotationManager->setObfuscateMode(style ? style->mode : ObfuscateMode::blurSmooth);
        m_annotationManager->setObfuscateIntensity(style ? style->intensity : defaultIntensity(ObfuscateMode::blurSmooth));
    } else if (tool == ToolType::counter) {
        m_toolAdapter->setCounterFormat(m_styleManager->counterFormat());
        m_toolAdapter->setCounterStyle(m_styleManager->counterStyle());
    }
}

void EditorViewModel::applyStyleToSelection(const AnnotationStyle &style, const EditorViewState &state)
{
    const EditorState &document = m_stateManager.state();
    const AnnotationSelectionState &selection = state.selectionState;
    if (const auto *arrow = selection.as<AnnotationSelectionState::Arrow>()) {
        if (const auto *props = style.as<ArrowStyleProperties>()) {
            m_stateManager.updateArrows(
                mapById(document.arrows, arrow->id, [&](ArrowAnnotation &a) { a.style = *props; }));
            m_toolAdapter->setArrowStyle(*props);
        }
    } else if (const auto *shape = selection.as<AnnotationSelectionState::Shape>()) {
        if (const auto *props = style.as<ShapeStyleProperties>()) {
            const auto shapes = mapById(document.shapes, shape->id, [&](ShapeAnnotation &s) { s.style = *props; });
            if (shapes != document.shapes)
                m_stateManager.updateShapes(shapes);
            m_toolAdapter->setShapeStyle(*props);
        }
    } else if (const auto *counter = selection.as<AnnotationSelectionState::Counter>()) {
        if (const auto *props = style.as<CounterStyleProperties>()) {
            const auto counters
                = mapById(document.counters, counter->id, [&](CounterAnnotation &c) { c.style = *props; });
            if (counters != document.counters)
                m_stateManager.updateCounters(counters);
            m_toolAdapter->setCounterStyle(*props);
        }
    } else if (const auto *line = selection.as<AnnotationSelectionState::Line>()) {
        if (const auto *props = style.as<ShapeStyleProperties>()) {
            const auto lines = mapById(document.lines, line->id, [&](LineAnnotation &l) { l.style = *props; });
            if (lines != document.lines)
                m_stateManager.updateLines(lines);
        }
    }
}

void EditorViewModel::deleteSelection(const EditorViewState &state)
{
    const EditorState &document = m_stateManager.state();
    bool deleted = true;
    std::visit(Overloaded {
                   [&](const AnnotationSelectionState::Arrow &s) {
                       m_stateManager.updateArrows(removeById(document.arrows, s.id));
                   },
                   [&](const AnnotationSelectionState::Shape &s) {
                       m_stateManager.updateShapes(removeById(document.shapes, s.id));
                   },
                   [&](const AnnotationSelectionState::Counter &s) {
                       m_stateManager.updateCounters(
                           PluginToolAdapter::renumberCounters(removeById(document.counters, s.id)));
                   },
                   [&](const AnnotationSelectionState::Line &s) {
                       m_stateManager.updateLines(removeById(document.lines, s.id));
                   },
                   [&](const AnnotationSelectionState::Text &s) {
                       m_stateManager.updateTexts(removeById(document.texts, s.id));
                   },
                   [&](const AnnotationSelectionState::Effect &s) {
                       // The region selected, which the effect tools let go.
                       m_annotationManager->setInteractionMode(InteractionMode::idle());
                       const auto effects = removeById(document.effects, s.id);
                       deleted = effects != document.effects;
                       if (deleted)
                           m_stateManager.updateEffects(effects);
                   },
                   [&](const AnnotationSelectionState::None &) { deleted = false; },
               },
        state.selectionState.value);
    if (!deleted)
        return;
    m_styleManager->setSelectionContext(SelectionContext::none());
    m_styleManager->applyDefaultStyleForActiveTool();
}

void EditorViewModel::cancelTextEdit(const QUuid &id, const EditorViewState &before)
{
    const auto *text = before.selectionState.as<AnnotationSelectionState::Text>();
    const auto *editing = text ? text->mode.as<TextInteractionMode::Editing>() : nullptr;
    // Only the text being edited goes back; a cancel that names another text
    // must not overwrite or remove it.
    if (!editing || text->id != id)
        return;
    // The whole edit goes back: what was typed, and the box's size and style
    // changed while typing.
    if (m_textEditSession == id) {
        m_textEditSession.reset();
        if (const auto gesture = std::exchange(m_textEditGesture, std::nullopt))
            m_stateManager.cancelInteractiveDrag(*gesture);
    }
    const QList<TextAnnotation> &texts = m_stateManager.state().texts;
    if (editing->originalText.isEmpty())
        m_stateManager.updateTexts(removeById(texts, id));
    else
        m_stateManager.updateTexts(mapById(texts, id, [&](TextAnnotation &t) { t.text = editing->originalText; }));
}

void EditorViewModel::mergeDetectedEffects(const QList<EffectAnnotation> &detected, const QList<Rect> &lines)
{
    const QList<EffectAnnotation> existing = m_stateManager.state().effects;
    QList<EffectAnnotation> added;
    for (qsizetype i = 0; i < detected.size(); ++i) {
        const EffectAnnotation &effect = detected[i];
        // A line is left out only when an effect that hides data holds all
        // of it: one half covered still shows the other half, and a smooth
        // blur or a highlight hides nothing. Detections are not compared
        // with each other. What counts is the line, not how far its effect
        // happened to reach beyond it.
        const Rect line = i < lines.size() ? lines[i] : effect.rect;
        const double own = area(line);
        const bool covered = own > 0 && std::any_of(existing.cbegin(), existing.cend(), [&](const auto &x) {
            if (x.effectType != EffectType::obfuscate || x.style.mode == ObfuscateMode::blurSmooth)
                return false;
            const auto common = intersection(line, x.rect);
            return common && area(*common) >= own * (1 - 1e-9);
        });
        if (!covered)
            added.append(effect);
    }
    if (!added.isEmpty())
        m_stateManager.updateEffects(existing + added);
}

double EditorViewModel::fitScale(Size available) const
{
    const Size out = m_stateManager.state().canvas.outputSize();
    const EditorViewState *view = viewState();
    return EditorZoomRules::fitScale(
        available.width, available.height, out.width, out.height, view ? view->devicePixelRatio : 1.0);
}

double EditorViewModel::maximumZoom() const
{
    const EditorViewState *view = viewState();
    return view ? ActionReducer::maximumZoom(*view, {m_stateManager}) : EditorZoomRules::maximum;
}

void EditorViewModel::updatePreview(Size available)
{
    // At the scale the canvas shows, so that a resize while zoomed renders
    // once rather than at the fit and then at the zoom.
    const double ratio = viewState() ? viewState()->devicePixelRatio : 1.0;
    PreviewRenderer &renderer = m_stateManager.renderer();
    renderer.setDevicePixelRatio(ratio);
    renderer.render(m_stateManager.state(),
        EditorZoomRules::previewScale(fitScale(available) * zoomLevel(), ratio), m_annotationManager->previewEffect());
}

bool EditorViewModel::handleKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        dispatch(EditorActions::DeleteSelected {});
        return true;
    case Qt::Key_Escape:
        return cancelGesture();
    default:
        return false;
    }
}

// Queries

bool EditorViewModel::hasSelection() const
{
    const EditorViewState *view = viewState();
    return view && !view->selectionState.isNone();
}

std::optional<ArrowAnnotation> EditorViewModel::previewArrow() const
{
    const EditorViewState *view = viewState();
    const auto *arrow = view ? view->toolState.as<ArrowToolState>() : nullptr;
    return arrow ? arrow->previewArrow : std::nullopt;
}

std::optional<ShapeAnnotation> EditorViewModel::previewShape() const
{
    const EditorViewState *view = viewState();
    const auto *shape = view ? view->toolState.as<ShapeToolState>() : nullptr;
    return shape ? shape->previewShape : std::nullopt;
}

std::optional<LineAnnotation> EditorViewModel::previewLine() const
{
    const EditorViewState *view = viewState();
    const auto *line = view ? view->toolState.as<LineToolState>() : nullptr;
    return line ? line->previewLine : std::nullopt;
}

namespace {

template<typename Case> std::optional<QUuid> selectedIdOf(const EditorViewState *view)
{
    const auto *selected = view ? view->selectionState.as<Case>() : nullptr;
    return selected ? std::optional<QUuid>(selected->id) : std::nullopt;
}

} // namespace

std::optional<QUuid> EditorViewModel::selectedArrowId() const
{
    return selectedIdOf<AnnotationSelectionState::Arrow>(viewState());
}

std::optional<QUuid> EditorViewModel::selectedShapeId() const
{
    return selectedIdOf<AnnotationSelectionState::Shape>(viewState());
}

std::optional<QUuid> EditorViewModel::selectedCounterId() const
{
    return selectedIdOf<AnnotationSelectionState::Counter>(viewState());
}

std::optional<QUuid> EditorViewModel::selectedLineId() const
{
    return selectedIdOf<AnnotationSelectionState::Line>(viewState());
}

std::optional<QUuid> EditorViewModel::selectedTextId() const
{
    return selectedIdOf<AnnotationSelectionState::Text>(viewState());
}

std::optional<QUuid> EditorViewModel::editingTextId() const
{
    const EditorViewState *view = viewState();
    const auto *text = view ? view->selectionState.as<AnnotationSelectionState::Text>() : nullptr;
    if (text
        && (text->mode.is<TextInteractionMode::Editing>() || text->mode.is<TextInteractionMode::Resizing>()))
        return text->id;
    return std::nullopt;
}

std::optional<TextAnnotation> EditorViewModel::editingText() const
{
    const auto id = editingTextId();
    const TextAnnotation *text = id ? findById(m_stateManager.state().texts, *id) : nullptr;
    return text ? std::optional<TextAnnotation>(*text) : std::nullopt;
}

std::optional<QUuid> EditorViewModel::hoveredTextId() const
{
    const EditorViewState *view = viewState();
    return view ? view->hoveredTextId : std::nullopt;
}

std::optional<Rect> EditorViewModel::movingTextOriginalBounds() const
{
    const EditorViewState *view = viewState();
    const auto *text = view ? view->selectionState.as<AnnotationSelectionState::Text>() : nullptr;
    const auto *moving = text ? text->mode.as<TextInteractionMode::Moving>() : nullptr;
    return moving ? std::optional<Rect>(moving->originalState.boundingRect()) : std::nullopt;
}

Cursor EditorViewModel::currentCursor() const
{
    const EditorViewState *view = viewState();
    return view ? view->currentCursor : Cursor::arrow;
}

std::optional<HandlePosition> EditorViewModel::hoverHandle() const
{
    const EditorViewState *view = viewState();
    return view ? view->hoverHandle : std::nullopt;
}

std::optional<ArrowHandlePosition> EditorViewModel::hoverArrowHandle() const
{
    const EditorViewState *view = viewState();
    return view ? view->hoverArrowHandle : std::nullopt;
}

std::optional<int> EditorViewModel::hoverCounterHandle() const
{
    const EditorViewState *view = viewState();
    return view ? view->hoverCounterHandle : std::nullopt;
}

std::vector<SnapGuide> EditorViewModel::snapGuides() const
{
    const EditorViewState *view = viewState();
    return view ? view->snapGuides : std::vector<SnapGuide> {};
}

bool EditorViewModel::showSidePanel() const
{
    const EditorViewState *view = viewState();
    return view ? view->showSidePanel : true;
}

double EditorViewModel::zoomLevel() const
{
    const EditorViewState *view = viewState();
    return view ? view->zoomLevel : 1.0;
}

// Pointer press

void EditorViewModel::handleMouseDown(Point point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    const EditorViewState *current = viewState();
    if (!current)
        return;
    InputScope scope(*this);
    // A gesture whose release never came ends here.
    endPointerGesture();
    m_pointerDown = true;
    m_pressCancelled = false;
    EditorViewState view = *current;

    // The resize handles of the text being edited.
    if (m_texts.pressEditingHandle(point, view))
        return;

    // Anything else ends an in-place edit's step before a gesture of its own
    // begins.
    closeTextEditSession();

    // A double click on the selected arrow's midpoint resets its curve as a
    // step of its own and ends the press there.
    if (m_arrows.straighten(point, clickCount, view))
        return;

    const bool taken = std::any_of(m_kinds.begin(), m_kinds.end(),
        [&](AnnotationInteraction *kind) { return kind->press(point, clickCount, view); });
    if (taken || pressEffect(point, modifiers, view)) {
        storeViewState(view);
        return;
    }

    // A press on nothing lets go of a selected region too, whatever the tool.
    if (view.selectionState.is<AnnotationSelectionState::Effect>())
        view.selectionState = AnnotationSelectionState::none();
    releaseEffectSelection();
    m_styleManager->setSelectionContext(SelectionContext::none());
    m_styleManager->applyDefaultStyleForActiveTool();
    // A press beside the picture (on its frame) makes it from the nearest
    // point of the picture.
    createAnnotation(onPicture(point), modifiers, view);
    storeViewState(view);
}

Point EditorViewModel::onPicture(Point point) const
{
    const QSize shown = CanvasLayout::of(m_stateManager.state()).imageRect.size();
    const auto clamp = [](double value, double upper) {
        value = std::min(value, upper);
        return value >= 0 ? value : 0.0; // a NaN fails the test too
    };
    return {clamp(point.x, shown.width()), clamp(point.y, shown.height())};
}

void EditorViewModel::releaseEffectSelection()
{
    m_annotationManager->setSelectedEffectId(std::nullopt);
    m_annotationManager->setInteractionMode(InteractionMode::idle());
}

bool EditorViewModel::pressEffect(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view)
{
    const QList<EffectAnnotation> &effects = m_stateManager.state().effects;
    const HitTestResult hit = m_annotationManager->hitTest(point, effects, effectTolerance);
    if (const auto *body = hit.as<HitTestResult::Body>()) {
        const EffectAnnotation *effect = findById(effects, body->effectId);
        if (!effect)
            return false;
        m_annotationManager->setSelectedEffectId(effect->id);
        m_styleManager->select(*effect);
        view.selectionState = AnnotationSelectionState::effect(effect->id);
    } else if (!hit.is<HitTestResult::Handle>()) {
        return false;
    }
    effectPointerPressed(point, modifiers);
    return true;
}

// Pointer drag and release

void EditorViewModel::handleMouseDrag(Point pointer, Qt::KeyboardModifiers modifiers)
{
    const EditorViewState *current = viewState();
    if (!current || m_pressCancelled)
        return;
    // What is dragged stays on the picture.
    const Point point = onPicture(pointer);
    InputScope scope(*this);
    EditorViewState view = *current;
    if (dragSelection(point, modifiers, view))
        return;
    updateCreationPreview(point, modifiers, view);
    storeViewState(view);
}

bool EditorViewModel::dragSelection(Point p, Qt::KeyboardModifiers modifiers, EditorViewState &view)
{
    return std::any_of(
        m_kinds.begin(), m_kinds.end(), [&](AnnotationInteraction *kind) { return kind->drag(p, modifiers, view); });
}

void EditorViewModel::handleMouseUp()
{
    const EditorViewState *current = viewState();
    m_pointerDown = false;
    if (!current || std::exchange(m_pressCancelled, false))
        return;
    InputScope scope(*this);
    EditorViewState view = *current;
    if (!releaseSelection(view))
        commitCreation(view);
    // Whatever the press opened ends with the release, whatever the tool.
    endPointerGesture();
    storeViewState(view);
}

bool EditorViewModel::releaseSelection(EditorViewState &view)
{
    return std::any_of(m_kinds.begin(), m_kinds.end(), [&](AnnotationInteraction *kind) { return kind->release(view); });
}

void EditorViewModel::beginPointerGesture()
{
    if (!m_pointerGesture)
        m_pointerGesture = m_stateManager.beginInteractiveDrag();
}

void EditorViewModel::endPointerGesture()
{
    if (const auto gesture = std::exchange(m_pointerGesture, std::nullopt))
        m_stateManager.endInteractiveDrag(*gesture);
}

bool EditorViewModel::cancelGesture()
{
    const EditorViewState *current = viewState();
    if (!current || !m_pointerDown)
        return false;
    // Escape again with the button still held changes nothing more, and
    // still does not reach the window.
    if (m_pressCancelled)
        return true;
    InputScope scope(*this);
    EditorViewState view = *current;
    // What is being drawn goes; what was moved or reshaped goes back with
    // the document below.
    m_annotationManager->cancelInteraction(m_stateManager.state().effects);
    m_toolAdapter->cancelDrawing();
    const AnnotationSelectionState selection = view.selectionState;
    view = ActionReducer::endInteraction(view);
    if (auto *line = std::get_if<LineToolState>(&view.toolState.value)) {
        line->previewLine.reset();
        line->dragStartPoint.reset();
    }
    // A text being moved is selected again; one being typed stays open.
    if (const auto *text = selection.as<AnnotationSelectionState::Text>())
        view.selectionState = text->mode.is<TextInteractionMode::Moving>()
            ? AnnotationSelectionState::text(text->id, TextInteractionMode::selected())
            : selection;
    view.snapGuides.clear();
    if (const auto gesture = std::exchange(m_pointerGesture, std::nullopt))
        m_stateManager.cancelInteractiveDrag(*gesture);
    m_pressCancelled = true;
    storeViewState(view);
    return true;
}

// The text edit as one step

void EditorViewModel::openTextEditSession(const QUuid &id)
{
    if (m_textEditSession == id)
        return;
    closeTextEditSession();
    m_textEditGesture = m_stateManager.beginInteractiveDrag();
    m_textEditSession = id;
}

void EditorViewModel::closeTextEditSession()
{
    if (!m_textEditSession)
        return;
    m_textEditSession.reset();
    if (const auto gesture = std::exchange(m_textEditGesture, std::nullopt))
        m_stateManager.endInteractiveDrag(*gesture);
}

void EditorViewModel::settleTextEditSession()
{
    const std::optional<QUuid> editing = editingTextId();
    if (editing == m_textEditSession)
        return;
    closeTextEditSession();
    if (editing)
        openTextEditSession(*editing);
}

// Hover

ShapeHoverResult EditorViewModel::handleMouseMovedOverShapes(Point point) const
{
    const EditorViewState *view = viewState();
    if (!view)
        return ShapeHoverResult::none();
    const EditorState &document = m_stateManager.state();
    std::optional<QUuid> selectedShape;
    if (const auto *selected = view->selectionState.as<AnnotationSelectionState::Shape>()) {
        if (const ShapeAnnotation *shape = findById(document.shapes, selected->id)) {
            selectedShape = shape->id;
            if (const auto handle = m_shapeHitTester.hitTestShapeHandle(point, shape->rect, m_shapeHitTester.handleSize))
                return ShapeHoverResult::handle(*handle);
            if (m_shapeHitTester.hitTestShapeBody(*shape, point, shapeBodyTolerance))
                return ShapeHoverResult::movable();
        }
    }
    const HitTestResult hit = m_annotationManager->hitTest(point, document.effects, effectTolerance);
    if (const auto *handle = hit.as<HitTestResult::Handle>())
        return ShapeHoverResult::handle(handle->position);
    if (const auto *body = hit.as<HitTestResult::Body>())
        return body->effectId == m_annotationManager->selectedEffectId() ? ShapeHoverResult::movable()
                                                                         : ShapeHoverResult::selectable();
    for (auto shape = document.shapes.crbegin(); shape != document.shapes.crend(); ++shape) {
        if (shape->id != selectedShape && m_shapeHitTester.hitTestShapeBody(*shape, point, shapeBodyTolerance))
            return ShapeHoverResult::selectable();
    }
    return ShapeHoverResult::none();
}

void EditorViewModel::handleMouseMoved(Point point)
{
    const EditorViewState *current = viewState();
    if (!current)
        return;
    EditorViewState view = *current;
    const EditorState &document = m_stateManager.state();
    // Each kind is tried in turn; the first hit sets its fields and ends the
    // move. Passing a kind clears only that kind's hover.
    const auto hovered = [&]() {
        if (m_texts.hoverEditingHandle(point, view))
            return;
        for (const AnnotationInteraction *kind : m_kinds) {
            if (kind->hover(point, view))
                return;
        }
        const HitTestResult hit = m_annotationManager->hitTest(point, document.effects, effectTolerance);
        if (const auto *handle = hit.as<HitTestResult::Handle>()) {
            view.hoverHandle = handle->position;
            view.currentCursor = cursor(handle->position);
        } else {
            view.hoverHandle.reset();
            view.currentCursor = hit.is<HitTestResult::Body>() ? Cursor::openHand : Cursor::arrow;
        }
    };
    hovered();
    storeViewState(view);
}

} // namespace framelark
