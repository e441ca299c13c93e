#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace framelark {

class HistoryGridView;
class HistoryViewModel;

// The content of the history panel, top to bottom: the date filter chips, the
// mode menu and the selection switch; the grid in date sections or, when
// nothing passes the filters, the empty state; a notice when an action could
// not be done; the selection bar in selection mode; the status line while
// the store holds items.
class HistoryPanelView : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPanelView(HistoryViewModel &model, QWidget *parent = nullptr);

    // "3 screenshots • 1.2 MB".
    static QString summaryText(qsizetype itemCount, qint64 diskUsageBytes);

    // "Delete Selected" and the Delete key in selection mode: one capture goes
    // at once; more are deleted once the user confirms.
    void deleteSelected();
    // The question before deleting several, while it is shown.
    QMessageBox *deleteConfirmation() const { return m_confirmation; }

    // The width the header needs to show every chip and the mode whole, in
    // the user's font.
    int headerWidth() const;
    QList<QAbstractButton *> filterChips() const { return m_chips; }
    QComboBox *modePicker() const { return m_mode; }
    QToolButton *selectionButton() const { return m_selection; }
    HistoryGridView *grid() const { return m_grid; }
    // No captures to show: none yet, none the filters let through, or a
    // history that could not be read (why and where).
    QWidget *emptyState() const { return m_empty; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyNote() const { return m_emptyNote; }
    // What the last failed action said, while it is shown.
    QLabel *notice() const { return m_notice; }
    QWidget *selectionBar() const { return m_selectionBar; }
    QLabel *selectionCount() const { return m_selectionCount; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *deleteSelectedButton() const { return m_deleteSelected; }
    QWidget *statusBar() const { return m_statusBar; }
    QLabel *statusText() const { return m_statusText; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showNotice(const QString &text);

    HistoryViewModel &m_model;
    QHBoxLayout *m_header = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QList<QAbstractButton *> m_chips;
    QComboBox *m_mode;
    QToolButton *m_selection;
    QStackedWidget *m_main;
    HistoryGridView *m_grid;
    QWidget *m_empty;
    QLabel *m_emptySymbol;
    QLabel *m_emptyTitle;
    QLabel *m_emptyNote;
    QLabel *m_notice;
    QTimer m_noticeTimer;
    QPointer<QMessageBox> m_confirmation;
    QWidget *m_selectionBar;
    QLabel *m_selectionCount;
    QPushButton *m_selectAll;
    QPushButton *m_deleteSelected;
    QWidget *m_statusBar;
    QLabel *m_statusText;
};

} // namespace framelark
