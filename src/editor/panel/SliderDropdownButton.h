#pragma once

#include "editor/panel/StyleDropdownButton.h"

#include <QPointer>

#include <QLabel>
#include <QSlider>

namespace framelark {

// A style dropdown whose choice is a slider in a popover under the chip,
// with the value as text above it. The slider writes every value it passes
// and the popover stays open while it is used; a click outside closes it.
// Everything written while the popover is open (drags, keys, the wheel) is
// one edit of the palette.
class SliderDropdownButton : public StyleDropdownButton
{
    Q_OBJECT
public:
    struct Range {
        double minimum = 0;
        double maximum = 1;
        double step = 1;
    };
    struct Look {
        PaletteGlyph glyph;
        QString helpTag;
        // The chip's value text and the popover's, for a bound value.
        std::function<QString(double)> chipText;
        std::function<QString(double)> popoverText;
    };

    SliderDropdownButton(Range range, StyleBinding<double> binding, Look look, QWidget *parent = nullptr);
    ~SliderDropdownButton() override;

    void refresh() override;
    const Range &range() const { return m_range; }
    QSlider *slider() const { return m_slider; }
    QLabel *popoverLabel() const { return m_label; }

private:
    void togglePopover();
    void endEdit();

    Range m_range;
    StyleBinding<double> m_binding;
    Look m_look;
    QPointer<QSlider> m_slider;
    QPointer<QLabel> m_label;
    bool m_editOpen = false;
};

} // namespace framelark
