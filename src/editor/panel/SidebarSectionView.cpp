/*
 * Lays out a section as a vertical column: first a header row holding the caption, a stretch and
 * the optional trailing control, then the content below it.
 */
#include "editor/panel/SidebarSectionView.h"

#include "editor/panel/PanelStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace framelark {

SidebarSectionView::SidebarSectionView(const QString &title, QWidget *content, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(PanelStyle::caption(title))
    , m_trailing(trailing)
    , m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title);
    header->addStretch(1);
    // Either widget may be null and is then left out. The stretch before the trailing control
    // pushes it to the row's far end.
    if (m_trailing)
        header->addWidget(m_trailing);
    column->addLayout(header);
    if (m_content)
        column->addWidget(m_content);
}

QString SidebarSectionView::title() const
{
    return m_title->text();
}

} // namespace framelark
