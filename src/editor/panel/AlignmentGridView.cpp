/*
 * Builds the nine alignment cells from the given rows into a grid, with each click reporting its
 * cell's alignment. setSelectedAlignment() moves the highlight to the matching cells.
 */
#include "editor/panel/AlignmentGridView.h"

#include "editor/panel/AlignmentButton.h"

#include <QGridLayout>

namespace framelark {

AlignmentGridView::AlignmentGridView(const Rows &rows, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(108, 108);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    // Three 24 px cells and two gaps take 84 px; the rest is margin.
    grid->setContentsMargins(12, 12, 12, 12);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto *cell = new AlignmentButton(rows[r][c], this);
            // At construction this marks the cell matching the default, center.
            cell->setSelected(cell->alignment() == m_selected);
            connect(cell, &QAbstractButton::clicked, this,
                [this, alignment = cell->alignment()] { emit alignmentChosen(alignment); });
            grid->addWidget(cell, r, c);
            m_cells << cell;
        }
    }
}

void AlignmentGridView::setSelectedAlignment(ImageAlignment alignment)
{
    m_selected = alignment;
    // Every cell with an equal alignment is marked, so custom rows with duplicates light up each
    // of them.
    for (AlignmentButton *cell : std::as_const(m_cells))
        cell->setSelected(cell->alignment() == alignment);
}

} // namespace framelark
