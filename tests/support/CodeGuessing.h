#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <vector>

namespace framelark::test {

// What a guesser of a redacted short code works with: knowing the font,
// the size and the place, they redact every candidate code the same way and
// keep the one whose pixels come closest to the redacted picture.

// "Code: 0000" to "Code: 9999" in DejaVu Sans, black on white; `line` (when
// given) is set to the text's box with a margin of two pixels.
inline QImage codeLine(int code, int pixelSize, QRect *line = nullptr)
{
    QImage image(pixelSize * 8, pixelSize * 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    const QString text = QStringLiteral("Code: %1").arg(code, 4, 10, QLatin1Char('0'));
    const QPoint at(pixelSize / 2, pixelSize * 2);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(at, text);
    if (line)
        *line = QFontMetrics(font).boundingRect(text).translated(at).adjusted(-2, -2, 2, 2);
    return image;
}

// What the guesser tries: every 100th code, and the true code with its
// neighbours, which differ from it in the last digit only.
inline std::vector<int> candidateCodes(int secret)
{
    std::vector<int> codes;
    for (int code = 0; code < 10000; code += 100)
        codes.push_back(code);
    for (int code = secret - 5; code <= secret + 5; ++code)
        if (code % 100 != 0)
            codes.push_back(code);
    return codes;
}

// The sum of squared differences of two pictures of one size, over the
// colour channels.
inline double pictureDistance(const QImage &a, const QImage &b)
{
    double d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int r = qRed(p) - qRed(q), g = qGreen(p) - qGreen(q), bl = qBlue(p) - qBlue(q);
            d += r * r + g * g + bl * bl;
        }
    return d;
}

} // namespace framelark::test
