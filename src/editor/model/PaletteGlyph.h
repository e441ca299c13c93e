#pragma once

namespace framelark {

// The pictograms of the tool palette, drawn by the program in one colour so
// that they read the same on every desktop: the tools' icons (each tool names
// its own in the tool table) and the symbols of the style chips and menus.
enum class PaletteGlyph {
    toolSelect,
    toolObfuscate,
    toolHighlight,
    toolSpotlight,
    toolArrow,
    toolRectangle,
    toolEllipse,
    toolLine,
    numberCircle,
    textFormat,
    trash,
    shieldCheckered,
    lineWeight,
    arrowRight,
    arrowRightCircleFill,
    arrowTurnDownRight,
    arrowLeftRight,
    dropHalfFull,
    lockShield,
    squareGrid,
    rectangleFill,
    sliders,
    circleLeftHalfFilled,
    circle,
    circleBottomHalfFilled,
    cornerHandles,
    textFormatSize,
    paintPalette,
    chevronDown,
};

} // namespace framelark
