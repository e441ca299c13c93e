#pragma once

#include <QSlider>

namespace framelark {

// A horizontal slider over a closed range of numbers in fixed steps. Each
// position's value is computed from whole numbers (3 of 20 steps of 0.05 is
// 3 / 20), so a value shown as a percentage reads exactly. Only the user's
// moves are reported; showing a stored value that lies between two steps
// moves the knob to the nearest one and changes nothing.
class SteppedSlider : public QSlider
{
    Q_OBJECT
public:
    SteppedSlider(double minimum, double maximum, double step, QWidget *parent = nullptr);

    double minimumValue() const { return valueAt(minimum()); }
    double maximumValue() const { return valueAt(maximum()); }
    // The value of the knob's position.
    double currentValue() const { return valueAt(value()); }
    // Every value the slider offers, lowest first.
    QList<double> offeredValues() const;
    // Moves the knob to the step nearest `value` without reporting it.
    void showValue(double value);

signals:
    void valueEdited(double value);

private:
    double valueAt(int position) const;

    // A position p stands for p * m_numerator / m_denominator.
    qint64 m_numerator = 1;
    qint64 m_denominator = 1;
};

} // namespace framelark
