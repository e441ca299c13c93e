#pragma once

#include "core/Geometry.h"
#include "editor/model/AnnotationSelectionState.h"
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextToolState.h"

#include <QList>

namespace framelark {

// The text tool's own steps of a gesture on empty canvas: the press creates
// an empty text open for typing, drag steps leave everything alone, and the
// release ends the gesture. Pure: the callers write the results back.
// Presses, moves and resizes of existing texts are the pointer handlers'.
struct TextToolReducer {
    struct MouseDownResult {
        QList<TextAnnotation> texts;
        AnnotationSelectionState selection;
        TextToolState toolState;
        bool operator==(const MouseDownResult &) const = default;
    };
    struct MouseDragResult {
        QList<TextAnnotation> texts;
        AnnotationSelectionState selection;
        bool operator==(const MouseDragResult &) const = default;
    };
    struct MouseUpResult {
        AnnotationSelectionState selection;
        TextToolState toolState;
        bool operator==(const MouseUpResult &) const = default;
    };

    // A new empty text at `point` in the tool's style, drawn above the
    // others and selected for editing with nothing to go back to.
    static MouseDownResult textMouseDown(Point point, const QList<TextAnnotation> &texts, const TextToolState &toolState);
    // The texts and selection as given: a new text box keeps the size of its
    // content, however far the pointer goes.
    static MouseDragResult textMouseDragged(const QList<TextAnnotation> &texts,
        const AnnotationSelectionState &selection, Point point, const TextToolState &toolState);
    // The selection as given (a new text stays open for typing); the tool
    // forgets the press.
    static MouseUpResult textMouseUp(const AnnotationSelectionState &selection, const TextToolState &toolState);
};

} // namespace framelark
