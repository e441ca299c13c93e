#pragma once

#include <QWidget>

class QLabel;

namespace framelark {

// The titled block of the side panel: a caption row (the title, and at its
// trailing end an optional control) above the section's own content, 8 px
// apart. It takes ownership of the trailing control and of the content.
class SidebarSectionView : public QWidget
{
    Q_OBJECT
public:
    SidebarSectionView(const QString &title, QWidget *content, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    QWidget *trailing() const { return m_trailing; }
    QWidget *content() const { return m_content; }

private:
    QLabel *m_title;
    QWidget *m_trailing;
    QWidget *m_content;
};

} // namespace framelark
