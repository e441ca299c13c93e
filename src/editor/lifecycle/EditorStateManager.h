#pragma once

#include "core/Color.h"
#include "editor/lifecycle/ExportRenderer.h"
#include "editor/model/AnnotationKinds.h"
#include "editor/model/AspectRatio.h"
#include "editor/model/BackgroundStyle.h"
#include "editor/model/EditorState.h"
#include "editor/model/ImageAlignment.h"
#include "editor/rendering/PreviewRenderer.h"
#include "platform/SystemRandomness.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace framelark {

class ClipboardExporter;
class ExportSettings;
class ExportSettingsProtocol;
class Randomness;
struct DocumentResources;

// The owner of one open document. Every change goes through it: whole
// replacement with update(), the per-kind list replacements of the canvas
// tools and the setters of the side panel. It keeps up to 50 earlier
// documents to undo to (snapshots share the screenshot and unchanged lists)
// and the undone ones to redo. A pointer gesture, a slider drag, a dialog or
// a text edit is bracketed by beginInteractiveDrag() and endInteractiveDrag()
// and becomes one undo step. Undo and redo never change the document's
// phase, and wait while a gesture or work on the document runs. The live
// preview follows every change before observers hear of it. Signals fire
// only on a real change. Main thread only.
//
// It also sends the document out: to the clipboard, to the save folder and to
// a file the user picks, each rendered on its own export renderer's worker.
// The store must outlive the operations it runs.
class EditorStateManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxHistorySize = 50;

    // A document to open, with the screenshot of its first preview when that
    // was made ahead: its store then takes that screenshot rather than
    // making it again. See prepare().
    struct Prepared {
        // A document whose store makes its first preview itself.
        Prepared(EditorState state)
            : state(std::move(state))
        { }
        Prepared(EditorState state, PreviewRenderer::Screenshot screenshot)
            : state(std::move(state))
            , screenshot(std::move(screenshot))
        { }
        EditorState state;
        std::optional<PreviewRenderer::Screenshot> screenshot;
    };

    // Exports with the initial settings (the Desktop folder, PNG), which it
    // neither reads from nor stores in the user's settings file; copies to
    // no clipboard (a copy fails), for a document that is only looked at.
    // It has document resources of its own.
    explicit EditorStateManager(Prepared document, QObject *parent = nullptr);
    // Exports with `settings` (the save folder, format, file names and JPEG
    // quality, read when an export starts) through `clipboard`.
    EditorStateManager(Prepared document, const ExportSettingsProtocol &settings, ClipboardExporter &clipboard,
        QObject *parent = nullptr);
    // As above, with the keys of the redactions' noise (the view's, drawn
    // once for the document, and each exported picture's) from `randomness`
    // in place of the system's.
    EditorStateManager(Prepared document, const ExportSettingsProtocol &settings, ClipboardExporter &clipboard,
        Randomness &randomness, QObject *parent = nullptr);
    // As above, sharing `resources` (which must outlive the store) with the
    // program's other documents, and what its file writers share (the count
    // of its renders and writes, which the program's end waits for, and the
    // save dialogs).
    EditorStateManager(Prepared document, const ExportSettingsProtocol &settings, ClipboardExporter &clipboard,
        Randomness &randomness, DocumentResources &resources, FileExporter::Shared writers, QObject *parent = nullptr);
    ~EditorStateManager() override;

    // What opening a document costs in proportion to its picture, done
    // ahead on any thread: the inset band's automatic colour is found and
    // the first preview's screenshot made. A store made from what it gives
    // does neither again.
    static Prepared prepare(EditorState state);

    const EditorState &state() const { return m_state; }
    // Replaces the document without undo bookkeeping and without looking at
    // its phase.
    void setState(const EditorState &state);

    // The undoable replacement of the document. Refused (and logged) unless
    // the document is being edited; a document equal to the current one
    // changes nothing and adds no undo step.
    void update(const EditorState &next);

    // Both do nothing while the text with `editingTextId` is being edited in
    // place (its own editor undoes typing then). While a gesture or work on
    // the document runs they wait, and run in the order asked once all of it
    // is over. The document keeps the phase it is in.
    void undo(const std::optional<QUuid> &editingTextId = std::nullopt);
    void redo(const std::optional<QUuid> &editingTextId = std::nullopt);
    // Undo and redo asked for and not yet run.
    qsizetype waitingHistorySteps() const { return m_waitingHistory.size(); }

    const QList<EditorState> &undoStack() const { return m_undoStack; }
    const QList<EditorState> &redoStack() const { return m_redoStack; }
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }
    // The format save() writes, the one the settings hold now.
    ImageFormat saveFormat() const;
    // Whether the document differs from the one opened, as far as the store
    // can tell: there is something to undo, or the oldest steps were dropped.
    bool isChangedSinceOpening() const { return !m_undoStack.isEmpty() || m_droppedHistory; }
    // Unchanged since opening, and rendered it would be the very picture it
    // was opened on, pixel for pixel: there is nothing to render.
    bool rendersAsOpened() const;
    // Whether closing would lose work: the document changed since it was
    // opened and is not what the last save or save as wrote.
    bool hasUnsavedChanges() const;

    // A gesture: updates while one runs are one undo step, recorded when the
    // last running gesture ends, and none when the document ends as it
    // began. Each gesture is ended only through the handle its beginning
    // gave, so nobody ends another's; gestures that overlap (a dialog opened
    // while a text is typed) are one step together. Ending a gesture that
    // ended already does nothing.
    using Gesture = quint64;
    Gesture beginInteractiveDrag();
    void endInteractiveDrag(Gesture gesture);
    // Puts the document back as it was when `gesture` began, in the phase it
    // is in now, and ends the gesture: what it did leaves no step.
    void cancelInteractiveDrag(Gesture gesture);
    bool isInteractiveDrag() const { return !m_gestures.isEmpty(); }
    // The document as the first running gesture found it.
    std::optional<EditorState> interactiveDragBaseState() const;

    // Marks work that reads the document as it is (a save, a copy, a
    // render) while it lives: undo and redo wait for it.
    class Busy
    {
    public:
        explicit Busy(EditorStateManager &store);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        EditorStateManager &m_store;
    };
    bool isBusy() const { return m_busy > 0; }

    // Replaces the list of one kind of annotation, as update() does.
    template<typename Annotation> void updateList(const QList<Annotation> &list)
    {
        const auto &kind = annotationKindOf<Annotation>();
        // Traced whether or not the document then takes it.
        traceListChange(kind.name, kind.in(m_state).size(), list.size());
        EditorState next = m_state;
        kind.in(next) = list;
        update(next);
    }
    void updateEffects(const QList<EffectAnnotation> &effects);
    void updateArrows(const QList<ArrowAnnotation> &arrows);
    void updateShapes(const QList<ShapeAnnotation> &shapes);
    void updateLines(const QList<LineAnnotation> &lines);
    void updateCounters(const QList<CounterAnnotation> &counters);
    void updateTexts(const QList<TextAnnotation> &texts);

    // Padding 0...300.
    void setPadding(double value);
    // A background other than none on a canvas without padding also sets the
    // padding to 50, in the same step, so that the background shows.
    void setBackground(const BackgroundStyle &background);
    // Blur 0...50; a blur above 0 switches the shadow on (with an opacity
    // that shows when it had none), 0 off.
    void setShadowBlur(double value);
    void setImageBorderColor(const Color &color);
    void setAlignment(ImageAlignment alignment);
    void setAspectRatio(AspectRatio ratio);
    // On: crops the screenshot to its content when the margins are uneven
    // (never while there are effects, nor when the content fills or is
    // centred already). Off: shows the whole screenshot again. Annotations
    // move with the content, so each stays on what it marks.
    void setAutoBalance(bool on);

    // The live preview of the document, kept up to date with every change at
    // the scale it was last rendered at (at first one that fits the canvas
    // into 800 points).
    PreviewRenderer &renderer() { return m_renderer; }
    const PreviewRenderer &renderer() const { return m_renderer; }

    ExportRenderer &exporter() { return m_exporter; }

    // What the document shares with the program's others: the wallpapers'
    // pictures, the analysers' findings and the developer trace.
    DocumentResources &resources() const { return m_resources; }

    // Puts the rendered document on the clipboard, replacing what it held.
    // Neither looks at nor changes the phase, so it also works while a save
    // runs. Throws as ExportRenderer::copyToClipboard does.
    QCoro::Task<void> copyToClipboard();
    // As copyToClipboard(), unless nothing changed since the document was
    // opened and it renders as the very picture it was opened on: the
    // clipboard then keeps what it held. Gives whether it copied.
    QCoro::Task<bool> copyToClipboardUnlessAsOpened();
    // Writes the rendered document into the save folder, in the default
    // format, under a generated name; a file of that name is kept and the new
    // one gets "_1", "_2", ... before its extension. Gives the file written.
    // The document is exporting meanwhile (changes are refused) and editing
    // again afterwards, whether the write succeeded or not. Throws what the
    // export throws, and ExportError::invalidPath for a save folder that is
    // not an absolute local folder.
    QCoro::Task<QUrl> save();
    // Asks where to write the document (starting in the save folder with a
    // generated name in the default format; a name typed with the other
    // format's extension is written in that format) and writes it there. The
    // dialog blocks `dialogParent`'s window and stays above it. None when
    // the user cancels. The document is exporting from before the dialog
    // shows until the write ends or the dialog is cancelled. Throws what the
    // export throws.
    QCoro::Task<std::optional<QUrl>> saveAs(QWidget *dialogParent = nullptr);

