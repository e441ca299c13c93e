#pragma once

#include "core/Geometry.h"
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextResizeHandle.h"

namespace framelark {

// The limits of a text box resized by hand.
struct TextBoxLimits {
    static constexpr double minimumWidth = 40;
    static constexpr double minimumHeight = 24;
    static constexpr double minimumFontSize = 4;
    static constexpr double maximumFontSize = 200;
};

// `original` resized by dragging `handle` from `start` to `pointer`, never
// below the minimum box. The side edges scale the font with the width and
// keep the box's height as the user had it; the corners fix both sides and
// fit the largest font (to half a point) with which the text fits inside the
// padding. The edges opposite the dragged handle stay where they are.
TextAnnotation resizeTextBox(const TextAnnotation &original, TextResizeHandle handle, Point start, Point pointer);

} // namespace framelark
