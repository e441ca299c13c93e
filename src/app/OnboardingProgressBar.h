#pragma once

#include <QWidget>

namespace framelark {

// The first-run window's progress: one dot per step, filled up to the
// current one ("Step 1 of 3" for assistive technology).
class OnboardingProgressBar : public QWidget
{
    Q_OBJECT
public:
    OnboardingProgressBar(int totalSteps, QWidget *parent = nullptr);

    int currentStep() const { return m_currentStep; }
    int totalSteps() const { return m_totalSteps; }
    // Counted from 0.
    void setCurrentStep(int step);
    bool isFilled(int dot) const { return dot <= m_currentStep; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_currentStep = 0;
    int m_totalSteps;
    // The fill of each dot, 0 to 1, moving over 0.2 s after a change.
    QList<double> m_fill;
};

} // namespace framelark
