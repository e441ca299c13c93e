#pragma once

#include "editor/model/AnnotationKinds.h"
#include "editor/model/EditorState.h"

#include <QString>

#include <optional>

namespace framelark {

// What one draw of the editor's annotation canvas showed, for the render
// trace.
struct CanvasDrawStats {
    int arrowCount = 0;
    int shapeCount = 0;
    int lineCount = 0;
    int counterCount = 0;
    int textCount = 0;
    int effectCount = 0;
    int snapGuideCount = 0;
    // "effect", "arrow", "shape", "counter", "text" or "line"; none when
    // nothing is selected.
    std::optional<QString> selectedType;

    bool operator==(const CanvasDrawStats &) const = default;

    // The counts of the document's annotations, nothing selected.
    static CanvasDrawStats counting(const EditorState &state)
    {
        const auto count = [&](const auto &kind) { return int(kind.in(state).size()); };
        CanvasDrawStats stats;
        stats.arrowCount = count(annotationKindOf<ArrowAnnotation>());
        stats.shapeCount = count(annotationKindOf<ShapeAnnotation>());
        stats.lineCount = count(annotationKindOf<LineAnnotation>());
        stats.counterCount = count(annotationKindOf<CounterAnnotation>());
        stats.textCount = count(annotationKindOf<TextAnnotation>());
        stats.effectCount = count(annotationKindOf<EffectAnnotation>());
        return stats;
    }
};

} // namespace framelark
