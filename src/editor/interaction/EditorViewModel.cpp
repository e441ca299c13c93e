#include "editor/interaction/EditorViewModel.h"

#include "core/Overloaded.h"
#include "editor/interaction/ActionReducer.h"
#include "editor/interaction/EditorViewModelSync.h"
#include "editor/interaction/InteractionLogging.h"
#include "editor/lifecycle/DocumentResources.h"
#include "editor/model/AnnotationLists.h"
#include "editor/model/EditorZoomRules.h"
#include "editor/rendering/CanvasLayout.h"
#include "editor/rendering/PreviewRenderer.h"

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
    bool exists = selection.isNone();
    visitSelectedKind(selection,
        [&](const auto &kind, const auto &selected) { exists = findById(kind.in(document), selected.id) != nullptr; });
    return exists;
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

class EditorViewModel::PointerTurn
{
public:
    PointerTurn(EditorViewModel &viewModel, EditorViewState &view)
        : m_viewModel(viewModel)
        , m_outer(std::exchange(viewModel.m_pointerView, &view))
    { }
    ~PointerTurn() { m_viewModel.m_pointerView = m_outer; }
    PointerTurn(const PointerTurn &) = delete;
    PointerTurn &operator=(const PointerTurn &) = delete;

private:
    EditorViewModel &m_viewModel;
    EditorViewState *m_outer;
};

EditorViewModel::EditorViewModel(EditorStateManager &stateManager, PluginRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_stateManager(stateManager)
    , m_annotationManager(std::make_unique<AnnotationManager>(registry))
    , m_styleManager(std::make_unique<AnnotationStyleManager>())
    , m_toolAdapter(std::make_unique<PluginToolAdapter>(registry))
    , m_interactions(std::make_unique<AnnotationInteractions>(
          InteractionParts {*this, m_stateManager, *m_styleManager, *m_toolAdapter, *m_annotationManager}))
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
    if (const EditorViewState *view = editingView()) {
        const auto *region = view->selectionState.as<EffectSelection>();
        const std::optional<QUuid> selected = region ? std::optional<QUuid>(region->id) : std::nullopt;
        if (m_annotationManager->selectedEffectId() != selected)
            m_annotationManager->setSelectedEffectId(selected);
    }
    if (changed)
        emit uiStateChanged(m_uiState);
}

void EditorViewModel::adoptEffectSelection()
{
    const EditorViewState *current = editingView();
    if (!current)
        return;
    EditorViewState view = *current;
    const std::optional<QUuid> region = m_annotationManager->selectedEffectId();
    if (region && findById(m_stateManager.state().list<EffectAnnotation>(), *region))
        view.selectionState = EffectSelection {*region};
    else if (view.selectionState.is<EffectSelection>())
        view.selectionState = AnnotationSelectionState::none();
    storeViewState(view);
}

