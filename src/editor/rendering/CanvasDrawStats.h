#pragma once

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
};

} // namespace framelark
