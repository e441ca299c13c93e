#pragma once

#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace framelark {

// The badge over the canvas's bottom-right corner that shows the zoom as a
// percentage after each change and fades out 1.5 s after the last one.
class ZoomIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int visibleMs = 1500;

    explicit ZoomIndicator(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Shows `scale` (device pixels per canvas pixel) as a percentage and
    // restarts the time until the badge fades.
    void show(double scale);
    // Up or coming up, not fading: a change of the scale meanwhile reaches
    // its text.
    bool isShowing() const { return !isHidden() && !m_fading; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QTimer m_hideTimer;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    bool m_fading = false;
};

} // namespace framelark
