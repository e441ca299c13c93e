/*
 * Adapts Qt sizes to EditorZoomRules and writes a zoom scale as a whole percentage.
 */
#include "editor/window/EditorZoom.h"

#include <cmath>

namespace framelark::EditorZoom {

double fitScale(QSizeF available, QSizeF canvas, double devicePixelRatio)
{
    return EditorZoomRules::fitScale(
        available.width(), available.height(), canvas.width(), canvas.height(), devicePixelRatio);
}

QString percentText(double scale)
{
    // A scale of 1.2999999999 gives 129.99999999 + 0.000001, cut to 130, so "130%" rather than
    // "129%".
    return QString::number(static_cast<qint64>(std::trunc(scale * 100 + 1e-6))) + QLatin1Char('%');
}

} // namespace framelark::EditorZoom
