#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

namespace framelark {

// The small pictograms of the Preferences pages and the first-run window,
// drawn by the program so that they look the same whatever icon theme the
// desktop has (a bare X server has none).
enum class Symbol {
    // Tabs.
    gear,
    photo,
    palette,
    sliders,
    textViewfinder,
    download,
    clockArrow,
    info,
    // Controls.
    chevronDown,
    chevronUp,
    checkmark,
    checkmarkCircleFill,
    xmarkCircleFill,
    plus,
    plusCircle,
    minusCircleFill,
    arrowUp,
    arrowDown,
    // Pictures of the first-run window and the About page.
    viewfinder,
    regionDashed,
    window,
    screens,
    wandAndStars,
    keyboard,
    lightbulbFill,
    meteringCentre,
    warningTriangleFill,
    // The history panel.
    clock,
    calendar,
    calendarClock,
    trayFull,
    star,
    starFill,
    docOnDoc,
    pencil,
    folder,
    trash,
    circle,
    crop,
    arrowUpDown,
};

namespace Symbols {

// Draws a symbol fitted into `box` (kept square, centred). Filled symbols
// that carry a mark (a tick, a cross) cut the mark out, so it shows what
// lies below.
void draw(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &color);
// The symbol as an icon of the given size in device-independent pixels.
QIcon icon(Symbol symbol, const QColor &color, int size = 16);

// For pictograms drawn on a grid x grid square: `paint` draws one fitted into
// `box` (kept square, centred, antialiased), and an icon of it at 1x and 2x.
void drawFitted(QPainter &painter, const QRectF &box, double grid, const std::function<void(QPainter &)> &paint);
QIcon iconOf(int size, const std::function<void(QPainter &, const QRectF &)> &paint);

} // namespace Symbols

} // namespace framelark
