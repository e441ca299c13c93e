#pragma once

#include <QString>

namespace framelark {

// Luminance class of an analysed edge colour.
enum class BackgroundType { light, dark, midTone };

// light above 0.6, dark below 0.4, midTone in between (both bounds included).
inline BackgroundType backgroundTypeForLuminance(double luminance)
{
    if (luminance > 0.6)
        return BackgroundType::light;
    if (luminance < 0.4)
        return BackgroundType::dark;
    return BackgroundType::midTone;
}

// The case name, as log lines print it.
inline QString name(BackgroundType type)
{
    switch (type) {
    case BackgroundType::light:
        return QStringLiteral("light");
    case BackgroundType::dark:
        return QStringLiteral("dark");
    case BackgroundType::midTone:
        return QStringLiteral("midTone");
    }
    return {};
}

} // namespace framelark
