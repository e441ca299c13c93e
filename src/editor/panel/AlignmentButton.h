#pragma once

#include "editor/model/ImageAlignment.h"

#include <QAbstractButton>

namespace framelark {

// One cell of the alignment grid: a 24 px rounded square with a dot at the
// place its alignment names, filled and outlined in the accent colour while
// it is the current alignment. The whole square takes the click.
class AlignmentButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AlignmentButton(ImageAlignment alignment, QWidget *parent = nullptr);

    ImageAlignment alignment() const { return m_alignment; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The dot's centre in the cell's own coordinates.
    QPointF dotCenter() const;

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageAlignment m_alignment;
    bool m_selected = false;
};

} // namespace framelark
