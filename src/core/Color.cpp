/*
 * Converts Color to and from hexadecimal text and QColor. The parsers trim what surrounds the
 * digits, read them with scanHex and divide each byte by 255. The writers turn each component back
 * into a byte with byteOf and print it as two upper-case digits.
 */
#include "core/Color.h"

#include <cmath>
#include <cstdint>

namespace framelark {

namespace {

// Reads hexadecimal digits from the start of `text` until the first character
// that is not one; reading nothing gives 0.
std::uint64_t scanHex(const QString &text)
{
    std::uint64_t value = 0;
    for (QChar c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            break;
        value = value * 16 + std::uint64_t(digit);
    }
    return value;
}

// Components outside 0...1 are clamped rather than wrapped, so 1.2 gives 255 and -0.1 gives 0.
int byteOf(double component)
{
    if (!(component > 0)) // also NaN
        return 0;
    if (component >= 1)
        return 255;
    // For example, 0.5 gives 127 (127.5 cut down), which prints as 7F.
    return int(component * 255.0); // truncates toward zero
}

QString hexDigits(const Color &c)
{
    return QString::asprintf("%02X%02X%02X", byteOf(c.red), byteOf(c.green), byteOf(c.blue));
}

} // namespace

Color Color::fromHex(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only number signs are stripped, from both ends, so "##FF8000#" still leaves six digits.
    while (begin < end && text.at(begin) == u'#')
        ++begin;
    while (end > begin && text.at(end - 1) == u'#')
        --end;
    const QString digits = text.mid(begin, end - begin);
    // Length is checked before reading, so "FF80" or "FF800000" give white, not a partial colour.
    if (digits.size() != 6)
        return white();
    const std::uint64_t v = scanHex(digits);
    return rgb(double((v >> 16) & 0xFF) / 255.0, double((v >> 8) & 0xFF) / 255.0, double(v & 0xFF) / 255.0, 1.0);
}

Color Color::fromFlexibleHex(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    const QString digits = text.mid(begin, end - begin);
    std::uint64_t r = 0, g = 0, b = 0, a = 255;
    switch (digits.size()) {
    case 3: {
        const std::uint64_t v = scanHex(digits);
        // Multiplying a nibble by 17 repeats it as a byte: "F80" gives red 15*17 = 255, green 8*17
        // = 136 (0x88) and blue 0.
        r = (v >> 8) * 17;
        g = ((v >> 4) & 0xF) * 17;
        b = (v & 0xF) * 17;
        break;
    }
    case 6: {
        const std::uint64_t v = scanHex(digits);
        r = v >> 16;
        g = (v >> 8) & 0xFF;
        b = v & 0xFF;
        break;
    }
    case 8: {
        const std::uint64_t v = scanHex(digits);
        // Alpha comes first here, so "80FF0000" is red with alpha 0x80 = 128.
        a = v >> 24;
        r = (v >> 16) & 0xFF;
        g = (v >> 8) & 0xFF;
        b = v & 0xFF;
        break;
    }
    default:
        break;
    }
    return rgb(double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, double(a) / 255.0);
}

QString Color::hexString() const
{
    return QLatin1Char('#') + hexDigits(*this);
}

QString Color::hexStringWithoutHash() const
{
    return hexDigits(*this);
}

QColor Color::toQColor() const
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

Color Color::fromQColor(const QColor &color)
{
    // toRgb converts a colour held in another spec, such as HSV, so that redF and the others read
    // RGB components.
    const QColor c = color.toRgb();
    return rgb(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

} // namespace framelark
