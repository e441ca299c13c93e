#pragma once

#include <QImage>
#include <QPainter>
#include <QRasterWindow>

namespace framelark::test {

// A picture no two nearby pixels share, so an offset or a scaled copy shows.
inline QImage patternImage(QSize size, int seed = 0)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + seed) & 0xff, (y * 5 + seed * 3) & 0xff, ((x + y) * 3 + 40) & 0xff);
    }
    return image;
}

// A frameless window that shows a picture; placed exactly where asked when
// no window manager runs.
class PatternWindow : public QRasterWindow
{
public:
    PatternWindow(const QRect &geometry, QImage picture, const QString &title = {})
        : m_picture(std::move(picture))
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(geometry);
        if (!title.isEmpty())
            setTitle(title);
    }

    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

} // namespace framelark::test
