#pragma once

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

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
// the scrolling part when they are wider than 0. The fields after
// `scrollBar` draw what windows of real programs add around their content.
struct ScrollingView {
    QImage page;
    QSize size;
    int header = 0;
    int footer = 0;
    int sidebar = 0;
    int scrollBar = 0;
    // The sidebar's own picture (a table of contents) in place of a plain
    // panel: it scrolls with the page for its first `stickAt` rows, then
    // stays where it is (a sticky sidebar). With no picture the panel never
    // moves.
    QImage sidebarPicture;
    int stickAt = 0;
    // Rows under the header that belong to the page but stay (a page's own
    // fixed bar): the scroll bar runs beside them, and their shadow darkens
    // the first `shadow` rows of the page under them.
    int pageBar = 0;
    int shadow = 0;
    // A scroll bar as browsers and toolkits draw it: arrows at both ends and
    // a thumb with round ends, smoothed.
    bool drawnScrollBar = false;
    // The pointer is over the scroll bar or pressed on it: the thumb is
    // drawn darker, where it stands.
    bool thumbLit = false;
    // A line of `lineHeight` rows: the footer's first `statusLine` rows say
    // which line is at the top (a pager's prompt, in reverse video, with the
    // cursor after it); `ringOnTopLine` draws a dotted ring around the line at
    // the top (a list's active item after Page Down).
    int lineHeight = 0;
    int statusLine = 0;
    bool ringOnTopLine = false;
    // What the status line says instead (a pager's prompt for a file, the
    // same wherever it is).
    QString status;
    // The cursor after the prompt is off: it blinks.
    bool cursorOff = false;
    // The cursor is a bar under its cell (an underline), not a block.
    bool cursorUnderline = false;
    // How far the window scrolls for a wheel click, an arrow key and Page
    // Down; 0: 60 rows, 19 rows and the scrolling part less 44 rows.
    int wheelStep = 0;
    int lineStep = 0;
    int pageStep = 0;
    // Every other wheel click moves this far instead (a word processor's
    // clicks, rounded to its own units); 0: all move by `wheelStep`.
    int otherWheelStep = 0;
    // A wheel click and an arrow key move the view by this many rows, a
    // fraction of a row more (a viewer whose step follows its height): the
    // window shows the page from the row its position comes to, rounded
    // down, so one click moves a row further than the one before now and
    // then. 0: whole rows, by `wheelStep` and `lineStep`.
    double wheelRows = 0;
    double lineRows = 0;
    // The page's lines, each this many rows, are placed one by one: in a
    // frame, one in 37 is drawn a row lower than the page has it, another
    // one at each scroll. 0: the page moves as one.
    int roundedLines = 0;

    // Whether line `line` of the page stands a row low at `scroll`.
    bool lineLow(int line, int scroll) const
    {
        if (roundedLines <= 0)
            return false;
        // At most one line of a window's 37 rounds the other way.
        return (line * 7 + scroll / 4) % 37 == 0;
    }

    // The first row of the scrolling part, and its height.
    int top() const { return header + pageBar; }
    int viewport() const { return size.height() - top() - footer; }