signals:
    void stateChanged(const framelark::EditorState &state);
    void undoStackChanged();
    void redoStackChanged();
    void interactiveDragChanged(bool dragging);
    void unsavedChangesChanged(bool hasUnsavedChanges);
    void busyChanged(bool busy);

private:
    // What the public constructors make of what they are given; each part
    // not given is the store's own.
    EditorStateManager(Prepared document, const ExportSettingsProtocol *settings, ClipboardExporter *clipboard,
        Randomness *randomness, DocumentResources *resources, FileExporter::Shared writers, QObject *parent);
    // Renders the first preview, taking `screenshot` when it is the one the
    // preview shows.
    void initialize(std::optional<PreviewRenderer::Screenshot> screenshot);
    void traceListChange(const char *kind, qsizetype oldCount, qsizetype newCount);
    // Stores the document; tells observers when it differs.
    void assign(const EditorState &state);
    void pushUndo(const EditorState &snapshot);
    void clearRedo();
    void reportUnsavedChange(bool hadUnsavedChanges);
    // `written` (as it was when its export began) is now in a file.
    void rememberSaved(const EditorState &written);
    void detectInitialInset();
    void renderPreview();
    enum class HistoryStep { undo, redo };
    void moveThroughHistory(HistoryStep step, const std::optional<QUuid> &editingTextId);
    void undoNow();
    void redoNow();
    // Runs the undo and redo that waited, once nothing runs any more.
    void runWaitingHistorySoon();
    void runWaitingHistory();
    bool mustWait() const { return isInteractiveDrag() || isBusy(); }
    // The undoable step to `next` with the crop of `next`, the annotations
    // moved by the shift of the shown part of the screenshot.
    void updateKeepingAnnotationsOnContent(EditorState next);
    // Holds the document exporting from its making until it goes, however a
    // save ends (a coroutine's locals go when it returns, throws or is
    // dropped).
    class ExportPhase
    {
    public:
        explicit ExportPhase(EditorStateManager &store);
        ~ExportPhase();
        ExportPhase(const ExportPhase &) = delete;
        ExportPhase &operator=(const ExportPhase &) = delete;

    private:
        EditorStateManager &m_store;
        Busy m_busy;
    };

    EditorState m_state;
    SystemRandomness m_systemRandomness;
    Randomness &m_randomness;
    std::unique_ptr<DocumentResources> m_ownResources;
    DocumentResources &m_resources;
    PreviewRenderer m_renderer;
    // The initial settings, held in memory by a store made without any.
    std::unique_ptr<ExportSettings> m_ownSettings;
    const ExportSettingsProtocol &m_settings;
    ExportRenderer m_exporter;
    // None: a copy fails.
    ClipboardExporter *m_clipboard = nullptr;
    QList<EditorState> m_undoStack;
    QList<EditorState> m_redoStack;
    struct RunningGesture {
        Gesture id;
        EditorState base;
    };
    QList<RunningGesture> m_gestures;
    Gesture m_lastGesture = 0;
    // The running gesture `gesture`, or the end of m_gestures.
    QList<RunningGesture>::const_iterator findGesture(Gesture gesture) const;
    int m_busy = 0;
    QList<HistoryStep> m_waitingHistory;
    bool m_historyRunScheduled = false;
    bool m_droppedHistory = false;
    // The document the last successful save or save as wrote, if any.
    std::optional<EditorState> m_savedDocument;
};

} // namespace framelark
