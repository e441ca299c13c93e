#pragma once

#include "editor/model/ImageAlignment.h"

#include <QList>
#include <QWidget>

#include <array>

namespace framelark {

class AlignmentButton;

// Where the screenshot sits on a larger canvas: the nine alignments as a
// 3 x 3 grid of cells in a fixed 108 px square, the current one highlighted.
// It keeps no choice of its own: a click reports the cell's alignment, and
// the highlight follows what setSelectedAlignment() is given.
class AlignmentGridView : public QWidget
{
    Q_OBJECT
public:
    using Rows = std::array<std::array<ImageAlignment, 3>, 3>;
    // Row by row, as the canvas controls show them.
    static constexpr Rows standardRows {{
        {ImageAlignment::topLeading, ImageAlignment::top, ImageAlignment::topTrailing},
        {ImageAlignment::leading, ImageAlignment::center, ImageAlignment::trailing},
        {ImageAlignment::bottomLeading, ImageAlignment::bottom, ImageAlignment::bottomTrailing},
    }};

    explicit AlignmentGridView(const Rows &rows = standardRows, QWidget *parent = nullptr);

    ImageAlignment selectedAlignment() const { return m_selected; }
    void setSelectedAlignment(ImageAlignment alignment);
    // Row by row, left to right.
    const QList<AlignmentButton *> &cells() const { return m_cells; }

signals:
    void alignmentChosen(framelark::ImageAlignment alignment);

private:
    ImageAlignment m_selected = ImageAlignment::center;
    QList<AlignmentButton *> m_cells;
};

} // namespace framelark
