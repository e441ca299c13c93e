#pragma once

#include <QWidget>

#include <optional>

class QToolButton;

namespace framelark {

// A pair of small up and down buttons that step a whole number by a fixed
// amount within a range; a step that would pass an end stops at it. The
// number itself is shown by the caller's label.
//
// A range may have one more value past its maximum, whatever its number
// (for a period, "for ever"): the step up from the maximum reaches it, and
// the step down from it gives the maximum.
class Stepper : public QWidget
{
    Q_OBJECT
public:
    Stepper(qint64 minimum, qint64 maximum, qint64 step, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    // Shows a value (as stored, also outside the range) without reporting it.
    void setValue(qint64 value);
    void setValueBeyondMaximum(qint64 value) { m_beyondMaximum = value; }
    void stepUp();
    void stepDown();

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    void valueEdited(qint64 value);

private:
    void stepBy(qint64 delta);

    qint64 m_minimum;
    qint64 m_maximum;
    qint64 m_step;
    qint64 m_value = 0;
    std::optional<qint64> m_beyondMaximum;
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace framelark
