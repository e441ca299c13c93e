#pragma once

#include <QImage>
#include <QSize>

namespace framelark::test {

// A page of rendered text as a plain text view shows it: numbered lines
// ("Line 0001" on) drawn with a real font, most followed by a few words that
// end before the page's middle, and now and then an empty line. The right
// half stays blank and most rows are the gaps between lines, so rows repeat
// all over the page and two far-apart parts of it look much alike.
// `firstLine` numbers the top line. Drawn in DejaVu Sans, as TextFixture.
QImage textPagePicture(QSize size, int firstLine = 1, quint32 seed = 1);

// The height of one line of textPagePicture, in pixels.
constexpr int textPageLineHeight = 19;

} // namespace framelark::test
