#pragma once

#include "editor/model/AspectRatio.h"
#include "editor/model/BackgroundStyle.h"
#include "editor/model/Color.h"
#include "editor/model/EditorState.h"
#include "editor/model/ImageAlignment.h"
#include "editor/rendering/PreviewRenderer.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

namespace framelark {

// The owner of one open document. Every change goes through it: whole
// replacement with update(), the per-kind list replacements of the canvas
// tools and the setters of the side panel. It keeps up to 50 earlier
// documents to undo to (snapshots share the screenshot and unchanged lists)
// and the undone ones to redo. A pointer gesture, a slider drag or a text
// edit is bracketed by beginInteractiveDrag() and endInteractiveDrag() and
// becomes one undo step. The live preview follows every change before
// observers hear of it. Signals fire only on a real change. Main thread only.
class EditorStateManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxHistorySize = 50;

    explicit EditorStateManager(EditorState state, QObject *parent = nullptr);
    ~EditorStateManager() override;

    const EditorState &state() const { return m_state; }
    // Replaces the document without undo bookkeeping and without looking at
    // its phase.
    void setState(const EditorState &state);

    // The undoable replacement of the document. Refused (and logged) unless
    // the document is being edited; a document equal to the current one
    // changes nothing and adds no undo step.
    void update(const EditorState &next);

    // Both do nothing while the text with `editingTextId` is being edited in
    // place (its own editor undoes typing then).
    void undo(const std::optional<QUuid> &editingTextId = std::nullopt);
    void redo(const std::optional<QUuid> &editingTextId = std::nullopt);

    const QList<EditorState> &undoStack() const { return m_undoStack; }
    const QList<EditorState> &redoStack() const { return m_redoStack; }
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }
    // Whether the document differs from the one opened, as far as the store
    // can tell: there is something to undo, or the oldest steps were dropped.
    bool hasUnsavedChanges() const { return !m_undoStack.isEmpty() || m_droppedHistory; }

    // A gesture: updates between the two are one undo step, recorded when it
    // ends, and none when the document ends as it began. Beginning again while
    // one runs keeps the first beginning.
    void beginInteractiveDrag();
    void endInteractiveDrag();
    bool isInteractiveDrag() const { return m_dragBase.has_value(); }
    // The document as the running gesture found it.
    const std::optional<EditorState> &interactiveDragBaseState() const { return m_dragBase; }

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
    // Blur 0...50; a blur above 0 switches the shadow on, 0 off.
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

signals:
    void stateChanged(const framelark::EditorState &state);
    void undoStackChanged();
    void redoStackChanged();
    void interactiveDragChanged(bool dragging);
    void unsavedChangesChanged(bool hasUnsavedChanges);

private:
    // Stores the document; tells observers when it differs.
    void assign(const EditorState &state);
    void pushUndo(const EditorState &snapshot);
    void clearRedo();
    void reportUnsavedChange(bool hadUnsavedChanges);
    void detectInitialInset();
    void renderPreview();
    // The undoable step to `next` with the crop of `next`, the annotations
    // moved by the shift of the shown part of the screenshot.
    void updateKeepingAnnotationsOnContent(EditorState next);

    EditorState m_state;
    PreviewRenderer m_renderer;
    QList<EditorState> m_undoStack;
    QList<EditorState> m_redoStack;
    std::optional<EditorState> m_dragBase;
    bool m_droppedHistory = false;
};

} // namespace framelark
