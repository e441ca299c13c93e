#pragma once

#include <QColor>
#include <QString>

namespace framelark {

// An sRGB colour with its components as stored, 0...1. Document values keep
// colours in this form because they compare exactly: two colours are equal
// only when all four components are.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const Color &) const = default;

    static Color rgb(double red, double green, double blue, double alpha = 1.0) { return {red, green, blue, alpha}; }

    // Six hexadecimal digits (RRGGBB) with any number of "#" around them, as the
    // settings store solid colours. Any other length gives white; digits are
    // read up to the first character that is not one (so "GG0000" is black).
    static Color fromHex(const QString &text);
    // Three (RGB), six (RRGGBB) or eight (AARRGGBB) digits, with anything that is
    // not a letter or digit trimmed from both ends; any other length gives
    // opaque black.
    static Color fromFlexibleHex(const QString &text);

    // "#RRGGBB" in upper case, each component times 255 truncated.
    QString hexString() const;
    // "RRGGBB", as hexString() without the number sign.
    QString hexStringWithoutHash() const;

    QColor toQColor() const;
    static Color fromQColor(const QColor &color);

    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    // Pure red, as opposed to the softer systemRed of the palette.
    static Color plainRed() { return {1, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }

    // The palette's named colours.
    static Color systemRed() { return rgb(255 / 255.0, 59 / 255.0, 48 / 255.0); }
    static Color systemYellow() { return rgb(255 / 255.0, 204 / 255.0, 0 / 255.0); }
    static Color systemGreen() { return rgb(52 / 255.0, 199 / 255.0, 89 / 255.0); }
    static Color systemBlue() { return rgb(0 / 255.0, 122 / 255.0, 255 / 255.0); }
    static Color systemPink() { return rgb(255 / 255.0, 45 / 255.0, 85 / 255.0); }
    static Color systemOrange() { return rgb(255 / 255.0, 149 / 255.0, 0 / 255.0); }
    static Color systemPurple() { return rgb(175 / 255.0, 82 / 255.0, 222 / 255.0); }

    // Accent of selections in the side panel.
    static Color selectionAccent() { return rgb(0.0, 0.4, 1.0, 1.0); }
};

} // namespace framelark
