#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

namespace framelark {

class CornerButton;

// A dismissible tip bubble with a hand, a message and a close button. It
// goes by itself a while after it came on screen.
class ThumbnailTipView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultLifetimeMs = 5000;

    explicit ThumbnailTipView(const QString &message, QWidget *parent = nullptr, int lifetimeMs = defaultLifetimeMs);

    QString message() const { return m_text; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Hides the tip and calls `onDismiss`, once.
    void dismiss();
    bool isDismissed() const { return m_dismissed; }

    // Runs once the tip was hidden by its button or its time ran out.
    std::function<void()> onDismiss;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRectF textRect(int width) const;

    QString m_text;
    CornerButton *m_closeButton = nullptr;
    QTimer m_lifetime;
    bool m_dismissed = false;
};

} // namespace framelark
