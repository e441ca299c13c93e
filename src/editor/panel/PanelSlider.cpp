#include "editor/panel/PanelSlider.h"

#include <QSignalBlocker>

#include <cmath>

namespace framelark {

namespace {

constexpr double stepsPerUnit = 10;

} // namespace

PanelSlider::PanelSlider(double minimum, double maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setRange(int(std::lround(minimum * stepsPerUnit)), int(std::lround(maximum * stepsPerUnit)));
    setSingleStep(int(stepsPerUnit));
    setPageStep(int(stepsPerUnit * 10));
    setAttribute(Qt::WA_MacSmallSize);
    setMinimumWidth(40);
    connect(this, &QSlider::valueChanged, this, [this] { emit valueEdited(currentValue()); });
    connect(this, &QSlider::sliderPressed, this, &PanelSlider::gestureStarted);
    connect(this, &QSlider::sliderReleased, this, &PanelSlider::gestureFinished);
}

double PanelSlider::currentValue() const
{
    return value() / stepsPerUnit;
}

void PanelSlider::showValue(double value)
{
    if (isSliderDown() || !std::isfinite(value))
        return;
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(std::clamp(value, m_minimum, m_maximum) * stepsPerUnit)));
}

} // namespace framelark
