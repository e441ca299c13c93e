#pragma once

#include <QWidget>

#include <functional>

class QMenu;

namespace framelark {

class ToolbarButton;

// The row of the quick toolbar: Capture, the Timer menu (3, 5 or 10 seconds),
// a divider and Cancel, on a dark rounded bar.
class QuickToolbarView : public QWidget
{
    Q_OBJECT

public:
    QuickToolbarView(std::function<void()> onCapture, std::function<void(double)> onTimer,
        std::function<void()> onCancel, QWidget *parent = nullptr);

    ToolbarButton *captureButton() const { return m_captureButton; }
    ToolbarButton *timerButton() const { return m_timerButton; }
    ToolbarButton *cancelButton() const { return m_cancelButton; }
    QMenu *timerMenu() const { return m_timerMenu; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onCapture;
    std::function<void(double)> m_onTimer;
    std::function<void()> m_onCancel;
    ToolbarButton *m_captureButton;
    ToolbarButton *m_timerButton;
    ToolbarButton *m_cancelButton;
    QMenu *m_timerMenu;
};

} // namespace framelark
