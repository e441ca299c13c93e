#pragma once

#include <QWidget>

class QLabel;

namespace framelark {

class PanelSlider;

// A caption over a small slider, 4 px apart.
class CompactSlider : public QWidget
{
    Q_OBJECT
public:
    CompactSlider(const QString &label, double minimum, double maximum, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    PanelSlider *slider() const { return m_slider; }

private:
    QLabel *m_label;
    PanelSlider *m_slider;
};

} // namespace framelark
