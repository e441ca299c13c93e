/*
 * Lays a title and a right-aligned value text over a SteppedSlider, and forwards the slider's
 * valueEdited as its own. The value text changes only in showValue(), so a caller that wants it to
 * follow the user's moves calls showValue() from valueEdited.
 */
#include "settings/SliderGroup.h"

#include "settings/PageStyle.h"
#include "settings/SteppedSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace framelark {

SliderGroup::SliderGroup(
    const QString &label, double minimum, double maximum, double step, Format format, QWidget *parent)
    : QWidget(parent)
    , m_format(std::move(format))
    , m_slider(new SteppedSlider(minimum, maximum, step))
    , m_value(PageStyle::label({}, PageStyle::TextStyle::body, PageStyle::Tone::secondary))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *line = new QHBoxLayout;
    auto *title = PageStyle::label(label);
    title->setWordWrap(false);
    line->addWidget(title);
    line->addStretch();
    m_value->setWordWrap(false);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_value);
    layout->addLayout(line);
    layout->addWidget(m_slider);
    m_slider->setAccessibleName(label);
    connect(m_slider, &SteppedSlider::valueEdited, this, &SliderGroup::valueEdited);
}

void SliderGroup::showValue(double value)
{
    m_slider->showValue(value);
    // The text is formatted from the given value, not from the knob's rounded one.
    m_value->setText(m_format(value));
}

} // namespace framelark
