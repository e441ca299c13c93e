/*
 * Builds each step's result from copies of its inputs; only textMouseDown adds a text, and only
 * the press and release change the tool state.
 */
#include "editor/interaction/TextToolReducer.h"

#include <QDateTime>

namespace framelark {

TextToolReducer::MouseDownResult TextToolReducer::textMouseDown(
    Point point, const QList<TextAnnotation> &texts, const TextToolState &toolState)
{
    TextAnnotation text;
    text.position = point;
    text.style = toolState.style;
    text.createdAt = QDateTime::currentDateTimeUtc();
    MouseDownResult result {texts, TextSelection {text.id, TextInteractionMode::editing({})}, toolState};
    // Appended last, so the new text is drawn above the rest and callers find it with last().
    result.texts.append(text);
    result.toolState.isCreating = true;
    return result;
}

TextToolReducer::MouseDragResult TextToolReducer::textMouseDragged(
    const QList<TextAnnotation> &texts, const AnnotationSelectionState &selection, Point, const TextToolState &)
{
    return {texts, selection};
}

TextToolReducer::MouseUpResult TextToolReducer::textMouseUp(
    const AnnotationSelectionState &selection, const TextToolState &toolState)
{
    MouseUpResult result {selection, toolState};
    // Resetting these ends the press, so a later drag on a selected text finds no start point and
    // does not move it.
    result.toolState.dragStartPoint.reset();
    result.toolState.originalState.reset();
    result.toolState.isCreating = false;
    return result;
}

} // namespace framelark
