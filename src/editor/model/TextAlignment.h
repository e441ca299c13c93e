/*
 * Maps a text box's alignment to the Qt horizontal alignment flag used for laying out its text.
 */
#pragma once

#include <Qt>

namespace framelark {

// Paragraph alignment of a text box.
enum class TextAlignment { left, center, right };

inline Qt::Alignment toQtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::left:
        return Qt::AlignLeft;
    case TextAlignment::center:
        return Qt::AlignHCenter;
    case TextAlignment::right:
        return Qt::AlignRight;
    }
    // Only values outside the enum reach this line, and they fall back to left.
    return Qt::AlignLeft;
}

} // namespace framelark
