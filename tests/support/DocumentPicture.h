#pragma once

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace framelark::test {

// A tall page that reads like text from afar: lines 16 pixels apart, each
// with 11 rows of speckled "words" and 5 blank rows, so that most rows are
// unlike any other and the gaps are blank, as on a real page.
inline QImage documentPicture(QSize size, quint32 seed = 1)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    QRandomGenerator random(seed);
    constexpr int lineHeight = 16;
    constexpr int glyphRows = 11;
    for (int line = 0; line * lineHeight < size.height(); ++line) {
        int x = 8 + int(random.bounded(24));
        const int lineEnd = size.width() - 8 - int(random.bounded(size.width() / 3 + 1));
        while (x < lineEnd) {
            const int word = 12 + int(random.bounded(60));
            const QRgb ink = qRgb(int(random.bounded(80)), int(random.bounded(80)), 40 + int(random.bounded(100)));
            for (int r = 0; r < glyphRows; ++r) {
                const int y = line * lineHeight + 2 + r;
                if (y >= size.height())
                    break;
                auto *row = reinterpret_cast<QRgb *>(page.scanLine(y));
                for (int i = 0; i < word && x + i < std::min(lineEnd, size.width()); ++i)
                    if (random.bounded(10) < 3)
                        row[x + i] = ink;
            }
            x += word + 6 + int(random.bounded(6));
        }
    }
    return page;
}

// A band of solid colour with a few marks, like a toolbar or a status bar.
inline QImage barPicture(QSize size, QRgb colour, quint32 seed)
{
    QImage bar = documentPicture(size, seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(bar.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            if (row[x] == qRgb(255, 255, 255))
                row[x] = colour;
    }
    return bar;
}

// Each channel moved by a random amount within ±amplitude.
inline QImage withNoise(const QImage &image, int amplitude, quint32 seed)
{
    QImage noisy = image.convertToFormat(QImage::Format_RGB32);
    QRandomGenerator random(seed);
    auto jitter = [&](int value) {
        return std::clamp(value + int(random.bounded(2 * amplitude + 1)) - amplitude, 0, 255);
    };
    for (int y = 0; y < noisy.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x)
            row[x] = qRgb(jitter(qRed(row[x])), jitter(qGreen(row[x])), jitter(qBlue(row[x])));
    }
    return noisy;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
inline int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])),
                std::abs(qGreen(p[col]) - qGreen(q[col])), std::abs(qBlue(p[col]) - qBlue(q[col]))});
    }
    return largest;
}

// A window that shows `page` scrolled under a fixed header and footer (full
// width), with a fixed sidebar on the left and a scroll bar on the right of
// the scrolling part when they are wider than 0.
struct ScrollingView {
    QImage page;
    QSize size;
    int header = 0;
    int footer = 0;
    int sidebar = 0;
    int scrollBar = 0;

    int viewport() const { return size.height() - header - footer; }

    // The window with the page's row `scroll` at the top of the scrolling part.
    QImage frame(int scroll) const
    {
        QImage frame(size, QImage::Format_RGB32);
        QPainter painter(&frame);
        painter.drawImage(QPoint(0, 0), barPicture(QSize(size.width(), header), qRgb(40, 60, 90), 7));
        painter.drawImage(QPoint(0, size.height() - footer), barPicture(QSize(size.width(), footer), qRgb(60, 90, 40), 8));
        const QRect scrolling(sidebar, header, size.width() - sidebar - scrollBar, viewport());
        painter.drawImage(scrolling.topLeft(), page, QRect(QPoint(0, scroll), scrolling.size()));
        if (sidebar > 0)
            painter.drawImage(QPoint(0, header), barPicture(QSize(sidebar, viewport()), qRgb(230, 230, 240), 9));
        if (scrollBar > 0) {
            const QRect track(size.width() - scrollBar, header, scrollBar, viewport());
            painter.fillRect(track, qRgb(200, 200, 200));
            const int thumb = std::max(20, viewport() * viewport() / page.height());
            const int travel = viewport() - thumb;
            const int at = page.height() > viewport() ? travel * scroll / (page.height() - viewport()) : 0;
            painter.fillRect(QRect(track.left() + 2, track.top() + at, scrollBar - 4, thumb), qRgb(90, 90, 90));
        }
        return frame;
    }

    // What stitching the frames from `firstScroll` on, ending at `lastScroll`,
    // must give: the header once, the page from the first frame's top to the
    // last frame's bottom, the footer once (no sidebar or scroll bar).
    QImage stitched(int firstScroll, int lastScroll) const
    {
        const int rows = lastScroll + viewport() - firstScroll;
        QImage result(size.width(), header + rows + footer, QImage::Format_RGB32);
        QPainter painter(&result);
        const QImage first = frame(firstScroll);
        painter.drawImage(QPoint(0, 0), first, QRect(0, 0, size.width(), header));
        painter.drawImage(QPoint(0, header), page, QRect(0, firstScroll, size.width(), rows));
        painter.drawImage(QPoint(0, header + rows), first, QRect(0, size.height() - footer, size.width(), footer));
        return result;
    }
};

} // namespace framelark::test
