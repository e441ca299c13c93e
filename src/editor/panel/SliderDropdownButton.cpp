/*
 * Maps a range of doubles onto an integer slider, so slider position n stands for minimum plus n
 * times step. Opening the popover builds the label and the slider and starts one palette edit, and
 * the edit ends when the popover is destroyed. refresh() pushes the bound value to the chip, the
 * label and the slider without feeding it back.
 */
#include "editor/panel/SliderDropdownButton.h"

#include "editor/panel/PanelStyle.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace framelark {

SliderDropdownButton::SliderDropdownButton(Range range, StyleBinding<double> binding, Look look, QWidget *parent)
    : StyleDropdownButton(parent)
    , m_range(range)
    , m_binding(std::move(binding))
    , m_look(std::move(look))
{
    setToolTip(m_look.helpTag);
    connect(this, &QAbstractButton::clicked, this, &SliderDropdownButton::togglePopover);
    refresh();
}

SliderDropdownButton::~SliderDropdownButton()
{
    // A popover going with its dropdown (the tool changed) ends its edit.
    endEdit();
    // The popover itself goes later, with the base: by then this part of the
    // button is gone, and must not hear of it.
    if (QWidget *open = popover())
        disconnect(open, nullptr, this, nullptr);
}

void SliderDropdownButton::endEdit()
{
    // std::exchange clears the flag first, so the edit ends exactly once, whether the popover's
    // destruction or the destructor gets here first.
    if (std::exchange(m_editOpen, false))
        m_binding.endEdit(true);
}

void SliderDropdownButton::refresh()
{
    const double value = m_binding.read();
    setChip({m_look.glyph, m_look.chipText(value), true, std::nullopt, false});
    if (m_label)
        m_label->setText(m_look.popoverText(value));
    if (m_slider && !m_slider->isSliderDown()) {
        const QSignalBlocker quiet(m_slider);
        // For example, with opacity from 0.1 to 1.0 by 0.05, a value of 0.35 sits at lround(0.25 /
        // 0.05) = 5. The blocker stops this move from writing the value back.
        m_slider->setValue(int(std::lround((value - m_range.minimum) / m_range.step)));
    }
}

void SliderDropdownButton::togglePopover()
{
    if (isPopoverOpen()) {
        closePopover();
        return;
    }
    QVBoxLayout *column = makePopover(10, 8);
    auto *label = new QLabel;
    label->setFont(PanelStyle::font(label->font(), 12, QFont::Medium));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setFixedWidth(100);
    slider->setRange(0, int(std::lround((m_range.maximum - m_range.minimum) / m_range.step)));
    column->addWidget(slider, 0, Qt::AlignHCenter);
    m_label = label;
    m_slider = slider;
    connect(slider, &QSlider::valueChanged, this, [this](int steps) {
        m_binding.write(m_range.minimum + steps * m_range.step);
        refresh();
    });
    refresh();
    // Any edit still marked open is ended and kept before the new one begins, so edits never nest.
    endEdit();
    m_binding.beginEdit();
    m_editOpen = true;
    connect(popover(), &QObject::destroyed, this, &SliderDropdownButton::endEdit);
    showPopover();
}

} // namespace framelark
