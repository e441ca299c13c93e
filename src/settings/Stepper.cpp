/*
 * Steps a whole number with two auto-repeating buttons. Each click, repeats included, runs
 * stepUp() or stepDown(), which go through stepBy() to pick the next value and emit valueEdited.
 * setValue() only stores the value, so the value is whatever the caller last set or a step
 * produced.
 */
#include "settings/Stepper.h"

#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace framelark {

Stepper::Stepper(qint64 minimum, qint64 maximum, qint64 step, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_up(new QToolButton)
    , m_down(new QToolButton)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QColor glyph = PageStyle::textColor(palette(), PageStyle::Tone::primary);
    m_up->setIcon(Symbols::icon(Symbol::chevronUp, glyph, 8));
    m_down->setIcon(Symbols::icon(Symbol::chevronDown, glyph, 8));
    m_up->setAccessibleName(tr("Increase"));
    m_down->setAccessibleName(tr("Decrease"));
    for (QToolButton *button : {m_up, m_down}) {
        button->setIconSize(QSize(8, 8));
        button->setFixedSize(20, 13);
        button->setAutoRepeat(true);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, &Stepper::stepUp);
    connect(m_down, &QToolButton::clicked, this, &Stepper::stepDown);
}

void Stepper::setValue(qint64 value)
{
    m_value = value;
}

void Stepper::stepUp()
{
    stepBy(m_step);
}

void Stepper::stepDown()
{
    stepBy(-m_step);
}

void Stepper::stepBy(qint64 delta)
{
    qint64 next = 0;
    // Take a range of 1 to 60, step 5 and a value beyond the maximum of -1. Up from 58 gives 60,
    // and up from 60 gives -1. Down from -1 gives 60, and up from -1 does nothing.
    if (m_beyondMaximum && m_value == *m_beyondMaximum) {
        if (delta > 0)
            return;
        next = m_maximum;
    } else if (delta > 0 && m_value >= m_maximum) {
        // A stored value beyond the maximum steps up only to the value past
        // it, when there is one.
        if (!m_beyondMaximum)
            return;
        next = *m_beyondMaximum;
    } else if (delta < 0 && m_value <= m_minimum) {
        return;
    } else {
        // A stored value beyond an end steps back into the range.
        const qint64 base = std::clamp(m_value, m_minimum - m_step, m_maximum + m_step);
        next = std::clamp(base + delta, m_minimum, m_maximum);
    }
    m_value = next;
    emit valueEdited(next);
}

} // namespace framelark
