/*
 * Computes a hand-resized text box: resizeTextBox derives size and position from the drag and
 * passes corner resizes to fittingFontSize, a binary search over font sizes that lays the text out
 * with TextAnnotation::textLayoutSize at each step.
 */
#include "editor/interaction/TextBoxResizing.h"

#include <algorithm>

namespace framelark {

namespace {

bool movesLeftEdge(TextResizeHandle handle)
{
    return handle == TextResizeHandle::left || handle == TextResizeHandle::topLeft
        || handle == TextResizeHandle::bottomLeft;
}

bool movesTopEdge(TextResizeHandle handle)
{
    return handle == TextResizeHandle::topLeft || handle == TextResizeHandle::topRight;
}

// The largest font size, to half a point, at which `text` fits into a box of
// `width` x `height` inside its padding.
double fittingFontSize(const TextAnnotation &text, double width, double height)
{
    const double padding = text.style.padding;
    const double available = width - 2 * padding;
    const double availableHeight = height - 2 * padding;
    // Padding that leaves no room gives the minimum size without any layout.
    if (available <= 0 || availableHeight <= 0)
        return TextBoxLimits::minimumFontSize;
    double lo = TextBoxLimits::minimumFontSize;
    double hi = TextBoxLimits::maximumFontSize;
    // The 196-point range halves until at most half a point remains, which takes nine layouts. lo
    // only rises to sizes that fitted, so text too big even at the minimum gets the minimum.
    while (hi - lo > 0.5) {
        const double mid = (lo + hi) / 2;
        const Size used = TextAnnotation::textLayoutSize(text.text, mid, text.style.alignment, available);
        if (used.width <= available && used.height <= availableHeight)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

TextAnnotation resizeTextBox(const TextAnnotation &original, TextResizeHandle handle, Point start, Point pointer)
{
    const Rect box = original.boundingRect();
    const double dx = pointer.x - start.x;
    const double dy = pointer.y - start.y;
    const bool sideEdge = handle == TextResizeHandle::left || handle == TextResizeHandle::right;

    // Left handles grow the box as the pointer moves left. For a 100-wide box dragged by its left
    // edge 80 to the right, width is 20, clamped to 40, and x moves by 60, so the right edge
    // stays.
    double width = movesLeftEdge(handle) ? box.width - dx : box.width + dx;
    double height = box.height;
    if (!sideEdge)
        height = movesTopEdge(handle) ? box.height - dy : box.height + dy;
    width = std::max(width, TextBoxLimits::minimumWidth);
    height = std::max(height, TextBoxLimits::minimumHeight);

    TextAnnotation resized = original;
    resized.position = {
        movesLeftEdge(handle) ? original.position.x + (box.width - width) : original.position.x,
        movesTopEdge(handle) ? original.position.y + (box.height - height) : original.position.y,
    };
    resized.userWidth = width;
    if (sideEdge) {
        // Guards the division; a 20-point font on a box widened from 100 to 150 becomes 30.
        if (box.width > 0)
            resized.style.fontSize = std::clamp(original.style.fontSize * width / box.width,
                TextBoxLimits::minimumFontSize, TextBoxLimits::maximumFontSize);
    } else {
        resized.userHeight = height;
        // An empty text keeps its font size.
        if (!original.text.isEmpty())
            resized.style.fontSize = fittingFontSize(original, width, height);
    }
    return resized;
}

} // namespace framelark
