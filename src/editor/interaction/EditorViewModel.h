#pragma once

#include "editor/interaction/AnnotationInteractions.h"
#include "editor/interaction/AutoRedaction.h"
#include "editor/interaction/EditorAction.h"
#include "editor/interaction/ShapeHoverResult.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/EditorUiState.h"
#include "editor/plugins/AnnotationManager.h"
#include "editor/plugins/PluginRegistry.h"
#include "editor/plugins/PluginToolAdapter.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace framelark {

class EditorViewModelSync;

// The view model of one editor window. Every view reads the editor's state
// from it and changes the editor only through it: actions through
// dispatch(), the pointer through its handlers. It shares the document's
// store with the editor coordinator, and owns the window's style palette,
// the effect tools' state, the tool adapter and the interaction of each
// annotation kind, which it asks in turn and never names. From construction
// on it is editing, with the select tool, no selection, zoom 1 and the side
// panel shown. Signals fire only on a real change. Main thread only.
class EditorViewModel : public QObject, private InteractionHost
{
    Q_OBJECT
public:
    // The tools come from `registry`; the program hands every editor its
    // one.
    EditorViewModel(EditorStateManager &stateManager, PluginRegistry &registry, QObject *parent = nullptr);
    ~EditorViewModel() override;

    // Editing with its view state while the editor is open. A change of the
    // cursor alone is stored without a signal.
    const EditorUiState &uiState() const { return m_uiState; }
    void setUiState(const EditorUiState &state);
    // True while an automatic redaction runs.
    bool isAutoRedacting() const { return m_isAutoRedacting; }
    void setAutoRedacting(bool running);
    // Automatic redaction: the screenshot as shown is read, and each line
    // with personal data gets a pixelation, all of them one undo step (see
    // AutoRedaction). Returns at once; the reading runs off the main thread
    // and its end arrives as an action. Nothing while one runs already.
    // The action autoRedactPii comes here.
    void startAutoRedact();
    // What redactions run on; none until set (a redaction then fails).
    void setAutoRedactServices(const AutoRedaction::Services &services) { m_autoRedactServices = services; }
    // What is typed into the in-place text editor.
    const QString &editingTextContent() const { return m_editingTextContent; }
    void setEditingTextContent(const QString &text) override;

    EditorStateManager &stateManager() const { return m_stateManager; }
    AnnotationManager &annotationManager() const { return *m_annotationManager; }
    AnnotationStyleManager &styleManager() const { return *m_styleManager; }
    PluginToolAdapter &toolAdapter() const { return *m_toolAdapter; }

    const AnnotationInteractions &interactions() const { return *m_interactions; }

    // The one entry for actions. Dropped unless editing; otherwise traced,
    // reduced over the view state, stored, and followed by its effects on the
    // document, the palette, the effect tools and the tool adapter. An effect
    // may dispatch again; that dispatch completes first and sees the state
    // stored before it.
    void dispatch(const EditorAction &action);

    // The view state while editing; outside editing, the state a new editor
    // starts from (no selection or preview, the side panel shown, zoom 1,
    // the arrow cursor).
    const EditorViewState &viewState() const;
    bool hasSelection() const;
    // The text open in the in-place editor (editing or being resized).
    std::optional<QUuid> editingTextId() const;
    std::optional<TextAnnotation> editingText() const;
    double zoomLevel() const { return viewState().zoomLevel; }

    // The scale at which the whole canvas fits into `available`, never above
    // one canvas pixel per device pixel of the screen last reported; a
    // canvas more than twice as tall as wide fits its width only.
    double fitScale(Size available) const;
    // The scale the preview is rendered at for `available` points on a
    // screen of `ratio` device pixels per point, at the zoom held.
    double previewScale(Size available, double ratio) const;
    // The highest zoom level for the room and screen last reported.
    double maximumZoom() const;
    // Re-renders the live preview for `available` at the zoom held, with the
    // effect being drawn.
    void updatePreview(Size available);

    // A key on the canvas; true when it was used. Delete and Backspace delete
    // the selection; Escape while the pointer is held cancels the gesture
    // (cancelGesture()), and is left to the window otherwise.
    bool handleKeyDown(int key);
    // While the pointer is held: puts what the press took hold of back where
    // it was, or drops what the active tool is creating, with no undo step;
    // the rest of that press (its drags and release) then does nothing.
    // False when the pointer is not held.
    bool cancelGesture();

