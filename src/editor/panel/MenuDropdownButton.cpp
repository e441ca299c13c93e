/*
 * Builds one checkable menu action per row. Triggering an action writes that row's value through
 * the binding and refreshes the chip, the tooltip and the checkmarks. Pressing the chip refreshes
 * first, so the checkmark matches the current value, then pops up the menu below it.
 */
#include "editor/panel/MenuDropdownButton.h"

#include <QMenu>

namespace framelark {

MenuDropdownButton::MenuDropdownButton(
    QList<Row> rows, StyleBinding<double> binding, Look look, QWidget *parent)
    : StyleDropdownButton(parent)
    , m_rows(std::move(rows))
    , m_binding(std::move(binding))
    , m_look(std::move(look))
    , m_menu(new QMenu(this))
{
    for (const Row &row : std::as_const(m_rows)) {
        QAction *item = m_menu->addAction(row.picture, row.text);
        item->setCheckable(true);
        // Each action keeps its own copy of its row's value.
        connect(item, &QAction::triggered, this, [this, value = row.value] {
            m_binding.write(value);
            refresh();
        });
    }
    connect(this, &QAbstractButton::pressed, this, [this] {
        refresh();
        m_menu->popup(popupPosition(m_menu->sizeHint()));
        // popup returns at once, so the chip is released right away rather than staying shown as
        // pressed while the menu is open.
        setDown(false);
    });
    refresh();
}

int MenuDropdownButton::checkedRow() const
{
    const double value = m_binding.read();
    for (int i = 0; i < m_rows.size(); ++i) {
        // Comparison is exact: a bound 3.5 with rows 3 and 4 checks no row, and the result is -1.
        if (m_rows[i].value == value)
            return i;
    }
    return -1;
}

void MenuDropdownButton::refresh()
{
    const double value = m_binding.read();
    setChip(m_look.chip(value));
    setToolTip(m_look.helpTag(value));
    const QList<QAction *> items = m_menu->actions();
    // Actions were added in row order, so menu item i pairs with row i.
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(m_rows[i].value == value);
}

} // namespace framelark
