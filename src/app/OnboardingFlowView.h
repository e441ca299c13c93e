#pragma once

#include "app/OnboardingStep.h"

#include <QPixmap>
#include <QWidget>

class QPushButton;
class QVariantAnimation;

namespace framelark {

class CaptureShortcuts;
class OnboardingProgressBar;
class OnboardingViewModel;

// The content of the first-run window: the progress dots over the current
// step. A new step slides in from the right while the old one slides out to
// the left, both fading, over 0.3 s. Return presses the step's main button
// where it has one.
class OnboardingFlowView : public QWidget
{
    Q_OBJECT
public:
    // The steps that list the capture keys show which of `held` the program
    // holds.
    OnboardingFlowView(OnboardingViewModel &viewModel, const CaptureShortcuts &held, QWidget *parent = nullptr);

    OnboardingProgressBar *progressBar() const { return m_progress; }
    // The screen of the current step.
    QWidget *stepView() const { return m_step; }
    OnboardingStep shownStep() const { return m_shownStep; }
    bool isTransitioning() const { return m_transition != nullptr; }
    // The main button of the current step, if it has one.
    QPushButton *defaultButton() const;
    // The room every step needs at the user's font, at least `width` wide:
    // its widest text whole, and at that width its tallest step.
    QSize roomNeeded(int width);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeStep(OnboardingStep step);
    void showStep(OnboardingStep step);
    QRect stepArea() const;

    OnboardingViewModel &m_viewModel;
    const CaptureShortcuts &m_held;
    OnboardingProgressBar *m_progress;
    QWidget *m_step = nullptr;
    OnboardingStep m_shownStep = OnboardingStep::welcome;
    // While a step changes: both screens as pictures and the progress.
    QVariantAnimation *m_transition = nullptr;
    QPixmap m_outgoing;
    QPixmap m_incoming;
    double m_transitionProgress = 0;
};

} // namespace framelark
