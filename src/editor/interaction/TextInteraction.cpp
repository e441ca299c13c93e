/*
 * Handles pointer gestures on text annotations. A press picks a mode in the TextSelection
 * (selected, editing, resizing, moving), sent through the host; drag and release then branch on
 * that mode and rebuild the text from the copy kept at the press, writing the whole list back with
 * the one text replaced. create, shape and commit pass the text tool's gesture through
 * TextToolReducer and apply its results.
 */
#include "editor/interaction/TextInteraction.h"

#include "editor/interaction/TextBoxResizing.h"
#include "editor/interaction/TextToolReducer.h"

namespace framelark {

using namespace EditorActions;

bool TextInteraction::pressEditingHandle(Point point, const EditorViewState &view)
{
    const auto *text = view.selectionState.as<TextSelection>();
    if (!text)
        return false;
    const auto *editing = text->mode.as<TextInteractionMode::Editing>();
    if (!editing)
        return false;
    const TextAnnotation *annotation = findById(all<TextAnnotation>(), text->id);
    if (!annotation)
        return false;
    // Only a text open for typing has handles; the resizing mode keeps editing->originalText so
    // release can reopen typing with it.
    const auto handle = TextHitTester::textHandle(*annotation, point);
    if (!handle)
        return false;
    m_host.send(SelectAnnotation {
        TextSelection {text->id, TextInteractionMode::resizing(*handle, point, *annotation, editing->originalText)}});
    return true;
}

bool TextInteraction::hoverEditingHandle(Point point, const EditorViewState &view, SetHover &hover) const
{
    const auto *text = view.selectionState.as<TextSelection>();
    if (!text || !text->mode.is<TextInteractionMode::Editing>())
        return false;
    const TextAnnotation *annotation = findById(all<TextAnnotation>(), text->id);
    if (!annotation || !TextHitTester::textHandle(*annotation, point))
        return false;
    // Every handle, the bottom-right corner too, shows the left-right cursor.
    hover.currentCursor = Cursor::resizeLeftRight;
    return true;
}

// A single click selects the text and keeps the press, which a drag may
// turn into a move; a double click opens it for typing, to go back to what
// it holds now.
TextInteraction::Grip TextInteraction::grip(const TextAnnotation &text, Point, int clickCount) const
{
    if (clickCount >= 2)
        return {TextSelection {text.id, TextInteractionMode::editing(text.text)}, false, false};
    return {TextSelection {text.id, TextInteractionMode::selected()}, false};
}

void TextInteraction::tookHold(const TextAnnotation &text, const TextSelection &selection)
{
    // Only a grip that opened typing hands the text to the host's editor.
    if (selection.mode.is<TextInteractionMode::Editing>())
        m_host.setEditingTextContent(text.text);
}

bool TextInteraction::drag(Point p, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *text = view.selectionState.as<TextSelection>();
    if (!text)
        return false;
    const QUuid id = text->id;
    const auto replaceText = [&](const TextAnnotation &changed) {
        m_document.updateTexts(mapById(all<TextAnnotation>(), id, [&](TextAnnotation &t) { t = changed; }));
    };
    if (const auto *resizing = text->mode.as<TextInteractionMode::Resizing>()) {
        // Each step resizes from the annotation and point at the press, so steps don't accumulate.
        replaceText(resizeTextBox(resizing->originalAnnotation, resizing->handle, resizing->startPoint, p));
        return true;
    }
    if (text->mode.is<TextInteractionMode::Selected>()) {
        const auto *tool = view.toolState.as<TextToolState>();
        // Without a recorded press the drag is still consumed but changes nothing.
        if (!tool || !tool->dragStartPoint || !tool->originalState)
            return true;
        const Point q = *tool->dragStartPoint;
        // A press that barely moves stays a click.
        if (distance(q, p) < moveThreshold)
            return true;
        // Past the threshold, as with a press at (10,10) and the pointer at (13,10), distance 3,
        // the text becomes Moving with start point q, so this and later steps offset from the
        // press itself and the text does not lag by the threshold.
        const TextAnnotation original = *tool->originalState;
        m_host.beginPointerGesture();
        m_host.send(SelectAnnotation {TextSelection {id, TextInteractionMode::moving(q, original)}});
        replaceText(original.translated(p.x - q.x, p.y - q.y));
        return true;
    }
    if (const auto *moving = text->mode.as<TextInteractionMode::Moving>()) {
        replaceText(moving->originalState.translated(p.x - moving->startPoint.x, p.y - moving->startPoint.y));
        return true;
    }
    return false;
}

bool TextInteraction::release(const EditorViewState &view)
{
    const auto *text = view.selectionState.as<TextSelection>();
    if (!text)
        return false;
    if (const auto *resizing = text->mode.as<TextInteractionMode::Resizing>()) {
        // Back to typing, with what the text held when the edit began.
        m_host.send(
            SelectAnnotation {TextSelection {text->id, TextInteractionMode::editing(resizing->editingOriginalText)}});
        return true;
    }
    // A finished move goes through the base release.
    if (text->mode.is<TextInteractionMode::Moving>())
        return KindInteraction::release(view);
    // A plain click has nothing to finish but still counts as handled; any other mode is left to
    // the caller.
    return text->mode.is<TextInteractionMode::Selected>();
}

void TextInteraction::create(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<TextToolState>();
    if (!held)
        return;
    TextToolState textTool = *held;
    // The new text takes the palette's style at the press.
    textTool.style = m_palette.textStyle();
    const auto result = TextToolReducer::textMouseDown(point, all<TextAnnotation>(), textTool);
    // The press selects the new text for editing, so an edit session opens on its id.
    if (const auto id = result.selection.selectedId())
        m_host.openTextEditSession(*id);
    m_document.updateTexts(result.texts);
    m_host.send(SelectAnnotation {result.selection});
    m_host.send(UpdateTool {result.toolState});
    // textMouseDown appends the new text, so last() is it, and its text seeds the editor.
    m_host.setEditingTextContent(result.texts.last().text);
}

void TextInteraction::shape(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *textTool = view.toolState.as<TextToolState>();
    if (!textTool)
        return;
    const QList<TextAnnotation> &texts = all<TextAnnotation>();
    const auto result = TextToolReducer::textMouseDragged(texts, view.selectionState, point, *textTool);
    // textMouseDragged returns the list unchanged, so the document is written only if that ever
    // differs.
    if (result.texts != texts)
        m_document.updateTexts(result.texts);
    m_host.send(SelectAnnotation {result.selection});
}

void TextInteraction::commit(const EditorViewState &view)
{
    const auto *textTool = view.toolState.as<TextToolState>();
    if (!textTool)
        return;
    // textMouseUp clears the press and the creating flag; the selection, and so typing, stays.
    const auto result = TextToolReducer::textMouseUp(view.selectionState, *textTool);
    m_host.send(SelectAnnotation {result.selection});
    m_host.send(UpdateTool {result.toolState});
}

} // namespace framelark
