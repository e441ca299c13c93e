#pragma once

#include <QWidget>

class QButtonGroup;
class QAbstractButton;

namespace framelark {

// A row of joined buttons of which exactly one is chosen, like the segments
// of a switch between a few modes. Only the user's choices are reported.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int currentIndex() const;
    // Chooses a segment without reporting it.
    void setCurrentIndex(int index);
    QAbstractButton *segment(int index) const;
    int count() const;

signals:
    void activated(int index);

private:
    QButtonGroup *m_group;
};

} // namespace framelark
