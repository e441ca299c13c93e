#pragma once

#include <QToolButton>

namespace framelark {

// The face of a small pull-down menu in the side panel: its text in 12 px
// and a chevron, on a quiet rounded background. The menu opens on press.
class MenuChip : public QToolButton
{
    Q_OBJECT
public:
    explicit MenuChip(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace framelark
