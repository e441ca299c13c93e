#pragma once

#include <QList>
#include <QRectF>

class QAbstractButton;
class QPainter;
class QWidget;

namespace framelark {

// The keyboard side of the buttons we paint ourselves: Tab reaches them,
// Space, Return and Enter press them as a click does, and while the focus
// came by the keyboard they show a ring in the desktop's highlight colour.
namespace ButtonFocus {

// Lets Tab reach the button (with the policy given: TabFocus where a click
// must leave the keys where they were) and Return and Enter press it.
void makeReachable(QAbstractButton *button, Qt::FocusPolicy policy = Qt::StrongFocus);

// Whether the button shows its ring now: it has the focus, and the focus
// came to it by the keyboard, not by a click.
bool showsRing(const QWidget &button);

// Draws the ring just inside `box`, a rounded rectangle of the corner
// radius given (a circle where the radius is half the side), when the
// button shows it: a band of the highlight colour with a thin line of the
// highlighted-text colour inside, so it stands out on a fill of the
// highlight colour too.
void paintRing(QPainter &painter, const QWidget &button, const QRectF &box, double radius);

// Puts the widgets in this order for Tab. Widgets made later (a rebuilt
// row of tiles) otherwise come last in the window, wherever they stand.
void setTabOrder(const QList<QWidget *> &widgets);

} // namespace ButtonFocus

} // namespace framelark
