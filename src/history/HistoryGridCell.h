#pragma once

#include "history/HistoryItem.h"

#include <QImage>
#include <QRectF>

#include <array>
#include <optional>

class QPainter;
class QPalette;

namespace framelark {

// How one cell of the history grid looks and where its hover buttons are:
// the thumbnail (or a placeholder while it is made, or a warning when the
// picture is missing or cannot be read), the mode badge, the
// favourite star and the capture time, or, under the pointer, a dark veil
// with five round buttons; the selection mark in selection mode; a border
// for the selected item and a ring around the focused one.
namespace HistoryGridCell {

enum class Button { copy, edit, reveal, favorite, remove };

// Whether the picture can be shown, and why not.
enum class Picture { usable, missing, unreadable };

struct Look {
    // How far the cell has come into its look under the pointer: 0 none, 1
    // all of it (the veil and buttons shown, the badges gone); in between
    // while it fades.
    double hover = 0;
    bool selected = false;
    bool focused = false;
    bool selectionMode = false;
    // A picture missing or unreadable: the cell says which in place of the
    // thumbnail.
    Picture picture = Picture::usable;
    // How far each hover button (by `Button`) has grown towards 1.1 times its
    // size; the one under the pointer grows.
    std::array<double, 5> buttonGrowth {};
};

// A cell's height for its width: 1.6 times wider than high, between 100 and
// 150 points high.
double heightFor(double width);
// Where a hover button sits in a cell.
QRectF buttonRect(const QRectF &cell, Button button);
// Where the selection mark sits in selection mode, and the favourite's star
// (moved aside from the mark in selection mode).
QRectF selectionMarkRect(const QRectF &cell);
QRectF favoriteBadgeRect(const QRectF &cell, bool selectionMode);
// The hover button at a point; none outside them.
std::optional<Button> buttonAt(const QRectF &cell, const QPointF &point);
QString toolTip(Button button, bool favorited);
// What a cell whose picture cannot be used says.
QString pictureProblemText(Picture picture);
// "2 min. ago", "3 hr. ago", "5 days ago" and so on.
QString relativeTime(const QDateTime &capturedAt, const QDateTime &now);

void paint(QPainter &p, const QRectF &cell, const HistoryItem &item, const QImage &thumbnail, const Look &look,
    const QPalette &palette, const QDateTime &now);

} // namespace HistoryGridCell

} // namespace framelark
