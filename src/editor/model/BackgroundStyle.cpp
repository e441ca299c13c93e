/*
 * Turns a background style into one line of text for traces and logs, such as "blurred(Medium)".
 * std::visit with an Overloaded set picks one lambda for each case of the variant, and a local
 * helper writes a gradient's geometry.
 */
#include "editor/model/BackgroundStyle.h"
#include "core/Overloaded.h"

namespace framelark {

namespace {

// Anything not linear is read as radial: linear prints its angle, radial its centre's x and y.
QString describe(const GradientType &type)
{
    if (const auto *linear = type.as<GradientType::Linear>())
        return QStringLiteral("linear(angle: %1)").arg(linear->angle);
    const auto *radial = type.as<GradientType::Radial>();
    return QStringLiteral("radial(center: (%1, %2))").arg(radial->center.x).arg(radial->center.y);
}

} // namespace

QString BackgroundStyle::description() const
{
    return std::visit(
        Overloaded {
            [](const Solid &s) { return QStringLiteral("solid(%1)").arg(s.color.hexString()); },
            [](const Gradient &g) {
                QStringList stops;
                // Each stop becomes "colour@location" in stop order, so two stops at 0 and 1 read
                // "A@0, B@1", where A and B are their hex strings.
                for (const auto &stop : g.config.stops)
                    stops << QStringLiteral("%1@%2").arg(stop.color.hexString()).arg(stop.location);
                return QStringLiteral("gradient(%1, [%2])")
                    .arg(describe(g.config.type), stops.join(QStringLiteral(", ")));
            },
            [](const Wallpaper &w) {
                const auto &source = w.config.source;
                // The source's case picks the tag, so a system picture prints as
                // "wallpaper(system(URL))".
                return QStringLiteral("wallpaper(%1(%2))")
                    .arg(source.is<WallpaperSource::System>() ? QStringLiteral("system") : QStringLiteral("custom"),
                        source.url().toString());
            },
            [](const Blurred &b) { return QStringLiteral("blurred(%1)").arg(rawValue(b.intensity)); },
            [](const Transparent &) { return QStringLiteral("transparent"); },
        },
        value);
}

} // namespace framelark
