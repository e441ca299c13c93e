#pragma once

#include <QWidget>

#include <functional>

namespace framelark {

class QuickToolbarView;

// A small floating bar of quick actions (Capture, a timer of 3, 5 or 10
// seconds, Cancel) that sits above the selection overlays. The owner sets
// the callbacks, places the panel and shows it.
class QuickToolbarPanel : public QWidget
{
    Q_OBJECT

public:
    explicit QuickToolbarPanel(QWidget *parent = nullptr);

    std::function<void()> onCapture;
    std::function<void(double)> onTimer;
    std::function<void()> onCancel;

    QuickToolbarView *toolbarView() const { return m_view; }

    // Fades the panel out over 0.1 s, takes it off screen, then calls
    // `completion` (also when the panel was deleted meanwhile).
    void dismiss(std::function<void()> completion = {});

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QuickToolbarView *m_view;
};

} // namespace framelark
