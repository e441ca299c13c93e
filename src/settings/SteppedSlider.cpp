/*
 * Maps a range of doubles onto whole slider positions through the fraction m_numerator /
 * m_denominator, turning values into positions when showing them and positions into values when
 * reporting.
 */
#include "settings/SteppedSlider.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace framelark {

SteppedSlider::SteppedSlider(double minimum, double maximum, double step, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    // A step below 1 becomes 1 / denominator, and any other step becomes a whole numerator: step
    // 0.05 gives 1/20, so the range 0 to 1 becomes positions 0 to 20.
    if (step < 1)
        m_denominator = std::llround(1 / step);
    else
        m_numerator = std::llround(step);
    setRange(int(std::llround(minimum * double(m_denominator) / double(m_numerator))),
        int(std::llround(maximum * double(m_denominator) / double(m_numerator))));
    setSingleStep(1);
    setPageStep(1);
    setTickPosition(QSlider::NoTicks);
    connect(this, &QSlider::valueChanged, this, [this](int position) { emit valueEdited(valueAt(position)); });
}

QList<double> SteppedSlider::offeredValues() const
{
    QList<double> values;
    for (int position = minimum(); position <= maximum(); ++position)
        values << valueAt(position);
    return values;
}

void SteppedSlider::showValue(double value)
{
    const QSignalBlocker blocker(this);
    // Showing 0.37 with step 0.05 gives position 7.4, so the knob goes to 7 and stands for 0.35.
    const double position = value * double(m_denominator) / double(m_numerator);
    // Damaged values (NaN, huge) show as the nearest end.
    const double clamped = std::isnan(position) ? minimum() : std::clamp(position, double(minimum()), double(maximum()));
    setValue(int(std::lround(clamped)));
}

double SteppedSlider::valueAt(int position) const
{
    return double(qint64(position) * m_numerator) / double(m_denominator);
}

} // namespace framelark
