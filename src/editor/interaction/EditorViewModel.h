#pragma once

#include "editor/interaction/ArrowHitTester.h"
#include "editor/interaction/CounterHitTester.h"
#include "editor/interaction/LineHitTester.h"
#include "editor/interaction/ShapeHitTester.h"
#include "editor/interaction/TextHitTester.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/EditorUiState.h"
#include "editor/plugins/AnnotationManager.h"
#include "editor/plugins/PluginRegistry.h"
#include "editor/plugins/PluginToolAdapter.h"

#include <QObject>
#include <QString>

#include <memory>

namespace framelark {

// The view model of one editor window. Every view reads the editor's state
// from it and changes the editor only through it. It shares the document's
// store with the editor coordinator, and owns the window's style palette,
// the effect tools' state and the tool adapter; the hit testers are plain
// values. From construction on it is editing, with the select tool, no
// selection, zoom 1 and the side panel shown. Signals fire only on a real
// change. Main thread only.
class EditorViewModel : public QObject
{
    Q_OBJECT
public:
    // The tools come from `registry`; the program passes the shared one.
    explicit EditorViewModel(
        EditorStateManager &stateManager, PluginRegistry &registry = PluginRegistry::shared(), QObject *parent = nullptr);
    ~EditorViewModel() override;

    // Editing with its view state while the editor is open. A change of the
    // cursor alone is stored without a signal.
    const EditorUiState &uiState() const { return m_uiState; }
    void setUiState(const EditorUiState &state);
    // True while an automatic redaction runs.
    bool isAutoRedacting() const { return m_isAutoRedacting; }
    void setAutoRedacting(bool running);
    // What is typed into the in-place text editor.
    const QString &editingTextContent() const { return m_editingTextContent; }
    void setEditingTextContent(const QString &text);

    EditorStateManager &stateManager() const { return m_stateManager; }
    AnnotationManager &annotationManager() const { return *m_annotationManager; }
    AnnotationStyleManager &styleManager() const { return *m_styleManager; }
    PluginToolAdapter &toolAdapter() const { return *m_toolAdapter; }

    const ArrowHitTester &arrowHitTester() const { return m_arrowHitTester; }
    const ShapeHitTester &shapeHitTester() const { return m_shapeHitTester; }
    const CounterHitTester &counterHitTester() const { return m_counterHitTester; }
    const TextHitTester &textHitTester() const { return m_textHitTester; }
    const LineHitTester &lineHitTester() const { return m_lineHitTester; }

    // The effect tools' part of one pointer gesture, each writing the effect
    // list back to the document only when it changed. A press that starts a
    // move, resize or scale of a region opens an interactive drag on the
    // document, and the release (or Escape) closes it, so that one such drag
    // is one undo step however many events it has; drawing a new region is
    // one step at the release. Every release that follows an effect press
    // must reach effectPointerReleased(), whatever tool is active.
    void effectPointerPressed(Point point, Qt::KeyboardModifiers modifiers);
    void effectPointerDragged(Point point, Qt::KeyboardModifiers modifiers);
    void effectPointerReleased();
    // Escape: puts a region being moved, resized or scaled back where the
    // drag began, leaving no undo step. False when no such drag runs.
    bool cancelEffectInteraction();

signals:
    void uiStateChanged(const framelark::EditorUiState &state);
    void autoRedactingChanged(bool running);
    void editingTextContentChanged(const QString &text);

private:
    // Stores the effect list when it differs from the document's.
    void writeEffects(const QList<EffectAnnotation> &effects);
    void closeEffectDrag();

    EditorUiState m_uiState = EditorUiState::idle();
    bool m_isAutoRedacting = false;
    EditorStateManager &m_stateManager;
    std::unique_ptr<AnnotationManager> m_annotationManager;
    std::unique_ptr<AnnotationStyleManager> m_styleManager;
    std::unique_ptr<PluginToolAdapter> m_toolAdapter;
    const ArrowHitTester m_arrowHitTester {.handleRadius = 20, .hitTestPadding = 20};
    const ShapeHitTester m_shapeHitTester {.handleSize = 12};
    const CounterHitTester m_counterHitTester {};
    const TextHitTester m_textHitTester {};
    const LineHitTester m_lineHitTester {.handleSize = 12};
    QString m_editingTextContent;
    // Whether the effect gesture under way opened the document's
    // interactive drag.
    bool m_effectDragOpen = false;
};

} // namespace framelark
