#pragma once

#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace framelark {

class HistoryGridView;
class HistoryViewModel;

// The content of the history panel, top to bottom: the date filter chips, the
// mode menu and the selection switch; the grid in date sections or, when
// nothing passes the filters, the empty state; the selection bar in
// selection mode; the status line while the store holds items.
class HistoryPanelView : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPanelView(HistoryViewModel &model, QWidget *parent = nullptr);

    // "3 screenshots • 1.2 MB".
    static QString summaryText(qsizetype itemCount, qint64 diskUsageBytes);

    QList<QAbstractButton *> filterChips() const { return m_chips; }
    QComboBox *modePicker() const { return m_mode; }
    QToolButton *selectionButton() const { return m_selection; }
    HistoryGridView *grid() const { return m_grid; }
    QWidget *emptyState() const { return m_empty; }
    QWidget *selectionBar() const { return m_selectionBar; }
    QLabel *selectionCount() const { return m_selectionCount; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *deleteSelectedButton() const { return m_deleteSelected; }
    QWidget *statusBar() const { return m_statusBar; }
    QLabel *statusText() const { return m_statusText; }

private:
    void refresh();

    HistoryViewModel &m_model;
    QList<QAbstractButton *> m_chips;
    QComboBox *m_mode;
    QToolButton *m_selection;
    QStackedWidget *m_main;
    HistoryGridView *m_grid;
    QWidget *m_empty;
    QWidget *m_selectionBar;
    QLabel *m_selectionCount;
    QPushButton *m_selectAll;
    QPushButton *m_deleteSelected;
    QWidget *m_statusBar;
    QLabel *m_statusText;
};

} // namespace framelark
