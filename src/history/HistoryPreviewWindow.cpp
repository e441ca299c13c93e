/*
 * Shows one history picture in its own window, scaled by m_zoom and drawn with its top-left corner
 * at m_offset. While m_fitted holds, each resize works out the zoom that fits the window again and
 * centres the picture. Any zoom or drag clears m_fitted, and after that resizing no longer changes
 * the view. Wheel and key zooms go through setZoom, which keeps the picture point under the given
 * position in place; a drag moves m_offset by the pointer's travel.
 */
#include "history/HistoryPreviewWindow.h"

#include "settings/PageStyle.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace framelark {

HistoryPreviewWindow::HistoryPreviewWindow(const QString &imagePath, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    QImageReader reader(imagePath);
    m_image = reader.read();
    setWindowTitle(QFileInfo(imagePath).fileName());
    setAttribute(Qt::WA_DeleteOnClose);
    // Starts at the picture's own size, at most 80% of the screen's free area and at least 240 by
    // 180; a picture that cannot be read gets 400 by 300.
    const QSize available = screen() ? screen()->availableGeometry().size() * 0.8 : QSize(1024, 768);
    QSize size = m_image.isNull() ? QSize(400, 300) : m_image.deviceIndependentSize().toSize();
    size = size.boundedTo(available).expandedTo(QSize(240, 180));
    resize(size);
}

double HistoryPreviewWindow::fittedZoom() const
{
    if (m_image.isNull())
        return 1;
    // Never above 1, so a small picture shows at its own size: a 2000×1000 picture in an 800×600
    // window gets min(0.4, 0.6) = 0.4.
    return std::min(1.0, std::min(width() / double(m_image.width()), height() / double(m_image.height())));
}

void HistoryPreviewWindow::setZoom(double zoom, QPointF about)
{
    zoom = std::clamp(zoom, 0.05, 16.0);
    // The picture point under `about` stays under it.
    const QPointF picturePoint = (about - m_offset) / m_zoom;
    m_zoom = zoom;
    // Going from zoom 1 to 2 about (100, 100) with offset (0, 0), picture point (100, 100) stays
    // there, so the offset becomes (-100, -100).
    m_offset = about - picturePoint * m_zoom;
    m_fitted = false;
    update();
}

void HistoryPreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fitted && !m_image.isNull()) {
        m_zoom = fittedZoom();
        m_offset = QPointF((width() - m_image.width() * m_zoom) / 2, (height() - m_image.height() * m_zoom) / 2);
    }
}

void HistoryPreviewWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(110));
    if (m_image.isNull()) {
        p.setPen(PageStyle::textColor(palette(), PageStyle::Tone::secondary));
        p.drawText(rect(), Qt::AlignCenter, tr("The picture cannot be read."));
        return;
    }
    // At 2× and above, enlarged pixels stay sharp squares.
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 2);
    p.drawImage(QRectF(m_offset, QSizeF(m_image.width() * m_zoom, m_image.height() * m_zoom)), m_image);
}

void HistoryPreviewWindow::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units, so one notch multiplies the zoom by 1.2 or divides it by 1.2.
    const double steps = event->angleDelta().y() / 120.0;
    setZoom(m_zoom * std::pow(1.2, steps), event->position());
}

void HistoryPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(m_zoom * 1.25, rect().center());
        return;
    case Qt::Key_Minus:
        setZoom(m_zoom / 1.25, rect().center());
        return;
    case Qt::Key_0:
        setZoom(1, rect().center());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void HistoryPreviewWindow::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom = event->position();
}

void HistoryPreviewWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_offset += event->position() - m_dragFrom;
    m_dragFrom = event->position();
    m_fitted = false;
    update();
}

} // namespace framelark
