#pragma once

#include <QSlider>

namespace framelark {

// A small horizontal slider over a range of numbers, delivering fractional
// values (tenths) as it moves. A drag of the handle is a gesture: it reports
// its start, every value on the way, and its end, so that the document store
// can record the whole drag as one undo step; a click on the groove or a key
// is a single change without gesture. Values set from outside are shown
// without being reported; none is taken while the user holds the handle.
class PanelSlider : public QSlider
{
    Q_OBJECT
public:
    PanelSlider(double minimum, double maximum, QWidget *parent = nullptr);

    double minimumValue() const { return m_minimum; }
    double maximumValue() const { return m_maximum; }
    double currentValue() const;
    void showValue(double value);

signals:
    void valueEdited(double value);
    void gestureStarted();
    void gestureFinished();

private:
    double m_minimum;
    double m_maximum;
};

} // namespace framelark
