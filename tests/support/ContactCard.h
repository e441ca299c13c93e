#pragma once

#include "support/TextFixture.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace framelark::test {

// A card of a web page's contact table as a browser draws it: a 100 px
// photo beside the card's title, the table's header and its first rows, the
// rest of the table below the photo's bottom edge. DejaVu Sans 11 px (the
// title 14 px, the header in grey), light or dark.
struct ContactCard {
    struct Cell {
        QString text;
        // The glyphs' box: where the cell's ink is.
        QRect ink;
        // Holds an e-mail address or a phone number.
        bool personal = false;
    };

    QImage image;
    QRect photo;
    // The title, the header's cells, then each row's cells, top to bottom.
    QList<Cell> cells;

    static ContactCard render(TextFixture::Theme theme);
};

} // namespace framelark::test
