#pragma once

#include <QWidget>

#include <functional>

namespace framelark {

class CornerButton;

// A dismissible tip bubble with a hand, a message and a close button.
class ThumbnailTipView : public QWidget
{
    Q_OBJECT

public:
    explicit ThumbnailTipView(const QString &message, QWidget *parent = nullptr);

    QString message() const { return m_text; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Runs after the close button hid the tip.
    std::function<void()> onDismiss;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF textRect(int width) const;

    QString m_text;
    CornerButton *m_closeButton = nullptr;
};

} // namespace framelark
