/*
 * Shows the first-run steps one screen at a time below the progress dots, following the view
 * model, whose currentStepChanged signal drives showStep. While the widget is visible, showStep
 * slides pictures of the old and new screens across the step area before the real new screen is
 * shown. The step screen is a child of this widget, laid over stepArea() by resizeEvent. Outside
 * roomNeeded(), which builds the other steps briefly to measure them, only one step screen exists.
 * Return goes to the current step's main button, but nothing is pressed while a slide runs.
 */
#include "app/OnboardingFlowView.h"

#include "app/OnboardingProgressBar.h"
#include "app/OnboardingViewModel.h"
#include "app/PermissionStepView.h"
#include "app/ShortcutsStepView.h"
#include "app/WelcomeStepView.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>

namespace framelark {

namespace {
// The bar sits 20 px from the top and the step area starts 12 px below it; with the bar's 8 px
// height, the step area's top is at 40.
constexpr int progressTop = 20;
constexpr int progressBelow = 12;
constexpr int transitionMs = 300;
} // namespace

OnboardingFlowView::OnboardingFlowView(OnboardingViewModel &viewModel, const CaptureShortcuts &held, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_held(held)
    , m_progress(new OnboardingProgressBar(viewModel.stepCount(), this))
{
    // The first screen is the model's current step rather than welcome, so it matches the model
    // even when the model is past the first step.
    m_shownStep = viewModel.currentStep();
    m_step = makeStep(m_shownStep);
    m_progress->setCurrentStep(int(m_shownStep));
    connect(&viewModel, &OnboardingViewModel::currentStepChanged, this, &OnboardingFlowView::showStep);
}

QWidget *OnboardingFlowView::makeStep(OnboardingStep step)
{
    QWidget *view = nullptr;
    switch (step) {
    case OnboardingStep::welcome:
        view = new WelcomeStepView([this] { m_viewModel.nextStep(); }, m_held, this);
        break;
    case OnboardingStep::shortcuts:
        // The last argument is true only when the shortcuts step's index is the model's last
        // index, so no step follows it.
        view = new ShortcutsStepView([this] { m_viewModel.nextStep(); }, [this] { m_viewModel.skipShortcuts(); },
            m_held, m_viewModel.stepCount() == int(OnboardingStep::shortcuts) + 1, this);
        break;
    case OnboardingStep::permission:
        view = new PermissionStepView(m_viewModel, this);
        break;
    }
    // Each new screen covers stepArea() at once; later sizes come from resizeEvent.
    view->setGeometry(stepArea());
    return view;
}

QSize OnboardingFlowView::roomNeeded(int width)
{
    // The shown step is reused and the others are built only for this measurement, then deleted
    // below. Width comes first: the largest of `width` and each layout's minimum width, e.g.
    // minimum widths 300 and 420 with a `width` of 360 give 420.
    QList<QWidget *> steps;
    for (int i = 0; i < m_viewModel.stepCount(); ++i)
        steps << (OnboardingStep(i) == m_shownStep ? m_step : makeStep(OnboardingStep(i)));
    for (QWidget *step : steps) {
        step->ensurePolished();
        width = std::max(width, step->layout()->totalMinimumSize().width());
    }
    // Each step's height is taken at that common width, using height-for-width where the layout
    // has it, so wrapped text is counted.
    int height = 0;
    for (QWidget *step : steps) {
        const QLayout *layout = step->layout();
        height = std::max(height,
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height());
        if (step != m_step)
            delete step;
    }
    // The step area's top is added, so the result is the size of the whole widget.
    return {width, stepArea().top() + height};
}

QRect OnboardingFlowView::stepArea() const
{
    const int top = progressTop + m_progress->sizeHint().height() + progressBelow;
    return QRect(0, top, width(), height() - top);
}

void OnboardingFlowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize bar = m_progress->sizeHint();
    m_progress->setGeometry((width() - bar.width()) / 2, progressTop, bar.width(), bar.height());
    // A step hidden during a slide still gets the new geometry, so it fits when it is shown.
    if (m_step)
        m_step->setGeometry(stepArea());
}

void OnboardingFlowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The permission status is refreshed on every show, not only the first.
    m_viewModel.syncPermissionStatus();
}

QPushButton *OnboardingFlowView::defaultButton() const
{
    // There is no main button during a slide: the real screen is hidden and only pictures are
    // drawn, so Return presses nothing.
    if (m_transition)
        return nullptr;
    if (auto *welcome = qobject_cast<WelcomeStepView *>(m_step))
        return welcome->defaultButton();
    if (auto *shortcuts = qobject_cast<ShortcutsStepView *>(m_step))
        return shortcuts->defaultButton();
    if (auto *permission = qobject_cast<PermissionStepView *>(m_step))
        return permission->defaultButton();
    return nullptr;
}

void OnboardingFlowView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only a visible, enabled button is clicked; otherwise the key goes on to QWidget like any
        // other.
        if (QPushButton *button = defaultButton(); button && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void OnboardingFlowView::showStep(OnboardingStep step)
{
    // A repeated signal for the step already shown changes nothing.
    if (step == m_shownStep)
        return;
    m_shownStep = step;
    m_progress->setCurrentStep(int(step));
    QWidget *old = m_step;
    m_step = makeStep(step);
    // While hidden, no slide would be seen, so the new screen replaces the old one at once.
    if (!isVisible()) {
        delete old;
        m_step->show();
        return;
    }
    // Both screens are drawn as pictures while they move; the new screen
    // takes over when the move ends.
    m_outgoing = old->grab();
    // The new screen is polished first so that its picture is drawn with its style.
    m_step->ensurePolished();
    m_incoming = m_step->grab();
    delete old;
    // The real new screen stays hidden until the slide finishes; paintEvent draws the two pictures
    // meanwhile.
    m_step->hide();
    // A step change in the middle of a slide drops the running one. The new slide starts from a
    // full picture of the screen that was sliding in, not from the frame on screen.
    if (m_transition) {
        m_transition->stop();
        m_transition->deleteLater();
    }
    m_transition = new QVariantAnimation(this);
    m_transition->setDuration(transitionMs);
    m_transition->setEasingCurve(QEasingCurve::InOutQuad);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    // Each frame stores the eased value, from 0 to 1, and repaints only the step area.
    connect(m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_transitionProgress = value.toDouble();
        update(stepArea());
    });
    // At the end the pictures are dropped and the real screen is shown and focused, so keys reach
    // it again.
    connect(m_transition, &QVariantAnimation::finished, this, [this] {
        m_transition->deleteLater();
        m_transition = nullptr;
        m_outgoing = {};
        m_incoming = {};
        m_step->show();
        m_step->setFocus();
        update();
    });
    m_transition->start();
}

void OnboardingFlowView::paintEvent(QPaintEvent *)
{
    if (!m_transition)
        return;
    QPainter p(this);
    const QRect area = stepArea();
    const double t = m_transitionProgress;
    // The old picture moves left by t of the area's width as it fades, and the new one enters from
    // the right edge. With a 400 px area and t = 0.25, the shift is 100: the old picture is at
    // -100 with opacity 0.75, and the new one is at +300 with opacity 0.25.
    const int shift = int(t * area.width());
    p.setOpacity(1 - t);
    p.drawPixmap(area.topLeft() - QPoint(shift, 0), m_outgoing);
    p.setOpacity(t);
    p.drawPixmap(area.topLeft() + QPoint(area.width() - shift, 0), m_incoming);
}

} // namespace framelark
