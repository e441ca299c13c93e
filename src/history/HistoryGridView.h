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
// drag carries its image file out.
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
    // How far a cell has faded into its look under the pointer: 0 to 1.
    double hoverLevel(const QUuid &id) const;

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
    bool viewportEvent(QEvent *event) override;

private:
    void modelChanged();
    void relayout();
    void startFades();
    void advanceFades();
    const Cell *cellAt(const QPointF &viewportPoint) const;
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
