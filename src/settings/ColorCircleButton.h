#pragma once

#include "core/Color.h"

#include <QAbstractButton>

namespace framelark {

// A round colour swatch, 28 px across: the colour, a 2 px blue ring while
// chosen, and always a thin ring so that a white swatch shows on a light
// page. Clicking it is the caller's choice to handle.
class ColorCircleButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ColorCircleButton(const Color &color, QWidget *parent = nullptr);

    Color color() const { return m_color; }
    void setColor(const Color &color);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Color m_color;
    bool m_selected = false;
};

} // namespace framelark
