#pragma once

#include "history/HistoryDateGroup.h"
#include "history/HistoryGridCell.h"
#include "history/HistoryItem.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QTimer>

#include <array>
#include <optional>

class QMenu;

namespace framelark {

class HistoryViewModel;

// The history items as a grid in date sections: columns of 150 to 200
// points, as many as the width allows. Only the cells in view are drawn and
// only they ask for their thumbnails, so a long history opens and scrolls
// without waiting. A click focuses a cell (or, in selection mode, toggles it);
// a double click opens it in the editor; the right button opens its menu; a
// drag carries its image file out. The grid takes the keyboard: the arrow
// keys move the focus by cell and by row, Home and End to the ends, Page Up
// and Page Down by a screenful, and the focused cell is kept in view. The
// keyboard always finds a capture focused here: the first in view when none
// was.
class HistoryGridView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit HistoryGridView(HistoryViewModel &model, QWidget *parent = nullptr);

    // Where each visible section's header and each cell lies, in content
    // coordinates (before scrolling).
    struct Section {
        QString title;
        int count = 0;
        QRectF header;
    };
    struct Cell {
        HistoryItem item;
        QRectF rect;
    };
    const QList<Section> &sections() const { return m_sections; }
    const QList<Cell> &cells() const { return m_cells; }
    int columnCount() const { return m_columns; }
    // A cell's place in the viewport; null when the item is not shown.
    QRectF cellRect(const QUuid &id) const;
    // Brings a cell into view.
    void scrollTo(const QUuid &id);
    // Moves the focus for a navigation key (the arrows, Home, End, Page Up,
    // Page Down) and brings it into view; false for any other key. Left and
    // Right go through the cells in order and wrap at the ends; Up and Down
    // go to the nearest cell of the row above or below, across sections,
    // and stop at the first and last rows. With nothing focused, a key going
    // forward focuses the first cell and one going back the last.
    bool navigate(int key);
    // The arrows, Home, End, Page Up and Page Down.
    static bool isNavigationKey(int key);
    // How far a cell has faded into its look under the pointer: 0 to 1.
    double hoverLevel(const QUuid &id) const;
    // How the item's cell is drawn now.
    HistoryGridCell::Look look(const HistoryItem &item) const;

    // The menu of a cell as its right click shows it; empty in selection
    // mode.
    QMenu *contextMenu(const HistoryItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void modelChanged();
    // While the grid has the keyboard and no capture shown is focused, the
    // first one in view takes the focus, so that the keys act on a capture
    // the ring shows.
    void focusACaptureForTheKeys();
    void relayout();
    void startFades();
    void advanceFades();
    const Cell *cellAt(const QPointF &viewportPoint) const;
    // The cell of the row next to `from` (+1 below, -1 above; rows at most
    // `reach` points apart) nearest it across; `from` when there is none.
    qsizetype cellInRow(qsizetype from, int direction, double reach) const;
    QPointF toContent(const QPointF &viewportPoint) const;
    void startDrag(const HistoryItem &item);

    HistoryViewModel &m_model;
    // The sections laid out, as the model gave them.
    QList<HistoryDateGroup> m_groups;
    QList<Section> m_sections;
    QList<Cell> m_cells;
    // Where each item's cell is in m_cells.
    QHash<QUuid, qsizetype> m_cellIndex;
    int m_columns = 1;
    // The capture at the top of the view and how far below the top it
    // showed, from the user's last scrolling on.
    std::optional<std::pair<QUuid, double>> m_anchor;
    bool m_relayingOut = false;
    int m_contentHeight = 0;
    std::optional<QUuid> m_hovered;
    std::optional<HistoryGridCell::Button> m_hoveredButton;
    std::optional<QPointF> m_pressAt;
    std::optional<QUuid> m_pressed;
    // Hover fades, each as far along as it has come (0 to 1): the cells
    // fading in or out, and the hovered cell's buttons growing or shrinking.
    QHash<QUuid, double> m_hoverFades;
    std::array<double, 5> m_buttonFades {};
    QTimer m_fadeTimer;
    QElapsedTimer m_fadeClock;
};

} // namespace framelark