    // The window with the page's row `scroll` at the top of the scrolling part.
    QImage frame(int scroll) const
    {
        QImage frame(size, QImage::Format_RGB32);
        QPainter painter(&frame);
        painter.drawImage(QPoint(0, 0), barPicture(QSize(size.width(), header), qRgb(40, 60, 90), 7));
        painter.drawImage(QPoint(0, size.height() - footer), barPicture(QSize(size.width(), footer), qRgb(60, 90, 40), 8));
        const QRect scrolling(sidebar, top(), size.width() - sidebar - scrollBar, viewport());
        painter.drawImage(scrolling.topLeft(), page, QRect(QPoint(0, scroll), scrolling.size()));
        for (int line = scroll / std::max(1, roundedLines); roundedLines > 0 && line * roundedLines < scroll + viewport();
             ++line) {
            if (!lineLow(line, scroll))
                continue;
            // The line a row lower, over the first row of the gap below it.
            const int from = std::max(line * roundedLines, scroll);
            const int to = std::min((line + 1) * roundedLines - 1, scroll + viewport() - 1);
            if (to > from)
                painter.drawImage(QPoint(scrolling.left(), scrolling.top() + from - scroll + 1), page,
                    QRect(0, from, scrolling.width(), to - from));
        }
        if (pageBar > 0) {
            painter.drawImage(
                QPoint(0, header), barPicture(QSize(size.width() - scrollBar, pageBar), qRgb(250, 250, 252), 10));
            for (int r = 0; r < shadow; ++r) {
                auto *row = reinterpret_cast<QRgb *>(frame.scanLine(top() + r));
                const int keep = 200 + 50 * (r + 1) / (shadow + 1);
                for (int x = 0; x < size.width() - scrollBar; ++x)
                    row[x] = qRgb(qRed(row[x]) * keep / 256, qGreen(row[x]) * keep / 256, qBlue(row[x]) * keep / 256);
            }
        }
        if (sidebar > 0 && sidebarPicture.isNull())
            painter.drawImage(QPoint(0, top()), barPicture(QSize(sidebar, viewport()), qRgb(230, 230, 240), 9));
        else if (sidebar > 0)
            painter.drawImage(QPoint(0, top()), sidebarPicture,
                QRect(0, std::min(scroll, stickAt), sidebar, viewport()));
        if (scrollBar > 0 && drawnScrollBar) {
            drawScrollBar(painter, scroll);
        } else if (scrollBar > 0) {
            const QRect track(size.width() - scrollBar, header, scrollBar, viewport());
            painter.fillRect(track, qRgb(200, 200, 200));
            const int thumb = std::max(20, viewport() * viewport() / page.height());
            const int travel = viewport() - thumb;
            const int at = page.height() > viewport() ? travel * scroll / (page.height() - viewport()) : 0;
            painter.fillRect(QRect(track.left() + 2, track.top() + at, scrollBar - 4, thumb),
                thumbLit ? qRgb(50, 50, 50) : qRgb(90, 90, 90));
        }
        if (ringOnTopLine && lineHeight > 0) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(QRect(scrolling.left(), scrolling.top(), scrolling.width() - 1, lineHeight - 1));
        }
        if (statusLine > 0 && lineHeight > 0) {
            const QRect prompt(0, size.height() - footer, size.width() - scrollBar, statusLine);
            painter.fillRect(prompt, Qt::black);
            QFont font = painter.font();
            font.setPixelSize(statusLine - 4);
            painter.setFont(font);
            painter.setPen(Qt::white);
            const QString text = !status.isEmpty()
                ? status
                : QStringLiteral("Manual page bash(1) line %1 (press h for help or q to quit)").arg(scroll / lineHeight + 1);
            painter.drawText(prompt.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            const int end = 4 + painter.fontMetrics().horizontalAdvance(text);
            if (!cursorOff && cursorUnderline)
                painter.fillRect(QRect(end, prompt.bottom() - 1, statusLine / 2, 2), Qt::white);
            else if (!cursorOff)
                painter.fillRect(QRect(end, prompt.top() + 1, statusLine / 2, statusLine - 2), Qt::white);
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

private:
    void drawScrollBar(QPainter &painter, int scroll) const
    {
        const QRect track(size.width() - scrollBar, header, scrollBar, pageBar + viewport());
        painter.fillRect(track, qRgb(252, 252, 252));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(139, 139, 139));
        const double middle = track.left() + scrollBar / 2.0;
        const double half = scrollBar / 4.0;
        const QPointF up[] = {{middle - half, track.top() + scrollBar * 0.65}, {middle + half, track.top() + scrollBar * 0.65},
            {middle, track.top() + scrollBar * 0.3}};
        painter.drawPolygon(up, 3);
        const QPointF down[] = {{middle - half, track.bottom() - scrollBar * 0.65},
            {middle + half, track.bottom() - scrollBar * 0.65}, {middle, track.bottom() - scrollBar * 0.3}};
        painter.drawPolygon(down, 3);
        const int travelTop = track.top() + scrollBar;
        const int length = track.height() - 2 * scrollBar;
        const int thumb = std::max(20, length * viewport() / page.height());
        const int at = page.height() > viewport() ? (length - thumb) * scroll / (page.height() - viewport()) : 0;
        if (thumbLit)
            painter.setBrush(QColor(96, 96, 96));
        painter.drawRoundedRect(QRectF(track.left() + 3, travelTop + at, scrollBar - 6, thumb), 3.5, 3.5);
        painter.restore();
    }
};

} // namespace framelark::test
