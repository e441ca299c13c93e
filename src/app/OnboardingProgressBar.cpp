/*
 * Draws one dot per step and eases each dot's fill between empty and the accent colour when the
 * current step changes. setCurrentStep decides each dot's target and starts an animation for each
 * dot that is off target. Those animations write m_fill and repaint, and paintEvent only reads
 * m_fill.
 */
#include "app/OnboardingProgressBar.h"

#include "settings/PageStyle.h"

#include <QPainter>
#include <QVariantAnimation>

namespace framelark {

namespace {
constexpr int dotSize = 8;
constexpr int spacing = 8;
} // namespace

OnboardingProgressBar::OnboardingProgressBar(int totalSteps, QWidget *parent)
    : QWidget(parent)
    , m_totalSteps(totalSteps)
{
    // Dot 0 starts full to match step 0, so the setCurrentStep(0) below starts no animation.
    for (int i = 0; i < totalSteps; ++i)
        m_fill << (i == 0 ? 1.0 : 0.0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCurrentStep(0);
}

void OnboardingProgressBar::setCurrentStep(int step)
{
    m_currentStep = step;
    setAccessibleName(tr("Step %1 of %2").arg(step + 1).arg(m_totalSteps));
    for (int i = 0; i < m_totalSteps; ++i) {
        const double target = isFilled(i) ? 1.0 : 0.0;
        if (m_fill[i] == target)
            continue;
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(200);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // The animation starts from the dot's present fill, so a change during a running fill
        // continues from where the dot stands.
        animation->setStartValue(m_fill[i]);
        animation->setEndValue(target);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &value) {
            m_fill[i] = value.toDouble();
            update();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

QSize OnboardingProgressBar::sizeHint() const
{
    // Three dots give 3 × 8 + 2 × 8 = 40 px wide and 8 high; the max keeps zero steps at 0 wide.
    return {m_totalSteps * dotSize + std::max(0, m_totalSteps - 1) * spacing, dotSize};
}

void OnboardingProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor filled = PageStyle::accent(palette());
    const QColor empty = PageStyle::secondaryFill(palette(), 0.3);
    for (int i = 0; i < m_totalSteps; ++i) {
        const double t = m_fill.value(i);
        // Each channel is mixed linearly, so a fill of 0.5 gives the colour midway between empty
        // and accent.
        const QColor color = QColor::fromRgbF(empty.redF() + (filled.redF() - empty.redF()) * t,
            empty.greenF() + (filled.greenF() - empty.greenF()) * t,
            empty.blueF() + (filled.blueF() - empty.blueF()) * t,
            empty.alphaF() + (filled.alphaF() - empty.alphaF()) * t);
        p.setBrush(color);
        p.drawEllipse(QRectF(i * (dotSize + spacing), 0, dotSize, dotSize));
    }
}

} // namespace framelark
