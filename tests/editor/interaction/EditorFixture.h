#pragma once

#include "editor/interaction/EditorViewModel.h"

#include <QImage>

#include <memory>

namespace framelark::test {

// A white screenshot opened for editing.
inline EditorState document(QSize size = {400, 300})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return EditorState::fromImage(image, {});
}

// A thin arrow and a thin rectangle, easy to hit exactly.
inline ArrowAnnotation arrow(Point from, Point to)
{
    ArrowAnnotation a;
    a.startPoint = from;
    a.endPoint = to;
    a.style.lineWidth = 4;
    a.style.headSize = 20;
    return a;
}

inline ShapeAnnotation rectangle(const Rect &rect)
{
    ShapeAnnotation s;
    s.rect = rect;
    s.style.lineWidth = 4;
    return s;
}

// A view model over a fresh document, with a registry of its own, and the
// pointer as the canvas hands it on. Tools chosen in the palette reach the
// view model as the window's do.
struct Editor {
    explicit Editor(QSize size = {400, 300})
        : store(document(size))
    {
    }

    PluginRegistry registry;
    EditorStateManager store;
    std::unique_ptr<EditorViewModel> viewModel = std::make_unique<EditorViewModel>(store, registry);

    EditorViewModel &vm() { return *viewModel; }
    AnnotationStyleManager &palette() { return viewModel->styleManager(); }
    const EditorState &doc() const { return store.state(); }
    const EditorViewState &view() const { return viewModel->uiState().as<EditorUiState::Editing>()->viewState; }
    const AnnotationSelectionState &selection() const { return view().selectionState; }
    qsizetype steps() const { return store.undoStack().size(); }

    void useTool(ToolType tool) { palette().setActiveToolType(tool); }
    void setSelection(const AnnotationSelectionState &selection)
    {
        EditorViewState state = view();
        state.selectionState = selection;
        viewModel->setUiState(EditorUiState::editing(state));
    }
    void press(Point at, int clicks = 1, Qt::KeyboardModifiers modifiers = {})
    {
        viewModel->handleMouseDown(at, modifiers, clicks);
    }
    void drag(Point to, Qt::KeyboardModifiers modifiers = {}) { viewModel->handleMouseDrag(to, modifiers); }
    void release() { viewModel->handleMouseUp(); }
    void click(Point at)
    {
        press(at);
        release();
    }
    void gesture(Point from, const QList<Point> &through, Qt::KeyboardModifiers modifiers = {})
    {
        press(from, 1, modifiers);
        for (Point p : through)
            drag(p, modifiers);
        release();
    }
};

} // namespace framelark::test
