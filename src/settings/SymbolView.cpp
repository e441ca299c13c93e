/*
 * Shows one symbol as a fixed square widget. setSymbol() repaints only when the symbol or the
 * colour differs, and painting fits the symbol to the whole widget.
 */
#include "settings/SymbolView.h"

#include <QPainter>

namespace framelark {

SymbolView::SymbolView(Symbol symbol, const QColor &color, int size, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(color)
{
    setFixedSize(size, size);
}

void SymbolView::setSymbol(Symbol symbol, const QColor &color)
{
    if (m_symbol == symbol && m_color == color)
        return;
    m_symbol = symbol;
    m_color = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Symbols::draw(p, m_symbol, QRectF(rect()), m_color);
}

} // namespace framelark
