#pragma once

#include "editor/panel/StyleDropdownButton.h"

#include <QIcon>
#include <QList>

class QMenu;

namespace framelark {

// A style dropdown whose choices are a fixed menu: each row a picture (or
// none), a text and the value it writes; the row of the bound value carries
// a checkmark (exact equality). Values are numbers: sizes as they are,
// enumeration cases by their position.
class MenuDropdownButton : public StyleDropdownButton
{
    Q_OBJECT
public:
    struct Row {
        QString text;
        double value = 0;
        QIcon picture;
    };
    struct Look {
        // The chip for a bound value, and the help tag.
        std::function<Chip(double value)> chip;
        std::function<QString(double value)> helpTag;
    };

    MenuDropdownButton(QList<Row> rows, StyleBinding<double> binding, Look look, QWidget *parent = nullptr);

    void refresh() override;
    QMenu *menu() const { return m_menu; }
    const QList<Row> &rows() const { return m_rows; }
    // The row carrying the checkmark, or -1 when the value is none of them.
    int checkedRow() const;

private:
    QList<Row> m_rows;
    StyleBinding<double> m_binding;
    Look m_look;
    QMenu *m_menu;
};

} // namespace framelark
