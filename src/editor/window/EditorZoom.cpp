#include "editor/window/EditorZoom.h"

#include <algorithm>
#include <cmath>

namespace framelark::EditorZoom {

double clamped(double level)
{
    if (!std::isfinite(level))
        return 1.0;
    return std::clamp(level, minimum, maximum);
}

double zoomedIn(double level)
{
    return clamped(level * step);
}

double zoomedOut(double level)
{
    return clamped(level / step);
}

double fitScale(QSizeF available, QSizeF canvas)
{
    return EditorZoomRules::fitScale(available.width(), available.height(), canvas.width(), canvas.height());
}

QString percentText(double level)
{
    return QString::number(static_cast<qint64>(std::trunc(level * 100))) + QLatin1Char('%');
}

} // namespace framelark::EditorZoom
