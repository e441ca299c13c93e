#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace framelark {

class SteppedSlider;

// A numeric setting as a label and its value on one line, with a stepped
// slider below. The caller shows stored values with showValue(); the user's
// moves come out of valueEdited().
class SliderGroup : public QWidget
{
    Q_OBJECT
public:
    using Format = std::function<QString(double value)>;

    SliderGroup(const QString &label, double minimum, double maximum, double step, Format format,
        QWidget *parent = nullptr);

    void showValue(double value);

    SteppedSlider *slider() const { return m_slider; }
    QLabel *valueLabel() const { return m_value; }

signals:
    void valueEdited(double value);

private:
    Format m_format;
    SteppedSlider *m_slider;
    QLabel *m_value;
};

} // namespace framelark
