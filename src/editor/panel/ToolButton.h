#pragma once

#include "editor/model/ToolType.h"

#include <QAbstractButton>

namespace framelark {

// The square button of one tool on the palette's dark strip: the tool's
// icon in white, on the accent colour while the tool is active, on a faint
// white while the pointer is over it. Its tooltip names the tool and its
// key, "Select (V)".
class ToolButton : public QAbstractButton
{
    Q_OBJECT
public:
    ToolButton(ToolType tool, int size, QWidget *parent = nullptr);

    ToolType tool() const { return m_tool; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }

    static QString helpTag(ToolType tool);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ToolType m_tool;
    bool m_selected = false;
    bool m_hovering = false;
};

} // namespace framelark
