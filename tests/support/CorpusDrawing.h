#pragma once

// What the reading corpus's pictures are drawn with: its fonts (those of
// fonts-dejavu-core), their metrics as the pictures give them, and a canvas.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace framelark::test::corpus {

QFontMetricsF metricsOf(const QFont &font);
QFont sans(int pixelSize, bool bold = false);
QFont mono(int pixelSize, bool bold = false);
QFont serif(int pixelSize, bool bold = false);

// Tabs as blanks to the next multiple of eight.
QString expandTabs(const QString &line);

// Leading blanks counted from the least of the lines.
QStringList flushLeft(QStringList lines);

// A table's cell as drawn: a cell of code starts with "`", which is not
// drawn.
QString cellText(const QString &cell);

// A table's rows as read: each row's cells that hold something, one blank
// between them.
QStringList tableLines(const QList<QStringList> &rows);

// Marks each character of `line` that a named group of `pattern` matched
// with that group's mark (the first of `groups` that matched), as a
// highlighter colours code.
template<typename Mark>
void markGroups(const QRegularExpression &pattern, const QString &line,
    const std::vector<std::pair<const char *, Mark>> &groups, std::vector<Mark> &marks)
{
    for (auto it = pattern.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        for (const auto &[name, mark] : groups) {
            const QString group = QString::fromLatin1(name);
            if (match.capturedLength(group) > 0) {
                std::fill_n(marks.begin() + match.capturedStart(group), match.capturedLength(group), mark);
                break;
            }
        }
    }
}

// A page's picture with the painter set up for smoothed text.
struct Canvas {
    QImage image;
    QPainter painter;

    Canvas(QSize size, const QColor &fill)
        : image(size, QImage::Format_RGB32)
    {
        image.fill(fill);
        painter.begin(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
    }
};

} // namespace framelark::test::corpus
