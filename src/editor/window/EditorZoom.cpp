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
    const double w = available.width(), h = available.height();
    const double cw = canvas.width(), ch = canvas.height();
    if (!(w > 0 && h > 0 && cw > 0 && ch > 0))
        return 1.0;
    const double fit = ch / cw > 2.0 ? w / cw : std::min(w / cw, h / ch);
    return std::min(fit, 1.0);
}

QString percentText(double level)
{
    return QString::number(static_cast<qint64>(std::trunc(level * 100))) + QLatin1Char('%');
}

} // namespace framelark::EditorZoom
