#pragma once

#include "platform/TextRecognizer.h"

#include <QList>
#include <QRect>
#include <QString>

namespace framelark {

// Puts recognised lines in reading order and gives them back their spacing.
//
// A screenshot's lines come as pieces: the line finder parts a line where
// its glyphs stand far apart (table cells, a comment far right of its
// code), and columns beside each other (a sidebar beside a page) have
// baselines that meet only now and then. So: pieces side by side with a
// clear gap between them that runs down past several lines are columns,
// each read whole, left before right, unless their pieces sit on the same
// baselines row after row, as a table's cells do; those, and pieces of one
// line, are joined into one row. What runs across the gap (a heading, a top
// bar with its links beside it) is a row between the columns' stretches.
// A rule down between two columns beside all of their lines (a terminal's
// border between two panes) parts them even where their lines share
// baselines. Within a row, wide gaps between words become as many blanks
// as characters would fill them; a row that starts further right than its
// column gets as many leading blanks.
class TextLayout
{
public:
    struct Row {
        // The row's text with its inner spacing, without leading blanks.
        QString text;
        // Blanks before the text: the row's indentation in its column.
        int indent = 0;
        // The row's box in the picture's pixels.
        QRect box;
        // The lowest confidence of the pieces it was joined from.
        float confidence = 0;
        // Set on the first row of each column after the first, and on a row
        // after a gap of more than a line in its column.
        bool afterGap = false;

        bool operator==(const Row &) const = default;
    };

    // The lines' rows, in reading order; `dividers` are the boxes of the
    // rules down the picture that part what stands on their two sides.
    static QList<Row> arrange(const std::vector<RecognizedLine> &lines, const std::vector<QRect> &dividers = {});

    // The rows as text: each on a line of its own with its indentation, an
    // empty line where a row comes after a gap.
    static QString text(const QList<Row> &rows);
};

} // namespace framelark
