#pragma once

#include "settings/Symbols.h"

#include <QWidget>

namespace framelark {

// One symbol in a colour, drawn square at a fixed size.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(Symbol symbol, const QColor &color, int size, QWidget *parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    QColor color() const { return m_color; }
    void setSymbol(Symbol symbol, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace framelark
