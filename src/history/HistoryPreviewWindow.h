#pragma once

#include <QImage>
#include <QWidget>

namespace framelark {

// A quick look at one history picture: fitted to the window at first, the
// wheel (or Ctrl with + and -) zooms about the pointer, a drag pans. Space or
// Escape closes it.
class HistoryPreviewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPreviewWindow(const QString &imagePath, QWidget *parent = nullptr);

    // 1 shows the picture at its own size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom, QPointF about);
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    double fittedZoom() const;

    QImage m_image;
    double m_zoom = 1;
    bool m_fitted = true;
    QPointF m_offset;
    QPointF m_dragFrom;
};

} // namespace framelark
