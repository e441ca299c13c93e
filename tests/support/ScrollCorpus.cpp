#include "support/ScrollCorpus.h"

#include "support/TextFixture.h"
#include "support/TextPage.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace framelark::test {

namespace {

constexpr int pageWidth = 800;
constexpr int pageHeight = 6000;
constexpr int windowHeight = 440;
constexpr int wheelStep = 60;
constexpr int pageOverlap = 44;
constexpr int lineHeight = 19;

// A painter on `page` with the text fixture's font at 14 pixels.
struct Writer {
    explicit Writer(QImage &page)
        : painter(&page)
    {
        QFont font(TextFixture::fontFamily());
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        ascent = QFontMetrics(font, &page).ascent();
    }
    void line(int y, const QString &text, int x = 8) { painter.drawText(x, y + 2 + ascent, text); }

    QPainter painter;
    int ascent = 0;
};

QImage blankPage(int height = pageHeight)
{
    QImage page(pageWidth, height, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    return page;
}

QImage similarLines()
{
    QImage page = blankPage();
    Writer writer(page);
    for (int line = 0; line * lineHeight < pageHeight; ++line)
        writer.line(line * lineHeight,
            QStringLiteral("Entry %1    status ready    0 0 0 0 0 0").arg(line + 1, 4, 10, QLatin1Char('0')));
    return page;
}

QImage identicalRows()
{
    QImage page = blankPage();
    Writer writer(page);
    constexpr int rowsPerTable = 80;
    int y = 0;
    for (int section = 1; y < pageHeight; ++section) {
        writer.line(y, QStringLiteral("Section %1").arg(section));
        y += 2 * lineHeight;
        for (int row = 0; row < rowsPerTable && y < pageHeight; ++row, y += lineHeight)
            writer.line(y, QStringLiteral("0    0    0    0    0    0"), 40);
        writer.painter.fillRect(QRect(8, y + 8, pageWidth - 16, 2), QColor(0x90, 0x90, 0x90));
        y += 3 * lineHeight;
    }
    return page;
}

QImage flatColour()
{
    QImage page = blankPage();
    QPainter painter(&page);
    QRandomGenerator random(17);
    const QRgb colours[] = {qRgb(0xe8, 0xee, 0xf4), qRgb(0x2b, 0x4a, 0x6f), qRgb(0xf6, 0xe7, 0xc1),
        qRgb(0x3c, 0x7a, 0x4b), qRgb(0xff, 0xff, 0xff), qRgb(0xc8, 0x3e, 0x3e)};
    int y = 0;
    for (int band = 0; y < pageHeight; ++band) {
        const int height = 80 + int(random.bounded(140));
        painter.fillRect(QRect(0, y, pageWidth, height), QColor(colours[band % int(std::size(colours))]));
        const int marks = int(random.bounded(4));
        for (int m = 0; m < marks; ++m)
            painter.fillRect(QRect(40 + int(random.bounded(pageWidth - 120)), y + int(random.bounded(height - 8)), 6, 6),
                QColor(colours[(band + 2) % int(std::size(colours))]));
        y += height;
    }
    return page;
}

QImage blankStretches()
{
    const QImage text = textPagePicture(QSize(pageWidth, pageHeight));
    QImage page = blankPage();
    QPainter painter(&page);
    // Text, 950 blank rows, text, 1200 blank rows, text.
    painter.drawImage(QPoint(0, 0), text, QRect(0, 0, pageWidth, 1300));
    painter.drawImage(QPoint(0, 2250), text, QRect(0, 1300, pageWidth, 1200));
    painter.drawImage(QPoint(0, 4650), text, QRect(0, 2500, pageWidth, pageHeight - 4650));
    return page;
}

QImage webLike()
{
    QImage page = blankPage();
    const QImage text = textPagePicture(QSize(pageWidth, pageHeight), 1, 5);
    Writer writer(page);
    QRandomGenerator random(23);
    int y = 10;
    for (int part = 0; y < pageHeight; ++part) {
        switch (part % 4) {
        case 0: {
            QFont heading = writer.painter.font();
            heading.setPixelSize(22);
            heading.setBold(true);
            writer.painter.setFont(heading);
            writer.painter.drawText(16, y + 26, QStringLiteral("Chapter %1").arg(part / 4 + 1));
            heading.setPixelSize(14);
            heading.setBold(false);
            writer.painter.setFont(heading);
            y += 44;
            break;
        }
        case 1: {
            const int rows = 100 + int(random.bounded(200));
            writer.painter.drawImage(QPoint(0, y), text, QRect(0, y, pageWidth, rows));
            y += rows;
            break;
        }
        case 2: {
            const QImage picture = documentPicture(QSize(360, 160), quint32(part));
            writer.painter.fillRect(QRect(100, y + 10, 380, 180), QColor(0xdd, 0xe4, 0xee));
            writer.painter.drawImage(QPoint(110, y + 20), picture);
            y += 200;
            break;
        }
        case 3:
            // Cards alike but for their titles.
            for (int card = 0; card < 4; ++card) {
                writer.painter.fillRect(QRect(16, y + 8, pageWidth - 32, 70), QColor(0xf1, 0xf3, 0xf6));
                writer.painter.fillRect(QRect(16, y + 8, 6, 70), QColor(0x4a, 0x7b, 0xd0));
                writer.line(y + 16, QStringLiteral("Offer %1").arg(part * 4 + card), 36);
                writer.line(y + 44, QStringLiteral("Free delivery    Order now"), 36);
                y += 86;
            }
            break;
        }
    }
    return page;
}

} // namespace

std::vector<PageKind> pageKinds()
{
    return {PageKind::prose, PageKind::similarLines, PageKind::identicalRows, PageKind::flatColour,
        PageKind::blankStretches, PageKind::webLike};
}

std::vector<ScrollPattern> scrollPatterns()
{
    return {ScrollPattern::slowWheel, ScrollPattern::pageDowns, ScrollPattern::burst, ScrollPattern::upAndDown,
        ScrollPattern::scrollBarDrag};
}

QString nameOf(PageKind kind)
{
    switch (kind) {
    case PageKind::prose:
        return QStringLiteral("prose");
    case PageKind::similarLines:
        return QStringLiteral("similar lines");
    case PageKind::identicalRows:
        return QStringLiteral("identical rows");
    case PageKind::flatColour:
        return QStringLiteral("flat colour");
    case PageKind::blankStretches:
        return QStringLiteral("blank stretches");
    case PageKind::webLike:
        return QStringLiteral("web-like");
    }
    return {};
}

QString nameOf(ScrollPattern pattern)
{
    switch (pattern) {
    case ScrollPattern::slowWheel:
        return QStringLiteral("slow wheel");
    case ScrollPattern::pageDowns:
        return QStringLiteral("page downs");
    case ScrollPattern::burst:
        return QStringLiteral("burst");
    case ScrollPattern::upAndDown:
        return QStringLiteral("up and down");
    case ScrollPattern::scrollBarDrag:
        return QStringLiteral("scroll-bar drag");
    }
    return {};
}

ScrollingView corpusView(PageKind kind)
{
    const QSize size(pageWidth, windowHeight);
    switch (kind) {
    case PageKind::prose:
        return {textPagePicture(QSize(pageWidth, pageHeight)), size};
    case PageKind::similarLines:
        return {similarLines(), size};
    case PageKind::identicalRows:
        return {identicalRows(), size};
    case PageKind::flatColour:
        return {flatColour(), size};
    case PageKind::blankStretches:
        return {blankStretches(), size};
    case PageKind::webLike:
        return {webLike(), QSize(pageWidth, windowHeight + 50 + 30), 50, 30, 0, 14};
    }
    return {};
}

std::vector<CorpusFrame> corpusFrames(const ScrollingView &view, ScrollPattern pattern)
{
    const int end = view.page.height() - view.viewport();
    const int page = view.viewport() - pageOverlap;
    std::vector<CorpusFrame> frames {{0, {}}};
    int at = 0;
    // Moves by `clicks` wheel clicks or `keys` Page Downs (up when negative),
    // stopping at the page's ends as a window does.
    auto wheel = [&](int clicks) {
        at = std::clamp(at + clicks * wheelStep, 0, end);
        frames.push_back({at, {true, clicks, 0, 0, false}});
    };
    auto pages = [&](int keys) {
        at = std::clamp(at + keys * page, 0, end);
        frames.push_back({at, {true, 0, keys, 0, false}});
    };
    switch (pattern) {
    case ScrollPattern::slowWheel:
        for (int i = 0; at < end; ++i)
            wheel(i % 3 == 2 ? 2 : 1);
        break;
    case ScrollPattern::pageDowns:
        while (at < end)
            pages(1);
        break;
    case ScrollPattern::burst: {
        pages(1);
        pages(1);
        const int before = at;
        pages(4);
        while (at > before - wheelStep)
            wheel(-3);
        while (at < end)
            wheel(2);
        break;
    }
    case ScrollPattern::upAndDown:
        while (at < end) {
            for (int i = 0; i < 6; ++i)
                wheel(2);
            if (at == end)
                break;
            for (int i = 0; i < 3; ++i)
                wheel(-1);
        }
        break;
    case ScrollPattern::scrollBarDrag: {
        QRandomGenerator random(5);
        while (at < end) {
            at = std::min(end, at + 10 + int(random.bounded(view.viewport() / 2)));
            frames.push_back({at, {true, 0, 0, 0, true}});
        }
        break;
    }
    }
    return frames;
}

QImage halfDrawnFrame(const ScrollingView &view, int from, int to)
{
    QImage frame = view.frame(to);
    const QImage before = view.frame(from);
    const int moved = to - from;
    if (moved <= 0)
        return frame;
    // The rows that scrolled in still show the old picture's bottom.
    QPainter painter(&frame);
    const int bottom = view.header + view.viewport();
    const QRect uncovered(0, bottom - moved, view.size.width(), moved);
    painter.drawImage(uncovered.topLeft(), before, uncovered);
    return frame;
}

CorpusVerdict judge(const ScrollingView &view, const QImage &picture, int firstScroll, int lastScroll, bool told)
{
    const int rows = picture.height() - view.header - view.footer;
    const int reached = firstScroll + rows - view.viewport();
    if (picture.isNull() || picture.width() != view.size.width() || reached < firstScroll || reached > lastScroll)
        return CorpusVerdict::wrongJoin;
    // The scroll bar's column shows the thumb, not the page.
    const QRect compared(0, 0, view.size.width() - view.scrollBar, picture.height());
    if (picture.convertToFormat(QImage::Format_RGB32).copy(compared) != view.stitched(firstScroll, reached).copy(compared))
        return CorpusVerdict::wrongJoin;
    if (reached == lastScroll)
        return CorpusVerdict::exact;
    return told ? CorpusVerdict::toldRefusal : CorpusVerdict::silentShortfall;
}

} // namespace framelark::test
