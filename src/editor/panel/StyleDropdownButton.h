#pragma once

#include "editor/model/Color.h"
#include "editor/panel/PaletteGlyphs.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace framelark {

// A two-way link to one value of the style palette: how to read it now and
// how to write a new one. The palette makes them; a dropdown only uses them.
template<typename T> struct StyleBinding {
    std::function<T()> read;
    std::function<void(const T &)> write;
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

    QSize sizeHint() const override;

protected:
    void setChip(const Chip &chip);
    void paintEvent(QPaintEvent *event) override;
    // Where a popover or menu opens: below the chip, centred.
    QPoint popupPosition(QSize popupSize) const;

private:
    Chip m_chip;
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
