/*
 * Stacks a caption over a PanelSlider in a margin-free column, so the pair lines up with the edges
 * of whatever layout holds it.
 */
#include "editor/panel/CompactSlider.h"

#include "editor/panel/PanelSlider.h"
#include "editor/panel/PanelStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace framelark {

CompactSlider::CompactSlider(const QString &label, double minimum, double maximum, QWidget *parent)
    : QWidget(parent)
    , m_label(PanelStyle::caption(label))
    , m_slider(new PanelSlider(minimum, maximum))
{
    // The layout reparents the label and slider to this widget, which then owns them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_slider);
}

} // namespace framelark
