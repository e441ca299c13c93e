#pragma once

#include "core/Color.h"
#include "editor/panel/PaletteGlyphs.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace framelark {

// A two-way link to one value of the style palette: how to read it now and
// how to write a new one, and how to mark a run of writes (a popover slider
// dragged, a colour dialog open) as one edit, kept or dropped as a whole.
// The palette makes them; a dropdown only uses them.
template<typename T> struct StyleBinding {
    std::function<T()> read;
    std::function<void(const T &)> write;
    std::function<void()> beginEdit = [] {};
    std::function<void(bool keep)> endEdit = [](bool) {};
};

// The base of the palette's style dropdowns: a 28 px chip on the dark strip
// showing the current value (a symbol, a number, a colour swatch and a
// chevron, as the member chooses), which opens the member's choices. Each
// member reads its binding again on refresh().
class StyleDropdownButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Chip {
        std::optional<PaletteGlyph> glyph;
        QString valueText;
        bool tabularDigits = true;
        std::optional<Color> swatch;
        bool chevron = true;

        bool operator==(const Chip &) const = default;
    };

    explicit StyleDropdownButton(QWidget *parent = nullptr);

    const Chip &chip() const { return m_chip; }
    // Reads the binding again and shows it.
    virtual void refresh() = 0;
    // The popover of a slider or colour member while it is open.
    bool isPopoverOpen() const { return m_popover && m_popover->isVisible(); }
    QFrame *popover() const { return m_popover; }

    QSize sizeHint() const override;

protected:
    void setChip(const Chip &chip);
    void paintEvent(QPaintEvent *event) override;
    // Where a popover or menu opens: below the chip, centred.
    QPoint popupPosition(QSize popupSize) const;
    // A new, empty popover with a column of the given margins and spacing,
    // to be filled and then shown with showPopover(). A click outside closes
    // it (without reaching the chip, which would open it again).
    QVBoxLayout *makePopover(int margins, int spacing);
    void showPopover();
    void closePopover();

private:
    Chip m_chip;
    QPointer<QFrame> m_popover;
};

// Whether a bound colour matches a preset: red, green and blue each differ
// by less than 0.01; alpha is not compared.
bool colorsMatch(const Color &bound, const Color &preset);
// A number as the chips print it: cut toward zero, so 12.7 reads 12.
qint64 wholeNumber(double value);
// A fraction as a percentage cut toward zero: 0.35 reads "35%", 1.0
// "100%", and 0.29 "28%" (0.29 times 100 is just below 29 in binary).
QString percentText(double fraction);

} // namespace framelark
