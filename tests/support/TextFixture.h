#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace framelark::test {

// A screenshot of rendered UI text whose every line is known: a sidebar of
// short labels on a panel of its own colour, beside a page of sentences, the
// two columns with different line spacing so that their baselines meet only
// now and then. Drawn in DejaVu Sans (the Debian package fonts-dejavu-core).
struct TextFixture {
    enum class Theme { light, dark };
    // The sidebar's width: the page's column starts right of it.
    static constexpr int sidebarWidth = 280;

    struct Line {
        QString text;
        // Where it was drawn: its font's full height, in pixels.
        QRect rect;
    };

    QImage image;
    QList<Line> lines;

    static TextFixture render(int pixelSize, Theme theme, QSize size = QSize(1920, 1080));
    // The fixture's font, loaded from its file on first use.
    static QString fontFamily();

    // The share of the fixture's characters read right: each read line
    // belongs to the drawn line under its centre; a drawn line's reading is
    // its pieces left to right, compared by edit distance. Read lines that
    // belong to no drawn line count as wrong characters too.
    struct Reading {
        QString text;
        QRect box;
    };
    double characterAccuracy(const QList<Reading> &readings, QString *differences = nullptr) const;
};

// The edit distance between two texts, in characters.
int editDistance(const QString &a, const QString &b);

} // namespace framelark::test
