/*
 * Binds an InPlaceTextEditor, made on the canvas, to the view model's text edit. Changes from the
 * view model, its store and its style manager, and canvas resizes, all run update(), which folds
 * re-entrant calls into repeated passes of updateOnce. The editor's signals come back as
 * view-model calls and store writes. Size reports go through setState, and the first one saves the
 * earlier size in m_sizeBefore so that restoreSize can put it back before a commit or cancel.
 * commitText and cancel raise m_updating around endEdit so that its store changes do not show the
 * ended edit again.
 */
#include "editor/window/InPlaceTextEditing.h"

#include "core/With.h"
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/AnnotationLists.h"
#include "editor/model/TextLayout.h"
#include "editor/window/CanvasView.h"
#include "editor/window/InPlaceTextEditor.h"
#include "editor/window/WindowLogging.h"

#include <QEvent>

#include <algorithm>
#include <utility>

namespace framelark {

namespace {

// True only when the UI is editing, its selection is a text and that text's mode is Editing; a
// missing step at any level gives false.
bool isTypingMode(const EditorViewModel &viewModel)
{
    const auto *editing = viewModel.uiState().as<EditorUiState::Editing>();
    const auto *text = editing ? editing->viewState.selectionState.as<TextSelection>() : nullptr;
    return text && text->mode.is<TextInteractionMode::Editing>();
}

} // namespace

InPlaceTextEditing::InPlaceTextEditing(EditorViewModel &viewModel, CanvasView &canvas)
    : QObject(&canvas)
    , m_viewModel(viewModel)
    , m_canvas(canvas)
    , m_editor(new InPlaceTextEditor(&canvas))
{
    connect(m_editor, &InPlaceTextEditor::contentChanged, this,
        [this](const QString &text) { m_viewModel.setEditingTextContent(text); });
    connect(m_editor, &InPlaceTextEditor::sizeChanged, this, &InPlaceTextEditing::reportSize);
    connect(m_editor, &InPlaceTextEditor::committed, this, &InPlaceTextEditing::commitText);
    connect(m_editor, &InPlaceTextEditor::cancelled, this, &InPlaceTextEditing::cancel);
    connect(m_editor, &InPlaceTextEditor::heightOverflowed, this, &InPlaceTextEditing::overflowHeight);
    // The view model finds the handle again under the point.
    connect(m_editor, &InPlaceTextEditor::edgeDragStarted, this, [this](TextResizeHandle, QPointF point) {
        // The editor's points are canvas coordinates; imagePoint turns them into image ones for
        // the view model.
        m_viewModel.handleMouseDown(imagePoint(point), Qt::NoModifier, 1);
    });
    connect(m_editor, &InPlaceTextEditor::edgeDragged, this,
        [this](QPointF point) { m_viewModel.handleMouseDrag(imagePoint(point), Qt::NoModifier); });
    connect(m_editor, &InPlaceTextEditor::edgeDragEnded, this, [this] { m_viewModel.handleMouseUp(); });

    // Any of these may change which text is edited, its content or its style, so each runs a full
    // update.
    connect(&m_viewModel, &EditorViewModel::uiStateChanged, this, &InPlaceTextEditing::update);
    connect(&m_viewModel.stateManager(), &EditorStateManager::stateChanged, this, &InPlaceTextEditing::update);
    connect(&m_viewModel.styleManager(), &AnnotationStyleManager::textStyleChanged, this,
        &InPlaceTextEditing::update);
    // A zoom resizes the canvas: the box follows at the new scale.
    m_canvas.installEventFilter(this);
}

InPlaceTextEditing::~InPlaceTextEditing() = default;

bool InPlaceTextEditing::commit()
{
    return m_editor->commit();
}

bool InPlaceTextEditing::eventFilter(QObject *watched, QEvent *event)
{
    // Never consumed: the canvas still gets its resize after the box follows it.
    if (watched == &m_canvas && event->type() == QEvent::Resize)
        update();
    return QObject::eventFilter(watched, event);
}

void InPlaceTextEditing::update()
{
    // The editor's own reports change the document, which asks again: the
    // outer pass runs once more instead of nesting.
    if (m_updating) {
        m_updateAgain = true;
        return;
    }
    m_updating = true;
    // A pass that shows the box may report a size, which writes the store and asks again; that
    // only sets m_updateAgain, so passes repeat until one asks nothing more.
    do {
        m_updateAgain = false;
        updateOnce();
    } while (m_updateAgain);
    m_updating = false;
}

void InPlaceTextEditing::updateOnce()
{
    const std::optional<TextAnnotation> editing = m_viewModel.editingText();
    if (!editing || (m_shownId && *m_shownId != editing->id)) {
        // The edit ended without the editor: what it typed goes, and so does
        // the size it reported.
        if (m_shownId) {
            m_editor->hideEditor();
            restoreSize();
            m_shownId.reset();
        }
        // When another text has replaced the shown one, the box is hidden first and then shown
        // again below for the new text.
        if (!editing)
            return;
    }
    const TextStyleProperties &style = m_viewModel.styleManager().textStyle();
    const double scale = m_canvas.scale();
    const Rect box = editing->boundingRect();
    m_editor->setScaleFactor(scale);
    // E.g. 0.6 × 1000 × 0.5 = 300 view pixels for a 1000-pixel-wide image at half scale; endEdit
    // measures against the same 0.6.
    m_editor->setMaxWidth(scale * m_canvas.imageSize().width() * 0.6);
    m_editor->setScaledPadding(scale * style.padding);
    m_editor->setBackgroundColor(
        style.backgroundColor ? std::optional<QColor>(style.backgroundColor->toQColor()) : std::nullopt);
    m_editor->setScaledUserWidth(editing->userWidth ? std::optional<double>(*editing->userWidth * scale) : std::nullopt);
    m_editor->setScaledUserHeight(
        editing->userHeight ? std::optional<double>(*editing->userHeight * scale) : std::nullopt);
    qCDebug(lcTextSize, "[TextSize] update: boundingRect=%lldx%lld → textSize=%lldx%lld fitScale=%.2f",
        qint64(box.width), qint64(box.height), qint64(box.width * scale), qint64(box.height * scale), scale);
    m_editor->showEditor(m_viewModel.editingTextContent(), m_canvas.viewPointAt(QPointF(box.x, box.y)),
        QSizeF(box.width, box.height) * scale, TextLayout::font(scale * style.fontSize), style.textColor.toQColor(),
        style.alignment);
    m_shownId = editing->id;
    // Only a text being typed takes the keys; other text modes leave the focus where it is.
    if (isTypingMode(m_viewModel))
        m_editor->ensureFocus();
}

void InPlaceTextEditing::reportSize(QSizeF size)
{
    const std::optional<TextAnnotation> editing = m_viewModel.editingText();
    const double scale = m_canvas.scale();
    // The negated test also rejects NaN, and a zero scale would divide below.
    if (!editing || !(scale > 0))
        return;
    // The outer optional tells whether this edit has saved a size yet; the inner one is the text's
    // own size, which may be none. Only the first report saves.
    if (!m_sizeBefore)
        m_sizeBefore = editing->size;
    // 300 × 60 view pixels at scale 1.5 become 200 × 40 in the image.
    const Size inImage {size.width() / scale, size.height() / scale};
    qCDebug(lcTextSize, "[TextSize] size: scaledSize=%lldx%lld → imageSpace=%lldx%lld fitScale=%.2f",
        qint64(size.width()), qint64(size.height()), qint64(inImage.width), qint64(inImage.height), scale);
    EditorStateManager &store = m_viewModel.stateManager();
    const EditorState &state = store.state();
    store.setState(state.withList(
        mapById(state.list<TextAnnotation>(), editing->id, [&](TextAnnotation &text) { text.size = inImage; })));
}

void InPlaceTextEditing::restoreSize()
{
    if (!m_sizeBefore || !m_shownId)
        return;
    // Emptied here, so a second call in the same edit writes nothing.
    const std::optional<Size> before = *std::exchange(m_sizeBefore, std::nullopt);
    EditorStateManager &store = m_viewModel.stateManager();
    const EditorState &state = store.state();
    store.setState(state.withList(
        mapById(state.list<TextAnnotation>(), *m_shownId, [&](TextAnnotation &text) { text.size = before; })));
}

void InPlaceTextEditing::commitText(const QString &text)
{
    if (!m_viewModel.editingText())
        return;
    // The document changes below must not show the ended edit again; the
    // editor follows once the view model has left the edit.
    const bool updating = std::exchange(m_updating, true);
    endEdit(text);
    m_updating = updating;
    // Inside an update already, the store's changes set m_updateAgain and that loop runs again;
    // otherwise this update hides the box.
    if (!updating)
        update();
}

void InPlaceTextEditing::endEdit(const std::optional<QString> &text)
{
    // Done first, so a cancel leaves the text at its earlier size and a commit measures from it.
    restoreSize();
    const std::optional<TextAnnotation> editing = m_viewModel.editingText();
    if (!editing)
        return;
    if (!text) {
        m_viewModel.dispatch(EditorActions::TextCancelEdit {editing->id});
        return;
    }
    EditorStateManager &store = m_viewModel.stateManager();
    // A blank text is removed by the commit: writing it first would only
    // add a step.
    if (!text->trimmed().isEmpty()) {
        TextAnnotation committed = *editing;
        // The palette's current text style replaces the style the text was stored with.
        committed.style = m_viewModel.styleManager().textStyle();
        committed.text = *text;
        // The box is measured the way the picture lays the text out, so the
        // drawn text always fits it, whatever the screen font measured.
        const TextStyleProperties &style = committed.style;
        if (!committed.userWidth || !committed.size) {
            // E.g. a 1000-pixel-wide image, padding 10, no user width: limit 600, laid out in 580;
            // measured 250 × 40 gives 270 × 60, and a measured width of 60 gives 120.
            const double limit = committed.userWidth.value_or(m_canvas.imageSize().width() * 0.6);
            const Size measured = TextAnnotation::textLayoutSize(
                *text, style.fontSize, style.alignment, limit - 2 * style.padding);
            const double width = committed.userWidth.value_or(2 * style.padding + std::max(measured.width, 100.0));
            committed.size = Size {width, 2 * style.padding + measured.height};
        }
        store.updateTexts(
            mapById(store.state().list<TextAnnotation>(), committed.id, [&](TextAnnotation &t) { t = committed; }));
    }
    m_viewModel.dispatch(EditorActions::TextCommitEdit {editing->id});
}

void InPlaceTextEditing::cancel()
{
    if (!m_viewModel.editingText())
        return;
    // Same guard and re-entry handling as commitText, ending the edit without a text.
    const bool updating = std::exchange(m_updating, true);
    endEdit(std::nullopt);
    m_updating = updating;
    if (!updating)
        update();
}

// The content outgrew the user height: dropping that height lets the box follow its content from
// now on.
void InPlaceTextEditing::overflowHeight()
{
    const auto id = m_viewModel.editingTextId();
    if (!id)
        return;
    EditorStateManager &store = m_viewModel.stateManager();
    store.updateTexts(
        mapById(store.state().list<TextAnnotation>(), *id, [](TextAnnotation &text) { text.userHeight.reset(); }));
}

Point InPlaceTextEditing::imagePoint(QPointF canvasPoint) const
{
    return Point::fromQPointF(m_canvas.imagePointAt(canvasPoint));
}

} // namespace framelark
