/*
 * Builds the overlays' shared font from the application font, and their accent colour at a chosen
 * alpha.
 */
#include "capture/OverlayStyle.h"

#include <QApplication>

namespace framelark::OverlayStyle {

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor accent(int alpha)
{
    QColor color(10, 132, 255);
    color.setAlpha(alpha);
    return color;
}

} // namespace framelark::OverlayStyle
