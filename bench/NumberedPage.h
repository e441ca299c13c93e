#pragma once

#include <QPainter>
#include <QPoint>
#include <QRasterWindow>
#include <QStringList>
#include <QWheelEvent>

#include <algorithm>

// How a page of numbered lines looks and scrolls: its line pitch and length,
// the wheel's step, the text's size, how many of the words each line takes
// and where the first line's baseline sits.
struct NumberedPageLook
{
    int lineHeight;
    int lines;
    int step;
    int pixelSize;
    int wordsPerLine;
    QPoint firstBaseline;
    const char *words;
};

// Another program's long page of numbered lines, each unlike any other,
// scrolled by the wheel a fixed step a click; only the lines in view are drawn.
class NumberedPage : public QRasterWindow
{
public:
    explicit NumberedPage(const NumberedPageLook &look)
        : m_look(look)
        , m_words(QString::fromLatin1(look.words).split(u' '))
    {
    }

    int scroll() const { return m_scroll; }
    void scrollToTop()
    {
        m_scroll = 0;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
        QFont font = painter.font();
        font.setPixelSize(m_look.pixelSize);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        const int pitch = m_look.lineHeight;
        for (int line = m_scroll / pitch; line < m_look.lines && line * pitch - m_scroll < height(); ++line) {
            QString text = QStringLiteral("%1 ").arg(line + 1, 5, 10, QLatin1Char('0'));
            for (int k = 0; k < m_look.wordsPerLine; ++k)
                text += m_words[(line * 7 + k * k * 5 + k) % m_words.size()] + u' ';
            painter.drawText(m_look.firstBaseline + QPoint(0, line * pitch - m_scroll), text);
        }
    }
    void wheelEvent(QWheelEvent *event) override
    {
        const int notches = -event->angleDelta().y() / 120;
        m_scroll = std::clamp(m_scroll + notches * m_look.step, 0, m_look.lines * m_look.lineHeight - height());
        update();
    }

private:
    NumberedPageLook m_look;
    QStringList m_words;
    int m_scroll = 0;
};
