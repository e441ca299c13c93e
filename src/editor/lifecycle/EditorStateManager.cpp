#include "editor/lifecycle/EditorStateManager.h"

#include "core/Clamping.h"
#include "editor/lifecycle/DocumentResources.h"
#include "editor/lifecycle/HistogramColorAnalyzer.h"
#include "editor/lifecycle/LifecycleLogging.h"
#include "editor/rendering/DocumentRenderer.h"
#include "platform/PlatformError.h"
#include "settings/ExportError.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"

#include <algorithm>

namespace framelark {

namespace {

// Where the part of the screenshot that is shown begins: the crop's corner
// while auto-balance crops, else the screenshot's own. Annotations are
// measured from there.
Point shownOrigin(const CanvasState &canvas)
{
    const Rect &crop = canvas.autoBalanceCropRect;
    if (canvas.autoBalance && crop.width > 0 && crop.height > 0)
        return crop.origin();
    return {};
}

// `document` in the phase `now` is in: going back and forth through the
// history, or cancelling a gesture, never starts or ends a save.
EditorState inPhaseOf(EditorState document, const EditorState &now)
{
    document.lifecycle = now.lifecycle;
    return document;
}

// The noise the view of one document draws its redactions with: a key of
// its own from `randomness`, none (the redactions show black) when it gives
// none.
std::optional<RedactionNoise> viewNoise(Randomness &randomness)
{
    RedactionNoise::Key key;
    try {
        randomness.fill(key.data(), sizeof key);
    } catch (const PlatformError &error) {
        qCCritical(lcEditorState, "No random numbers for the redactions on the screen: %s",
            qUtf8Printable(error.description()));
        return std::nullopt;
    }
    return RedactionNoise(key);
}

// Where the inset band's automatic colour is looked for around at first:
// the picture less a tenth of its shorter side all round.
Rect initialContentRect(const QImage &image)
{
    const double w = image.width();
    const double h = image.height();
    const double inset = std::min(w, h) * 0.1;
    return {inset, inset, w - 2 * inset, h - 2 * inset};
}

// The first preview's scale: small enough to be quick whatever the
// screenshot, until the editor shows the canvas at the size it has room for.
double initialScale(const EditorState &state)
{
    const Size output = state.canvas.outputSize();
    const double longest = std::max(output.width, output.height);
    return longest > 0 ? std::min(800 / longest, 1.0) : 1.0;
}

} // namespace

EditorStateManager::EditorStateManager(Prepared document, QObject *parent)
    : EditorStateManager(std::move(document), nullptr, nullptr, nullptr, nullptr, {}, parent)
{ }

EditorStateManager::EditorStateManager(
    Prepared document, const ExportSettingsProtocol &settings, ClipboardExporter &clipboard, QObject *parent)
    : EditorStateManager(std::move(document), &settings, &clipboard, nullptr, nullptr, {}, parent)
{ }

EditorStateManager::EditorStateManager(Prepared document, const ExportSettingsProtocol &settings,
    ClipboardExporter &clipboard, Randomness &randomness, QObject *parent)
    : EditorStateManager(std::move(document), &settings, &clipboard, &randomness, nullptr, {}, parent)
{ }

EditorStateManager::EditorStateManager(Prepared document, const ExportSettingsProtocol &settings,
    ClipboardExporter &clipboard, Randomness &randomness, DocumentResources &resources, FileExporter::Shared writers,
    QObject *parent)
    : EditorStateManager(std::move(document), &settings, &clipboard, &randomness, &resources, writers, parent)
{ }

EditorStateManager::EditorStateManager(Prepared document, const ExportSettingsProtocol *settings,
    ClipboardExporter *clipboard, Randomness *randomness, DocumentResources *resources, FileExporter::Shared writers,
    QObject *parent)
    : QObject(parent)
    , m_state(std::move(document.state))
    , m_randomness(randomness ? *randomness : m_systemRandomness)
    , m_ownResources(resources ? nullptr : std::make_unique<DocumentResources>())
    , m_resources(resources ? *resources : *m_ownResources)
    , m_renderer(viewNoise(m_randomness), m_resources.wallpapers, m_resources.trace)
    , m_ownSettings(settings ? nullptr : std::make_unique<ExportSettings>(nullptr))
    , m_settings(settings ? *settings : *m_ownSettings)
    , m_exporter(m_settings, m_randomness, m_resources.wallpapers, writers)
    , m_clipboard(clipboard)
{
    initialize(std::move(document.screenshot));
}

EditorStateManager::Prepared EditorStateManager::prepare(EditorState state)
{
    if (!state.canvas.inset.colorContext) {
        const QImage &image = state.image.image;
        state = state.withInsetColorContext(HistogramColorAnalyzer().analyze(image, initialContentRect(image)));
    }
    PreviewRenderer::Screenshot screenshot = PreviewRenderer::prepareScreenshot(state, initialScale(state));
    return {std::move(state), std::move(screenshot)};
}

void EditorStateManager::initialize(std::optional<PreviewRenderer::Screenshot> screenshot)
{
    detectInitialInset();
    std::optional<PreviewRenderer::Lending> lent;
    if (screenshot)
        lent.emplace(m_renderer, std::move(*screenshot));
    m_renderer.render(m_state, initialScale(m_state));
    qCDebug(lcEditorState, "EditorStateManager initialized - image: %ldx%ld", long(m_state.canvas.imageSize.width),
        long(m_state.canvas.imageSize.height));
}

EditorStateManager::~EditorStateManager() = default;

void EditorStateManager::setState(const EditorState &state)
{
    assign(state);
}

void EditorStateManager::assign(const EditorState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    renderPreview();
    emit stateChanged(m_state);
}

void EditorStateManager::renderPreview()
{
    m_renderer.render(m_state, m_renderer.scaleFactor());
}

void EditorStateManager::update(const EditorState &next)
{
    if (!m_state.lifecycle.is<EditorLifecycle::Editing>()) {
        qCCritical(lcEditorState, "Cannot update state - editor is not in editing mode");
        return;
    }
    // Later callers may send whatever the user touched; only a real change
    // is a step worth undoing.
    if (next == m_state)
        return;
    const bool hadUnsavedChanges = hasUnsavedChanges();
    if (!isInteractiveDrag())
        pushUndo(m_state);
    assign(next);
    clearRedo();
    reportUnsavedChange(hadUnsavedChanges);
}

void EditorStateManager::pushUndo(const EditorState &snapshot)
{
    m_undoStack.append(snapshot);
    if (m_undoStack.size() > maxHistorySize) {
        m_undoStack.removeFirst();
        m_droppedHistory = true;
    }
    emit undoStackChanged();
}

void EditorStateManager::clearRedo()
{
    if (m_redoStack.isEmpty())
        return;
    m_redoStack.clear();
    emit redoStackChanged();
}

bool EditorStateManager::rendersAsOpened() const
{
    return !isChangedSinceOpening() && DocumentRenderer::showsTheScreenshotAlone(m_state);
}

bool EditorStateManager::hasUnsavedChanges() const
{
    if (!isChangedSinceOpening())
        return false;
    // A save is not a step: the document is compared with what it wrote,
    // so that a change undone after the save counts again.
    return !m_savedDocument || inPhaseOf(*m_savedDocument, m_state) != m_state;
}

void EditorStateManager::rememberSaved(const EditorState &written)
{
    const bool hadUnsavedChanges = hasUnsavedChanges();
    m_savedDocument = written;
    reportUnsavedChange(hadUnsavedChanges);
}

void EditorStateManager::reportUnsavedChange(bool hadUnsavedChanges)
{
    const bool now = hasUnsavedChanges();
    if (now != hadUnsavedChanges)
        emit unsavedChangesChanged(now);
}

void EditorStateManager::undo(const std::optional<QUuid> &editingTextId)
{
    moveThroughHistory(HistoryStep::undo, editingTextId);
}

void EditorStateManager::redo(const std::optional<QUuid> &editingTextId)
{
    moveThroughHistory(HistoryStep::redo, editingTextId);
}

void EditorStateManager::moveThroughHistory(HistoryStep step, const std::optional<QUuid> &editingTextId)
{
    if (editingTextId)
        return;
    if (mustWait()) {
        m_waitingHistory.append(step);
        qCDebug(lcEditorState, "%s waits for the running gesture or export", step == HistoryStep::undo ? "Undo" : "Redo");
        return;
    }
    step == HistoryStep::undo ? undoNow() : redoNow();
}

void EditorStateManager::undoNow()
{
    if (m_undoStack.isEmpty())
        return;
    const bool hadUnsavedChanges = hasUnsavedChanges();
    const EditorState previous = m_undoStack.takeLast();
    m_redoStack.append(m_state);
    emit undoStackChanged();
    emit redoStackChanged();
    assign(inPhaseOf(previous, m_state));
    reportUnsavedChange(hadUnsavedChanges);
    qCDebug(lcEditorState, "Undo - stack: %ld, redo: %ld", long(m_undoStack.size()), long(m_redoStack.size()));
}

void EditorStateManager::redoNow()
{
    if (m_redoStack.isEmpty())
        return;
    const bool hadUnsavedChanges = hasUnsavedChanges();
    const EditorState next = m_redoStack.takeLast();
    // Never beyond the limit: redo entries only come from undo, and every
    // push that could fill the undo stack empties the redo stack.
    m_undoStack.append(m_state);
    emit redoStackChanged();
    emit undoStackChanged();
    assign(inPhaseOf(next, m_state));
    reportUnsavedChange(hadUnsavedChanges);
    qCDebug(lcEditorState, "Redo - stack: %ld, redo: %ld", long(m_undoStack.size()), long(m_redoStack.size()));
}

void EditorStateManager::runWaitingHistorySoon()
{
    if (m_waitingHistory.isEmpty() || mustWait() || m_historyRunScheduled)
        return;
    // After the call that ended the wait has returned, so that a gesture's
    // owner is done with it before the history moves under it.
    m_historyRunScheduled = true;
    QMetaObject::invokeMethod(this, &EditorStateManager::runWaitingHistory, Qt::QueuedConnection);
}

void EditorStateManager::runWaitingHistory()
{
    m_historyRunScheduled = false;
    while (!m_waitingHistory.isEmpty() && !mustWait())
        m_waitingHistory.takeFirst() == HistoryStep::undo ? undoNow() : redoNow();
}

EditorStateManager::Gesture EditorStateManager::beginInteractiveDrag()
{
    const bool first = m_gestures.isEmpty();
    m_gestures.append({++m_lastGesture, m_state});
    if (first)
        emit interactiveDragChanged(true);
    return m_lastGesture;
}

std::optional<EditorState> EditorStateManager::interactiveDragBaseState() const
{
    if (m_gestures.isEmpty())
        return std::nullopt;
    return m_gestures.first().base;
}

QList<EditorStateManager::RunningGesture>::const_iterator EditorStateManager::findGesture(Gesture gesture) const
{
    return std::find_if(
        m_gestures.cbegin(), m_gestures.cend(), [&](const RunningGesture &g) { return g.id == gesture; });
}

void EditorStateManager::endInteractiveDrag(Gesture gesture)
{
    const auto found = findGesture(gesture);
    if (found == m_gestures.cend())
        return;
    // Overlapping gestures make one step when the last of them ends.
    if (m_gestures.size() > 1) {
        m_gestures.erase(found);
        return;
    }
    // The step goes back to where the first of overlapping gestures began.
    const EditorState base = std::move(m_gestures.first().base);
    m_gestures.clear();
    const bool hadUnsavedChanges = hasUnsavedChanges();
    // A save that began meanwhile changes only the phase: no step for it.
    if (inPhaseOf(base, m_state) != m_state) {
        pushUndo(base);
        clearRedo();
    }
    reportUnsavedChange(hadUnsavedChanges);
    emit interactiveDragChanged(false);
    runWaitingHistorySoon();
}

void EditorStateManager::cancelInteractiveDrag(Gesture gesture)
{
    const auto found = findGesture(gesture);
    if (found == m_gestures.cend())
        return;
    const bool hadUnsavedChanges = hasUnsavedChanges();
    assign(inPhaseOf(found->base, m_state));
    endInteractiveDrag(gesture);
    reportUnsavedChange(hadUnsavedChanges);
}

EditorStateManager::Busy::Busy(EditorStateManager &store)
    : m_store(store)
{
    if (m_store.m_busy++ == 0)
        emit m_store.busyChanged(true);
}

EditorStateManager::Busy::~Busy()
{
    if (--m_store.m_busy > 0)
        return;
    emit m_store.busyChanged(false);
    m_store.runWaitingHistorySoon();
}

void EditorStateManager::traceListChange(const char *kind, qsizetype oldCount, qsizetype newCount)
{
    // The trace names the operation as "updateArrows(_:)" for the list "arrows".
    const QString name = QString::fromLatin1(kind);
    const QString caller = QStringLiteral("update") + name.left(1).toUpper() + name.mid(1) + QStringLiteral("(_:)");
    m_resources.trace.traceAnnotationChange(name, int(oldCount), int(newCount), {}, caller);
}

void EditorStateManager::updateEffects(const QList<EffectAnnotation> &effects)
{
    updateList(effects);
}

void EditorStateManager::updateArrows(const QList<ArrowAnnotation> &arrows)
{
    updateList(arrows);
}

void EditorStateManager::updateShapes(const QList<ShapeAnnotation> &shapes)
{
    updateList(shapes);
}

void EditorStateManager::updateLines(const QList<LineAnnotation> &lines)
{
    updateList(lines);
}

void EditorStateManager::updateCounters(const QList<CounterAnnotation> &counters)
{
    updateList(counters);
}

void EditorStateManager::updateTexts(const QList<TextAnnotation> &texts)
{
    updateList(texts);
}

void EditorStateManager::setPadding(double value)
{
    EditorState next = m_state;
    next.canvas = m_state.canvas.withPadding(clamped(value, 0, 300));
    update(next);
}

void EditorStateManager::setBackground(const BackgroundStyle &background)
{
    EditorState next = m_state;
    next.canvas = m_state.canvas.withBackground(background);
    if (m_state.canvas.padding == 0 && !background.is<BackgroundStyle::Transparent>()) {
        next.canvas.padding = 50;
        qCDebug(lcEditorState, "Auto-set padding to 50 (was 0 with background selection)");
    }
    update(next);
}

void EditorStateManager::setShadowBlur(double value)
{
    EditorState next = m_state;
    next.shadow.blur = clamped(value, 0, 50);
    next.shadow.enabled = next.shadow.blur > 0;
    if (next.shadow.enabled)
        next.shadow = next.shadow.seen();
    update(next);
}

void EditorStateManager::setImageBorderColor(const Color &color)
{
    EditorState next = m_state;
    next.image.borderColor = color;
    update(next);
}

void EditorStateManager::setAlignment(ImageAlignment alignment)
{
    EditorState next = m_state;
    next.canvas = m_state.canvas.withAlignment(alignment);
    update(next);
}

void EditorStateManager::setAspectRatio(AspectRatio ratio)
{
    EditorState next = m_state;
    next.canvas = m_state.canvas.withAspectRatio(ratio);
    update(next);
}

void EditorStateManager::setAutoBalance(bool on)
{
    EditorState next = m_state;
    if (!on) {
        next.canvas = m_state.canvas.withAutoBalance(false).withAutoBalanceCropRect({});
        updateKeepingAnnotationsOnContent(next);
        return;
    }

    // Without a crop the document keeps whatever crop it has.
    next.canvas.autoBalance = true;
    if (!m_state.list<EffectAnnotation>().isEmpty()) {
        qCDebug(lcEditorState, "Auto-balance enabled (no crop): annotations present");
        updateKeepingAnnotationsOnContent(next);
        return;
    }
    const std::optional<ContentBoundsResult> found
        = m_resources.contentBounds.detectContentBounds(m_state.image.image);
    if (!found) {
        qCDebug(lcEditorState, "Auto-balance enabled (no crop): detection failed");
        updateKeepingAnnotationsOnContent(next);
        return;
    }
    const Rect &content = found->contentRect;
    const Size &image = found->imageSize;
    const double ratio = (content.width * content.height) / (image.width * image.height);
    if (ratio > 0.9) {
        qCDebug(lcEditorState, "Auto-balance enabled (no crop): content occupies %ld%%", long(ratio * 100));
        updateKeepingAnnotationsOnContent(next);
        return;
    }
    const double margins[]
        = {content.minX(), content.minY(), image.width - content.maxX(), image.height - content.maxY()};
    if (std::all_of(std::begin(margins), std::end(margins), [](double m) { return m <= 10; })) {
        qCDebug(lcEditorState, "Auto-balance enabled (no crop): content already centered");
        updateKeepingAnnotationsOnContent(next);
        return;
    }
    next.canvas.autoBalanceCropRect = content;
    updateKeepingAnnotationsOnContent(next);
    qCDebug(lcEditorState, "Auto-balance applied: crop=%ld,%ld %ldx%ld", long(content.x), long(content.y),
        long(content.width), long(content.height));
}

void EditorStateManager::updateKeepingAnnotationsOnContent(EditorState next)
{
    const Point from = shownOrigin(m_state.canvas);
    const Point to = shownOrigin(next.canvas);
    update(next.withAnnotationsTranslated(from.x - to.x, from.y - to.y));
}

QCoro::Task<void> EditorStateManager::copyToClipboard()
{
    const Busy busy(*this);
    if (!m_clipboard)
        throw ExportError::clipboardFailed();
    auto copying = m_exporter.copyToClipboard(m_state, *m_clipboard);
    co_await std::move(copying);
}

QCoro::Task<bool> EditorStateManager::copyToClipboardUnlessAsOpened()
{
    const Busy busy(*this);
    if (!m_clipboard)
        throw ExportError::clipboardFailed();
    // The file's picture shown alone renders as itself: nothing to render or
    // compare, which for a tall capture is seconds of work and twice its
    // memory.
    if (rendersAsOpened())
        co_return false;
    const bool asOpened = !isChangedSinceOpening();
    // A null picture matches no render.
    const QImage opened = asOpened ? m_state.image.image : QImage();
    auto copying = m_exporter.copyToClipboardUnlessSame(m_state, *m_clipboard, opened);
    co_return co_await std::move(copying);
}

ImageFormat EditorStateManager::saveFormat() const
{
    return m_settings.defaultFormat();
}

QCoro::Task<QUrl> EditorStateManager::save()
{
    const ExportPhase phase(*this);
    const ImageFormat format = m_settings.defaultFormat();
    const QUrl target = FileExportService::saveFolderTarget(m_settings, format);
    // A generated name never replaces a file: an earlier save in the same
    // second, or anything else the user keeps there, stays.
    const EditorState written = m_state;
    auto exporting = m_exporter.exportFile(written, target, format, FileExporter::ExistingFile::keep);
    const QUrl url = co_await std::move(exporting);
    rememberSaved(written);
    co_return url;
}

QCoro::Task<std::optional<QUrl>> EditorStateManager::saveAs(QWidget *dialogParent)
{
    const ExportPhase phase(*this);
    const ImageFormat format = m_settings.defaultFormat();
    auto asking = m_exporter.writer().showSavePanel(
        m_settings.generateFilename(format), format, m_settings.saveFolder(), dialogParent);
    const std::optional<FileExporter::SaveTarget> target = co_await std::move(asking);
    if (!target)
        co_return std::nullopt;
    // The dialog has asked before replacing a file, and the file is written
    // in the format its name asks for.
    const EditorState written = m_state;
    auto exporting = m_exporter.exportFile(written, target->url, target->format);
    const QUrl url = co_await std::move(exporting);
    rememberSaved(written);
    co_return url;
}

EditorStateManager::ExportPhase::ExportPhase(EditorStateManager &store)
    : m_store(store)
    , m_busy(store)
{
    m_store.setState(m_store.m_state.withExportStarted());
}

EditorStateManager::ExportPhase::~ExportPhase()
{
    // Only an exporting document goes back: a phase someone else set
    // meanwhile stays.
    m_store.setState(m_store.m_state.withExportFinished());
}

void EditorStateManager::detectInitialInset()
{
    // Found already when the document was prepared.
    if (m_state.canvas.inset.colorContext)
        return;
    const QImage &image = m_state.image.image;
    const Rect contentRect = initialContentRect(image);
    qCDebug(
        lcEditorState, "🎨 [Inset] Initial detection - contentRect: %s", qUtf8Printable(shortDescription(contentRect)));
    const InsetColorContext context = m_resources.insetColors.extractInsetColorContext(image, contentRect);
    // Before the first preview and before anyone observes: no step, no signal.
    m_state = m_state.withInsetColorContext(context);
    qCDebug(lcEditorState, "🎨 [Inset] Initial context applied - color: %s, mode: automatic",
        qUtf8Printable(context.dominantColor.hexString()));
}

} // namespace framelark
