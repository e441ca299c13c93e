#pragma once

#include <QSlider>

class QTimer;

namespace framelark {

// A small horizontal slider over a range of numbers, delivering fractional
// values (tenths) as it moves. What the user does to it comes as gestures,
// each reporting its start, every value on the way, and its end, so that the
// document store records each as one undo step: a drag of the handle; or a
// burst of keys, wheel turns or clicks on the groove, which ends a moment
// after the last of them, or as soon as the slider loses the focus or a key
// it does not use arrives. The wheel turns the slider only while it has the
// keyboard focus; otherwise it goes on to what holds the slider (the panel
// scrolls). Values set from outside are shown without being reported; none
// is taken while the user holds the handle.
class PanelSlider : public QSlider
{
    Q_OBJECT
public:
    PanelSlider(double minimum, double maximum, QWidget *parent = nullptr);

    double minimumValue() const { return m_minimum; }
    double maximumValue() const { return m_maximum; }
    double currentValue() const;
    void showValue(double value);
    // How long a burst waits for more before it ends.
    static constexpr int burstPauseMs = 700;

signals:
    void valueEdited(double value);
    void gestureStarted();
    void gestureFinished();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void userAction();
    void finishBurst();

    double m_minimum;
    double m_maximum;
    QTimer *m_burstPause;
    bool m_inBurst = false;
};

} // namespace framelark
