/*
 * Turns a byte count into short text in decimal (1000-based) units. It picks the unit by how the
 * value rounds at that unit's precision, then trims trailing zeros from the number.
 */
#include "history/ByteCountText.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace framelark {

QString byteCountText(qint64 bytes)
{
    // Negative counts read as zero as well.
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    struct Unit {
        const char *name;
        int decimals;
    };
    constexpr std::array units {Unit {"KB", 0}, Unit {"MB", 1}, Unit {"GB", 2}, Unit {"TB", 2}, Unit {"PB", 2}};
    double value = double(bytes) / 1000.0;
    std::size_t unit = 0;
    // A value that rounds up to 1000 moves on to the next unit.
    const auto rounded = [&] {
        const double scale = std::pow(10.0, units[unit].decimals);
        return std::round(value * scale) / scale;
    };
    // For example, 999,950 bytes is 999.95 KB, which rounds to 1000 at zero decimals. It moves on
    // to 0.99995 MB, rounds to 1.0 at one decimal, and prints as "1 MB". PB is the last unit, so
    // larger counts stay in PB.
    while (unit + 1 < units.size() && rounded() >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    const QLocale c = QLocale::c();
    QString number = c.toString(value, 'f', units[unit].decimals);
    // "1.0 MB" reads "1 MB".
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return QStringLiteral("%1 %2").arg(number, QLatin1String(units[unit].name));
}

} // namespace framelark
