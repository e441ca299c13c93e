#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QMessageBox;
class QVBoxLayout;
class QWidget;

namespace framelark {

// The text styles and colour roles the Preferences pages and the first-run
// window share, derived from the desktop's font and palette so that they
// follow a light or a dark theme.
namespace PageStyle {

enum class TextStyle { body, headline, subheadline, caption, title, title2 };
enum class Tone { primary, secondary, tertiary };

QFont font(const QFont &base, TextStyle style);
// The text colour of a tone: the palette's text at full, half and a quarter
// strength.
QColor textColor(const QPalette &palette, Tone tone);
// The colour of chosen and prominent things.
QColor accent(const QPalette &palette);
// The neutral colour that fills quiet backgrounds (at a low opacity).
QColor secondaryFill(const QPalette &palette, double opacity);
// The background of small controls such as rows and key caps.
QColor controlBackground(const QPalette &palette);
// The fill of the boxes and fields standing on a control background (check
// boxes, text fields). A style draws their edge darker than the window,
// which shows on a light row; on a dark row it does not, so there the fill
// itself is a tone lighter than the row.
QColor fieldBackground(const QPalette &palette);

// A label in a text style and tone; long texts wrap.
QLabel *label(const QString &text, TextStyle style = TextStyle::body, Tone tone = Tone::primary,
    QWidget *parent = nullptr);
// Sets a label's text colour.
void setTone(QLabel *label, Tone tone);
// Fills a page with a frameless area that scrolls up and down, and gives
// the column inside it (with the pages' margins) for the page's content.
QVBoxLayout *scrollingColumn(QWidget *page, int spacing);

// Widens a message box to the room its title takes in a title bar: a box
// sizes itself to its texts alone, and the window manager's buttons beside
// the title then cut it.
void makeRoomForTitle(QMessageBox *box);

// A number as pages print it: cut toward zero to a whole number ("12.7"
// reads 12). A damaged value (NaN, beyond 64 bits) reads as 0 or the nearest
// end instead of overflowing.
qint64 wholeNumber(double value);

} // namespace PageStyle

} // namespace framelark