void EditorViewModel::dropVanishedSelection()
{
    const EditorViewState *current = editingView();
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

const EditorViewState *EditorViewModel::editingView() const
{
    const auto *editing = m_uiState.as<EditorUiState::Editing>();
    return editing ? &editing->viewState : nullptr;
}

void EditorViewModel::storeViewState(const EditorViewState &state)
{
    setUiState(EditorUiState::editing(state));
}

void EditorViewModel::send(const EditorAction &action)
{
    // Outside a pointer handler the action takes the views' way.
    if (!m_pointerView) {
        dispatch(action);
        return;
    }
    *m_pointerView = ActionReducer::reduce(*m_pointerView, action, ReducerEnvironment {m_stateManager});
}

// Dispatch

void EditorViewModel::dispatch(const EditorAction &action)
{
    const EditorViewState *current = editingView();
    if (!current)
        return;
    InputScope scope(*this);
    const EditorViewState before = *current;
    const QString description = describe(action);
    RenderTraceLogger &trace = m_stateManager.resources().trace;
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
                       // The tool's own settings reach what draws with it.
                       if (AnnotationInteraction *kind = m_interactions->forTool(a.tool))
                           kind->toolChosen(a.tool);
                   },
                   [&](const UpdateStyle &a) {
                       for (AnnotationInteraction *kind : m_interactions->all())
                           kind->restyle(a.style, after.selectionState);
                   },
                   [&](const TextCommitEdit &a) {
                       const TextAnnotation *text = findById(m_stateManager.state().list<TextAnnotation>(), a.id);
                       // Only a blank text goes; a text keeps its spaces as typed.
                       if (text && text->text.trimmed().isEmpty())
                           m_stateManager.updateTexts(removeById(m_stateManager.state().list<TextAnnotation>(), a.id));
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
    if (!m_autoRedactServices) {
        // Nobody gave this editor a recogniser: no text can be read.
        dispatch(EditorActions::AutoRedactFailed {QStringLiteral("Text recognition is not available")});
        return;
    }
    const AutoRedaction::Services services = *m_autoRedactServices;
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

void EditorViewModel::deleteSelection(const EditorViewState &state)
{
    const auto &kinds = m_interactions->all();
    const bool deleted = std::any_of(
        kinds.begin(), kinds.end(), [&](AnnotationInteraction *kind) { return kind->remove(state.selectionState); });
    if (!deleted)
        return;
    m_styleManager->setSelectionContext(SelectionContext::none());
    m_styleManager->applyDefaultStyleForActiveTool();
}

void EditorViewModel::cancelTextEdit(const QUuid &id, const EditorViewState &before)
{
    const auto *text = before.selectionState.as<TextSelection>();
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
    const QList<TextAnnotation> &texts = m_stateManager.state().list<TextAnnotation>();
    if (editing->originalText.isEmpty())
        m_stateManager.updateTexts(removeById(texts, id));
    else
        m_stateManager.updateTexts(mapById(texts, id, [&](TextAnnotation &t) { t.text = editing->originalText; }));
}

void EditorViewModel::mergeDetectedEffects(const QList<EffectAnnotation> &detected, const QList<Rect> &lines)
{
    const QList<EffectAnnotation> existing = m_stateManager.state().list<EffectAnnotation>();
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
    const EditorViewState *view = editingView();
    return EditorZoomRules::fitScale(
        available.width, available.height, out.width, out.height, view ? view->devicePixelRatio : 1.0);
}

double EditorViewModel::previewScale(Size available, double ratio) const
{
    const Size out = m_stateManager.state().canvas.outputSize();
    return EditorZoomRules::previewScale(
        EditorZoomRules::fitScale(available.width, available.height, out.width, out.height, ratio) * zoomLevel(),
        ratio);
}

double EditorViewModel::maximumZoom() const
{
    const EditorViewState *view = editingView();
    return view ? ActionReducer::maximumZoom(*view, {m_stateManager}) : EditorZoomRules::maximum;
}

void EditorViewModel::updatePreview(Size available)
{
    // At the scale the canvas shows, so that a resize while zoomed renders
    // once rather than at the fit and then at the zoom.
    const double ratio = editingView() ? editingView()->devicePixelRatio : 1.0;
    PreviewRenderer &renderer = m_stateManager.renderer();
    renderer.setDevicePixelRatio(ratio);
    renderer.render(m_stateManager.state(), previewScale(available, ratio), m_annotationManager->previewEffect());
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

const EditorViewState &EditorViewModel::viewState() const
{
    static const EditorViewState outsideEditing;
    const EditorViewState *view = editingView();
    return view ? *view : outsideEditing;
}

bool EditorViewModel::hasSelection() const
{
    return !viewState().selectionState.isNone();
}

std::optional<QUuid> EditorViewModel::editingTextId() const
{
    const auto *text = viewState().selectionState.as<TextSelection>();
    if (text
        && (text->mode.is<TextInteractionMode::Editing>() || text->mode.is<TextInteractionMode::Resizing>()))
        return text->id;
    return std::nullopt;
}

std::optional<TextAnnotation> EditorViewModel::editingText() const
{
    const auto id = editingTextId();
    const TextAnnotation *text = id ? findById(m_stateManager.state().list<TextAnnotation>(), *id) : nullptr;
    return text ? std::optional<TextAnnotation>(*text) : std::nullopt;
}

// Pointer press

void EditorViewModel::handleMouseDown(Point point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    const EditorViewState *current = editingView();
    if (!current)
        return;
    InputScope scope(*this);
    // A gesture whose release never came ends here.
    endPointerGesture();
    m_pointerDown = true;
    m_pressCancelled = false;
    EditorViewState view = *current;
    PointerTurn turn(*this, view);

    // The resize handles of the text being edited.
    if (m_interactions->texts().pressEditingHandle(point, view)) {
        storeViewState(view);
        return;
    }

    // Anything else ends an in-place edit's step before a gesture of its own
    // begins.
    closeTextEditSession();

    // A double click on the selected arrow's midpoint resets its curve as a
    // step of its own and ends the press there.
    if (m_interactions->arrows().straighten(point, clickCount, view))
        return;

    const auto &kinds = m_interactions->all();
    if (std::any_of(kinds.begin(), kinds.end(),
            [&](AnnotationInteraction *kind) { return kind->press(point, clickCount, modifiers, view); })) {
        storeViewState(view);
        return;
    }

    // A press on nothing lets go of the selection, whatever the tool.
    send(EditorActions::SelectAnnotation {AnnotationSelectionState::none()});
    releaseEffectSelection();
    m_styleManager->setSelectionContext(SelectionContext::none());
    m_styleManager->applyDefaultStyleForActiveTool();
    // A press beside the picture (on its frame) makes it from the nearest
    // point of the picture.
    if (AnnotationInteraction *tool = activeToolKind(view))
        tool->create(onPicture(point), modifiers, view);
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

AnnotationInteraction *EditorViewModel::activeToolKind(const EditorViewState &view)
{
    return m_interactions->forTool(view.toolState.toolType());
}

// Pointer drag and release

void EditorViewModel::handleMouseDrag(Point pointer, Qt::KeyboardModifiers modifiers)
{
    const EditorViewState *current = editingView();
    if (!current || m_pressCancelled)
        return;
    // What is dragged stays on the picture.
    const Point point = onPicture(pointer);
    InputScope scope(*this);
    EditorViewState view = *current;
    PointerTurn turn(*this, view);
    const auto &kinds = m_interactions->all();
    if (std::none_of(kinds.begin(), kinds.end(),
            [&](AnnotationInteraction *kind) { return kind->drag(point, modifiers, view); })) {
        // With nothing held, the active tool shows what it is creating.
        if (AnnotationInteraction *tool = activeToolKind(view))
            tool->shape(point, modifiers, view);
    }
    storeViewState(view);
}

void EditorViewModel::handleMouseUp()
{
    const EditorViewState *current = editingView();
    m_pointerDown = false;
    if (!current || std::exchange(m_pressCancelled, false))
        return;
    InputScope scope(*this);
    EditorViewState view = *current;
    PointerTurn turn(*this, view);
    const auto &kinds = m_interactions->all();
    if (std::none_of(kinds.begin(), kinds.end(), [&](AnnotationInteraction *kind) { return kind->release(view); })) {
        if (AnnotationInteraction *tool = activeToolKind(view))
            tool->commit(view);
    }
    // Whatever the press opened ends with the release, whatever the tool.
    endPointerGesture();
    storeViewState(view);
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
    const EditorViewState *current = editingView();
    if (!current || !m_pointerDown)
        return false;
    // Escape again with the button still held changes nothing more, and
    // still does not reach the window.
    if (m_pressCancelled)
        return true;
    InputScope scope(*this);
    EditorViewState view = *current;
    PointerTurn turn(*this, view);
    // What is being drawn goes; what was moved or reshaped goes back with
    // the document below.
    m_annotationManager->cancelInteraction(m_stateManager.state().list<EffectAnnotation>());
    m_toolAdapter->cancelDrawing();
    send(EditorActions::CancelOperation {});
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
    const EditorViewState *view = editingView();
    if (!view)
        return ShapeHoverResult::none();
    const ShapeInteraction &shapes = m_interactions->shapes();
    if (const auto selected = shapes.hoverSelected(point, *view))
        return *selected;
    if (const auto region = m_interactions->effects().hoverTarget(point))
        return *region;
    if (shapes.anyUnder(point, view->selectionState.idOf<ShapeSelection>()))
        return ShapeHoverResult::selectable();
    return ShapeHoverResult::none();
}

void EditorViewModel::handleMouseMoved(Point point)
{
    const EditorViewState *current = editingView();
    if (!current)
        return;
    EditorViewState view = *current;
    PointerTurn turn(*this, view);
    EditorActions::SetHover hover {view.currentCursor, view.hover};
    // Each kind is tried in turn; the first hit sets its fields and ends the
    // move. Passing a kind clears only that kind's hover.
    if (!m_interactions->texts().hoverEditingHandle(point, view, hover)) {
        for (const AnnotationInteraction *kind : m_interactions->all()) {
            if (kind->hover(point, view, hover))
                break;
        }
    }
    send(hover);
    storeViewState(view);
}

} // namespace framelark