    // A press on the canvas at an image point, which may lie beside the
    // picture (on its frame). Tests, in a fixed order, the text being
    // edited's resize handles, the selected arrow's handles, arrows, the
    // selected shape's handles, shapes, the selected line's ends, lines,
    // counters, texts and effect regions, and selects, moves, resizes or
    // edits the first hit (a move or reshape opens an interactive drag, so
    // that the gesture is one undo step); a press on nothing creates with the
    // active tool, from the nearest point of the picture.
    void handleMouseDown(Point point, Qt::KeyboardModifiers modifiers, int clickCount);
    // A drag after a press, held to the picture. It moves or reshapes what
    // the press took hold of, recomputed on every event from the annotation
    // as the press found it (a moved shape snaps to the other shapes' edges
    // and centres unless Ctrl is held; Shift keeps a shape's proportions at a
    // corner, Alt resizes it about its centre); with nothing held, the active
    // tool shows what it is creating.
    void handleMouseDrag(Point point, Qt::KeyboardModifiers modifiers);
    // The release: the gesture ends as one undo step, the held annotation
    // stays selected at rest, or what the active tool created is added.
    void handleMouseUp();
    // Hover: the handles and text under the pointer, and the cursor.
    void handleMouseMoved(Point point);
    // What the pointer is over among shapes and regions; changes nothing.
    ShapeHoverResult handleMouseMovedOverShapes(Point point) const;

    // True while one of the handlers above, or dispatch(), runs. Palette
    // changes made meanwhile reach the editor once the outermost one ends.
    bool isHandlingInput() const { return m_inputDepth > 0; }

signals:
    void uiStateChanged(const framelark::EditorUiState &state);
    void autoRedactingChanged(bool running);
    // A redaction that ended without redacting anything, with the reason to
    // show the user.
    void autoRedactFailed(const QString &message);
    // A redaction that ran to its end: the number of lines found to hold
    // personal data, each of them now hidden (0 when none was found).
    // Both endings come just before autoRedactingChanged(false).
    void autoRedactFinished(int linesHidden);
    void editingTextContentChanged(const QString &text);

private:
    // The view state while editing, else none.
    const EditorViewState *editingView() const;
    void storeViewState(const EditorViewState &state);
    // Reduces a pointer handler's action over the view it works on.
    void send(const EditorAction &action) override;

    void applySideEffects(const EditorAction &action, const EditorViewState &before, const EditorViewState &after);
    void deleteSelection(const EditorViewState &state);
    void mergeDetectedEffects(const QList<EffectAnnotation> &detected, const QList<Rect> &lines);
    // The region the effect tools selected or let go becomes the selection.
    void adoptEffectSelection();
    // A selection whose annotation is gone from the document goes too.
    void dropVanishedSelection();
    void cancelTextEdit(const QUuid &id, const EditorViewState &before);

    // The nearest point of the picture shown.
    Point onPicture(Point point) const;
    void releaseEffectSelection() override;

    // The kind the active tool creates; none for the select tool.
    AnnotationInteraction *activeToolKind(const EditorViewState &view);
    // The pointer's gesture on the document: opened by a press that takes
    // hold of an annotation (or a drag that starts moving a text), closed by
    // the release or cancelled by Escape.
    void beginPointerGesture() override;
    void endPointerGesture() override;

    // An in-place text edit, with the box resizes and size reports during
    // it, is one undo step: the store's gesture is open from the moment a
    // text is opened for editing until it is closed.
    void openTextEditSession(const QUuid &id) override;
    void closeTextEditSession();
    // Opens or closes it as the selection says.
    void settleTextEditSession();
    // Marks a handler running; the outermost one's end brings the palette
    // sync and the text edit's gesture up to date.
    class InputScope;
    // The view a pointer handler works on while it runs: what its
    // interactions read and send their actions to.
    class PointerTurn;

    EditorUiState m_uiState = EditorUiState::idle();
    bool m_isAutoRedacting = false;
    std::optional<AutoRedaction::Services> m_autoRedactServices;
    EditorStateManager &m_stateManager;
    std::unique_ptr<AnnotationManager> m_annotationManager;
    std::unique_ptr<AnnotationStyleManager> m_styleManager;
    std::unique_ptr<PluginToolAdapter> m_toolAdapter;
    std::unique_ptr<AnnotationInteractions> m_interactions;
    QString m_editingTextContent;
    std::optional<EditorStateManager::Gesture> m_pointerGesture;
    // From a press to its release.
    bool m_pointerDown = false;
    // The press was cancelled: its drags and release do nothing.
    bool m_pressCancelled = false;
    int m_inputDepth = 0;
    EditorViewState *m_pointerView = nullptr;
    // The text whose edit holds the store's gesture open, and that gesture.
    std::optional<QUuid> m_textEditSession;
    std::optional<EditorStateManager::Gesture> m_textEditGesture;
    std::unique_ptr<EditorViewModelSync> m_sync;
};

} // namespace framelark
