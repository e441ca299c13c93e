#include "support/TextPage.h"

#include "support/TextFixture.h"

#include <QPainter>
#include <QRandomGenerator>

namespace framelark::test {

namespace {

const char *const words[] = {"alpha", "bravo", "window", "capture", "region", "notes", "server", "update", "the",
    "of", "and", "report", "total", "Monday", "invoice", "14:32", "$12.99", "draft", "sent", "open", "file",
    "picture", "page", "scroll", "down", "text", "line", "review", "changes", "before"};

} // namespace

QImage textPagePicture(QSize size, int firstLine, quint32 seed)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    QPainter painter(&page);
    QFont font(TextFixture::fontFamily());
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    const int ascent = QFontMetrics(font, &page).ascent();
    QRandomGenerator random(seed);
    const int textEnd = size.width() / 2;
    for (int line = 0; line * textPageLineHeight < size.height(); ++line) {
        const int number = firstLine + line;
        // Every seventh line is empty: a paragraph's end.
        if (number % 7 == 0)
            continue;
        QString text = QStringLiteral("Line %1").arg(number, 4, 10, QLatin1Char('0'));
        const int count = int(random.bounded(6));
        for (int i = 0; i < count; ++i) {
            const QString word = QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
            if (QFontMetrics(font, &page).horizontalAdvance(text + QLatin1Char(' ') + word) + 8 > textEnd)
                break;
            text += QLatin1Char(' ') + word;
        }
        painter.drawText(8, line * textPageLineHeight + 2 + ascent, text);
    }
    return page;
}

} // namespace framelark::test
