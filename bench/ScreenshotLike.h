/*
 * Draws a fixed, desktop-like picture of any size into a QImage: flat panels and text with
 * QPainter, then a photo area written pixel by pixel. A seeded pseudo-random sequence picks each
 * text line's colour and offset and each photo pixel's noise, so equal sizes always give equal
 * pictures.
 */
#pragma once

// Pictures the benchmarks share.

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace framelark::bench {

// A deterministic picture that looks like a desktop: a title bar, a dark
// sidebar with labels, a light page of text, a toolbar of buttons and a
// photo with a noisy gradient.
inline QImage screenshotLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 248));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // At 1080 rows the title bar is 36 pixels tall; the font below gets 13 pixels and a 19-pixel
    // line pitch.
    const int titleHeight = height / 30;
    painter.fillRect(0, 0, width, titleHeight, QColor(52, 54, 60));
    const int sidebarWidth = width / 6;
    painter.fillRect(0, titleHeight, sidebarWidth, height - titleHeight, QColor(36, 38, 44));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(10, height / 80));
    painter.setFont(font);
    const int lineHeight = font.pixelSize() * 3 / 2;

    painter.setPen(QColor(220, 220, 225));
    // Labels sit every two lines and stop a line short of the bottom edge.
    for (int i = 0, y = titleHeight + lineHeight * 2; y < height - lineHeight; ++i, y += lineHeight * 2)
        painter.drawText(lineHeight, y, QStringLiteral("Folder %1 - Projects and notes").arg(i));

    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog while 1234567890 results load; "
                                         "settings, history, capture region, window, screen and scrolling text. ");
    const int pageLeft = sidebarWidth + lineHeight;
    const int pageRight = width * 3 / 5;
    // A linear congruential step with a fixed seed; `next` returns the top 24 bits of the new
    // state.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int y = titleHeight + lineHeight * 2; y < height - lineHeight; y += lineHeight) {
        // Values 2 and 3 both give near-black, so about half the lines are dark, a quarter blue
        // and a quarter red.
        const int colour = int(next() % 4);
        painter.setPen(colour == 0 ? QColor(30, 90, 200) : colour == 1 ? QColor(180, 40, 40) : QColor(30, 30, 30));
        // The start falls in the first half of the phrase, and the whole phrase is appended, so
        // every line is at least one phrase long.
        const int start = int(next() % quint32(words.size() / 2));
        painter.drawText(
            QRect(pageLeft, y - lineHeight, pageRight - pageLeft, lineHeight), Qt::AlignLeft, words.mid(start) + words);
    }

    // A toolbar of rounded buttons.
    for (int x = pageRight + lineHeight; x + lineHeight * 4 < width; x += lineHeight * 5) {
        painter.setBrush(QColor(70, 130, 220));
        painter.setPen(Qt::NoPen);
        // Each button is four lines wide, with a one-line gap before the next.
        painter.drawRoundedRect(QRect(x, titleHeight + lineHeight, lineHeight * 4, lineHeight * 2), 6, 6);
    }

    // A photo: a smooth gradient with sensor-like noise.
    const QRect photo(
        pageRight + lineHeight, titleHeight + lineHeight * 4, width - pageRight - lineHeight * 2, height / 2);
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            const int noise = int(next() % 17) - 8;
            // Across the photo, red rises from 40 towards 220 and blue falls from 200 towards 100;
            // down it, green rises from 80 towards 200; noise of -8 to +8 is clamped to 0..255.
            const int r = std::clamp(40 + (x - photo.left()) * 180 / photo.width() + noise, 0, 255);
            const int g = std::clamp(80 + (y - photo.top()) * 120 / photo.height() + noise, 0, 255);
            const int b = std::clamp(200 - (x - photo.left()) * 100 / photo.width() + noise, 0, 255);
            row[x] = qRgb(r, g, b);
        }
    }
    painter.end();
    return image;
}

} // namespace framelark::bench
