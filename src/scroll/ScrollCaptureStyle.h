#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace framelark {

// The colours and small pictograms the scrolling capture's overlay, live
// preview and bar share.
namespace ScrollCaptureStyle {

// A colour from six hexadecimal digits at `alpha` (0 to 1).
QColor hex(const char *digits, double alpha = 1.0);

inline QColor cyan(double alpha = 1.0)
{
    return hex("22D3EE", alpha);
}
inline QColor amber(double alpha = 1.0)
{
    return hex("F59E0B", alpha);
}
inline QColor lightGrey(double alpha = 1.0)
{
    return hex("E5E5E5", alpha);
}
// The dark ground of the cards, badges and bar.
inline QColor card(double alpha = 240.0 / 255.0)
{
    return hex("141720", alpha);
}
inline QColor cardOutline()
{
    return hex("2A2D36");
}

void drawArrow(QPainter &painter, const QRectF &box, const QColor &color, bool up);
void drawPause(QPainter &painter, const QRectF &box, const QColor &color);
void drawWarning(QPainter &painter, const QRectF &box, const QColor &color);
void drawEye(QPainter &painter, const QRectF &box, const QColor &color);
void drawCheckmark(QPainter &painter, const QRectF &box, const QColor &color);

} // namespace ScrollCaptureStyle

} // namespace framelark
