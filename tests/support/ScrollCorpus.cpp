#include "support/ScrollCorpus.h"

#include "support/TextFixture.h"
#include "support/TextPage.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

namespace framelark::test {

namespace {

constexpr int pageWidth = 800;
constexpr int pageHeight = 6000;
constexpr int windowHeight = 440;
constexpr int defaultWheelStep = 60;
constexpr int pageOverlap = 44;
constexpr int arrowKeysReach = 2600;
constexpr int lineHeight = 19;
// A browser's window: its tabs and toolbar over the page, the scroll bar
// beside it, a border under it; a wheel click, an arrow key and Page Down
// as it moves them.
constexpr int browserToolbar = 56;
constexpr int browserBorder = 4;
constexpr int browserScrollBar = 15;
constexpr int browserWheel = 120;
constexpr int browserArrow = 40;
// A terminal's lines, and its window: a border of 2 rows, 34 lines of text
// and the pager's prompt. A wheel click scrolls 5 lines, Page Down a whole
// window of them.
constexpr int terminalLine = 13;
constexpr int terminalLines = 34;
constexpr int terminalBorder = 2;
// A toolkit's list: lines 20 rows high, 22 in the window inside a border of
// 2 rows; a wheel click scrolls 5 lines, Page Down the window less 2 lines.
constexpr int listLine = 20;
constexpr int listBorder = 2;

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

QImage webLike(int width = pageWidth)
{
    QImage page(width, pageHeight, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    const QImage text = textPagePicture(QSize(width, pageHeight), 1, 5);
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
            writer.painter.drawImage(QPoint(0, y), text, QRect(0, y, width, rows));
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
                writer.painter.fillRect(QRect(16, y + 8, width - 32, 70), QColor(0xf1, 0xf3, 0xf6));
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


QString monospaceFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        if (id < 0)
            throw std::runtime_error("The fixture font is missing: install fonts-dejavu-core");
        return QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

// A manual's table of contents on a grey panel, as a sidebar shows it: a
// title, then entries at three depths, each on a line of its own.
QImage tableOfContents(int width, int height)
{
    QImage panel(width, height, QImage::Format_RGB32);
    panel.fill(qRgb(0xf2, 0xf2, 0xf2));
    Writer writer(panel);
    QFont font = writer.painter.font();
    font.setPixelSize(12);
    writer.painter.setFont(font);
    writer.painter.setPen(QColor(0x3c, 0x3c, 0x3c));
    writer.painter.fillRect(QRect(width - 3, 0, 3, height), QColor(0xd0, 0xd0, 0xd0));
    writer.line(6, QStringLiteral("Table of Contents"));
    QRandomGenerator random(31);
    int y = 30;
    for (int entry = 1; y < height; ++entry, y += 17) {
        const int depth = int(random.bounded(3));
        writer.line(y, QStringLiteral("%1 Section %2.%3").arg(depth == 0 ? QStringLiteral("") : QStringLiteral("\u2022")).arg(entry).arg(depth),
            10 + 14 * depth);
    }
    return panel;
}

// A page in a terminal's pager: section names at the left edge, paragraphs
// indented, in a monospace font, a line every `terminalLine` rows. With
// `identicalLines`, 70 lines that are all the same stand between the 120th
// line and the 437 lines after them.
QImage manualPage(bool identicalLines)
{
    const int lines = identicalLines ? 120 + 70 + 437 : pageHeight / terminalLine;
    QImage page(pageWidth, lines * terminalLine, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    QPainter painter(&page);
    QFont font(monospaceFamily());
    font.setPixelSize(11);
    QFont bold = font;
    bold.setBold(true);
    const int ascent = QFontMetrics(font, &page).ascent();
    painter.setPen(Qt::black);
    QRandomGenerator random(41);
    const char *const words[] = {"shell", "command", "the", "option", "is", "set", "variable", "and", "if", "of",
        "expansion", "word", "to", "not", "when", "a", "history", "builtin", "status", "returns", "value"};
    for (int line = 0; line < lines; ++line) {
        const int baseline = line * terminalLine + ascent;
        if (identicalLines && line >= 120 && line < 190) {
            painter.setFont(font);
            painter.drawText(0, baseline, QStringLiteral("       0    0    0    0    0    0    0    0"));
            continue;
        }
        if (line % 23 == 0) {
            painter.setFont(bold);
            painter.drawText(0, baseline, QStringLiteral("SECTION %1").arg(line / 23 + 1));
            continue;
        }
        if (line % 23 == 1 || line % 9 == 4)
            continue;
        painter.setFont(font);
        QString text = QStringLiteral("       ");
        while (text.size() < 70)
            text += QString::fromLatin1(words[random.bounded(int(std::size(words)))]) + QLatin1Char(' ');
        painter.drawText(0, baseline, text);
    }
    return page;
}

// A toolkit's list: numbered lines of a few words each.
QImage listPage(int width)
{
    QImage page(width, pageHeight, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    Writer writer(page);
    QRandomGenerator random(43);
    const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta", "kappa", "lambda",
        "sigma", "omega", "upsilon", "omicron", "rho", "tau"};
    for (int line = 0; line * listLine < pageHeight; ++line) {
        QString text = QStringLiteral("%1 ").arg(line + 1, 4);
        const int count = 2 + int(random.bounded(5));
        for (int i = 0; i < count; ++i)
            text += QLatin1Char(' ') + QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
        writer.line(line * listLine + 1, text, 4);
    }
    return page;
}

// Text, a blank stretch of `blank` rows, text.
QImage blankStretchPage(int width, int blank)
{
    const QImage text = textPagePicture(QSize(width, pageHeight));
    QImage page(width, pageHeight, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    QPainter painter(&page);
    painter.drawImage(QPoint(0, 0), text, QRect(0, 0, width, 1500));
    painter.drawImage(QPoint(0, 1500 + blank), text, QRect(0, 1500, width, pageHeight - 1500 - blank));
    return page;
}

// A document viewer's pages on its grey ground, `width` wide: pages of
// `documentPage` rows with a gap and a shadow between them, the first a
// title page, the second blank but for four lines at its head, the rest text.
QImage documentPages(int width)
{
    constexpr int documentPage = 1000;
    constexpr int gap = 12;
    constexpr int margin = 60;
    const QRgb ground = qRgb(0x9a, 0x9a, 0x9a);
    QImage pages(width, pageHeight, QImage::Format_RGB32);
    pages.fill(ground);
    QPainter painter(&pages);
    const QImage text = textPagePicture(QSize(width - 2 * margin - 80, pageHeight));
    const QRect sheet(margin, 0, width - 2 * margin, documentPage);
    for (int number = 0; number * (documentPage + gap) < pageHeight; ++number) {
        const QRect paper = sheet.translated(0, gap / 2 + number * (documentPage + gap));
        painter.fillRect(paper.translated(2, 2), QColor(0x70, 0x70, 0x70));
        painter.fillRect(paper, Qt::white);
        if (number == 0) {
            QFont title(TextFixture::fontFamily());
            title.setPixelSize(28);
            painter.setFont(title);
            painter.setPen(QColor(0x20, 0x20, 0x20));
            painter.drawText(paper.adjusted(0, 200, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                QStringLiteral("The Library Manual\nfor version 4.19"));
        } else if (number == 1) {
            painter.drawImage(paper.topLeft() + QPoint(40, 80), text, QRect(0, 0, paper.width() - 80, 4 * 19));
        } else {
            painter.drawImage(paper.topLeft() + QPoint(40, 120), text,
                QRect(0, number * documentPage, paper.width() - 80, documentPage - 200));
        }
    }
    return pages;
}

// The same kind of document as a document viewer draws it: on a light
// ground, pages `width` less two margins wide and nearly twice the window's
// height, each with a shadow 6 rows under it (less towards its corners), 3
// rows over it and 4 columns beside it; 5 rows of ground between the shadow
// under a page and the one over the next. The shadow beside a page fades
// towards the page's corners by a shade a row, over its first 45 rows and
// its last 32, the same on every page: the rows around each page break are
// unlike each other, and like those around every other page break. A title
// page with the title a quarter down (and with `authors`, three lines of
// names near its foot), a page blank but for a few lines at its foot, then
// pages of text.
QImage viewerPages(int width, bool authors = false)
{
    constexpr int documentPage = 800;
    constexpr int margin = 14;
    constexpr int under[] = {0x9c, 0xb4, 0xce, 0xe3, 0xee, 0xf4};
    constexpr int over[] = {0xe3, 0xee, 0xf4};
    // Each column beside the page, from the page outwards: its shade at the
    // page's top corner, along its side and at its foot.
    struct Side {
        int top;
        int along;
        int foot;
    };
    constexpr Side beside[] = {{0xe9, 0xce, 0xd4}, {0xf0, 0xe4, 0xe6}, {0xf3, 0xee, 0xef}, {0xf5, 0xf4, 0xf4}};
    constexpr int topFade = 45;
    constexpr int footFade = 32;
    constexpr int groundRows = 5;
    constexpr int gap = int(std::size(under)) + groundRows + int(std::size(over));
    auto grey = [](int v) { return qRgb(v, v - 1, v - 1); };
    QImage pages(width, pageHeight, QImage::Format_RGB32);
    pages.fill(grey(0xf6));
    QPainter painter(&pages);
    const QImage text = textPagePicture(QSize(width - 2 * margin - 120, pageHeight));
    const int left = margin;
    const int right = width - margin;
    // A shadow row `v` dark in the middle, lighter within 40 columns of the
    // page's sides.
    auto shadowRow = [&](int y, int v) {
        if (y < 0 || y >= pageHeight)
            return;
        auto *row = reinterpret_cast<QRgb *>(pages.scanLine(y));
        for (int x = left - 4; x < right + 4; ++x) {
            const int inside = std::min(x - left, right - 1 - x);
            const int weight = std::clamp(inside + 8, 0, 48);
            row[x] = grey(0xf6 - (0xf6 - v) * weight / 48);
        }
    };
    for (int number = 0; number * (documentPage + gap) < pageHeight; ++number) {
        const int top = int(std::size(over)) + number * (documentPage + gap);
        const QRect paper(left, top, right - left, documentPage);
        for (int i = 0; i < int(std::size(over)); ++i)
            shadowRow(top - 1 - i, over[i]);
        for (int i = 0; i < int(std::size(under)); ++i)
            shadowRow(top + documentPage + i, under[i]);
        for (int y = top; y < std::min(pageHeight, top + documentPage); ++y) {
            auto *row = reinterpret_cast<QRgb *>(pages.scanLine(y));
            const int down = y - top;
            const int up = top + documentPage - 1 - y;
            for (int i = 0; i < int(std::size(beside)); ++i) {
                const Side side = beside[i];
                int v = side.along;
                if (down < topFade)
                    v = side.top + (side.along - side.top) * down / topFade;
                else if (up < footFade)
                    v = side.foot + (side.along - side.foot) * up / footFade;
                row[left - 1 - i] = grey(v);
                row[right + i] = grey(v);
            }
        }
        painter.fillRect(paper, Qt::white);
        const QRect inside = paper.adjusted(60, 0, -60, 0);
        if (number == 0) {
            QFont title(TextFixture::fontFamily());
            title.setPixelSize(28);
            painter.setFont(title);
            painter.setPen(QColor(0x20, 0x20, 0x20));
            painter.drawText(inside.adjusted(0, documentPage * 28 / 100, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                QStringLiteral("The Library Manual"));
            painter.fillRect(QRect(inside.left(), paper.top() + documentPage * 28 / 100 + 40, inside.width(), 4), Qt::black);
            if (authors) {
                painter.drawImage(QPoint(inside.left(), paper.top() + documentPage * 82 / 100), text,
                    QRect(0, 40 * 19, inside.width() / 2, 3 * 19));
                painter.fillRect(QRect(inside.left(), paper.top() + documentPage * 82 / 100 + 3 * 19 + 4, inside.width(), 2),
                    Qt::black);
            }
        } else if (number == 1) {
            painter.drawImage(QPoint(inside.left(), paper.bottom() - 140), text, QRect(0, 0, inside.width(), 5 * 19));
        } else {
            painter.drawImage(QPoint(inside.left(), paper.top() + 80), text,
                QRect(0, number * documentPage, inside.width(), documentPage - 160));
        }
    }
    return pages;
}

ScrollingView browserWindow(QImage page, int sidebar)
{
    const int height = browserToolbar + windowHeight + browserBorder;
    ScrollingView view {std::move(page), QSize(pageWidth, height), browserToolbar, browserBorder, sidebar, browserScrollBar};
    view.drawnScrollBar = true;
    view.wheelStep = browserWheel;
    view.lineStep = browserArrow;
    view.pageStep = windowHeight * 7 / 8;
    return view;
}

ScrollingView terminalWindow(bool identicalLines)
{
    const int height = terminalBorder + terminalLines * terminalLine + terminalLine + terminalBorder;
    ScrollingView view {manualPage(identicalLines), QSize(pageWidth, height), terminalBorder, terminalLine + terminalBorder};
    view.lineHeight = terminalLine;
    view.statusLine = terminalLine;
    view.wheelStep = 5 * terminalLine;
    view.lineStep = terminalLine;
    view.pageStep = terminalLines * terminalLine;
    return view;
}

} // namespace

std::vector<PageKind> pageKinds()
{
    return {PageKind::prose, PageKind::similarLines, PageKind::identicalRows, PageKind::flatColour,
        PageKind::blankStretches, PageKind::webLike, PageKind::stickySidebar, PageKind::fixedTopBar, PageKind::terminal,
        PageKind::listWithScrollBar, PageKind::identicalLines, PageKind::blankStretchInWindow,
        PageKind::identicalLinesCounted, PageKind::documentPages, PageKind::wordProcessor, PageKind::viewerPages,
        PageKind::viewerPagesByFractions};
}

std::vector<ScrollPattern> scrollPatterns()
{
    return {ScrollPattern::slowWheel, ScrollPattern::pageDowns, ScrollPattern::burst, ScrollPattern::upAndDown,
        ScrollPattern::scrollBarDrag, ScrollPattern::arrowKeys, ScrollPattern::slowWheelSteps,
        ScrollPattern::ownPageKeys, ScrollPattern::unseenDrag};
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
    case PageKind::stickySidebar:
        return QStringLiteral("sticky sidebar");
    case PageKind::fixedTopBar:
        return QStringLiteral("fixed top bar");
    case PageKind::terminal:
        return QStringLiteral("terminal");
    case PageKind::listWithScrollBar:
        return QStringLiteral("list");
    case PageKind::identicalLines:
        return QStringLiteral("70 identical lines");
    case PageKind::blankStretchInWindow:
        return QStringLiteral("blank stretch in a window");
    case PageKind::identicalLinesCounted:
        return QStringLiteral("70 identical lines, counting prompt");
    case PageKind::documentPages:
        return QStringLiteral("document pages");
    case PageKind::wordProcessor:
        return QStringLiteral("word processor");
    case PageKind::viewerPages:
        return QStringLiteral("viewer pages");
    case PageKind::viewerPagesByFractions:
        return QStringLiteral("viewer pages, fractional steps");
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
    case ScrollPattern::arrowKeys:
        return QStringLiteral("arrow keys");
    case ScrollPattern::slowWheelSteps:
        return QStringLiteral("slow wheel, 2-3 clicks");
    case ScrollPattern::ownPageKeys:
        return QStringLiteral("own page keys");
    case ScrollPattern::unseenDrag:
        return QStringLiteral("unseen drag");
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
    case PageKind::stickySidebar: {
        constexpr int sidebar = 180;
        ScrollingView view = browserWindow(webLike(pageWidth - sidebar - browserScrollBar), sidebar);
        view.sidebarPicture = tableOfContents(sidebar, 160 + windowHeight + 40);
        view.stickAt = 160;
        return view;
    }
    case PageKind::fixedTopBar: {
        ScrollingView view = browserWindow(webLike(pageWidth - browserScrollBar), 0);
        view.size.rheight() += 40;
        view.pageBar = 40;
        view.shadow = 3;
        return view;
    }
    case PageKind::terminal:
        return terminalWindow(false);
    case PageKind::listWithScrollBar: {
        ScrollingView view {listPage(pageWidth - browserScrollBar), QSize(pageWidth, 22 * listLine + 2 * listBorder),
            listBorder, listBorder, 0, browserScrollBar};
        view.drawnScrollBar = true;
        view.lineHeight = listLine;
        view.ringOnTopLine = true;
        view.wheelStep = 5 * listLine;
        view.lineStep = listLine;
        view.pageStep = 20 * listLine;
        return view;
    }
    case PageKind::identicalLines: {
        // A file's prompt says nothing of where it is.
        ScrollingView view = terminalWindow(true);
        view.status = QStringLiteral(":");
        return view;
    }
    case PageKind::blankStretchInWindow:
        return browserWindow(blankStretchPage(pageWidth - browserScrollBar, 2 * windowHeight), 0);
    case PageKind::identicalLinesCounted:
        return terminalWindow(true);
    case PageKind::documentPages:
        return browserWindow(documentPages(pageWidth - browserScrollBar), 0);
    case PageKind::viewerPages: {
        // Under the viewer's bar, over a border; its scroll bar shows only
        // while the pointer moves, and a wheel click moves 58 rows.
        ScrollingView view = browserWindow(viewerPages(pageWidth), 0);
        view.size.rwidth() = pageWidth;
        view.scrollBar = 0;
        view.drawnScrollBar = false;
        view.wheelStep = 58;
        return view;
    }
    case PageKind::viewerPagesByFractions: {
        // The same viewer, whose wheel click moves the view by its height to
        // the power of two thirds, 57.86 rows, and an arrow key by a tenth of
        // it less a little, 43.7: after some clicks and keys the page moves a
        // row further than after the others. The title page names the
        // authors near its foot.
        ScrollingView view = corpusView(PageKind::viewerPages);
        view.page = viewerPages(pageWidth, true);
        view.wheelRows = std::pow(double(view.viewport()), 2.0 / 3.0);
        view.lineRows = 43.7;
        return view;
    }
    case PageKind::wordProcessor: {
        // A ruler over the page, a status bar under it; lines 19 rows apart.
        ScrollingView view {textPagePicture(QSize(pageWidth - browserScrollBar, pageHeight)),
            QSize(pageWidth, 70 + windowHeight + 24), 70, 24, 0, browserScrollBar};
        view.drawnScrollBar = true;
        view.wheelStep = 48;
        view.otherWheelStep = 56;
        view.lineStep = textPageLineHeight;
        view.roundedLines = textPageLineHeight;
        return view;
    }
    }
    return {};
}

std::vector<CorpusFrame> corpusFrames(const ScrollingView &view, ScrollPattern pattern)
{
    const int end = view.page.height() - view.viewport();
    const int page = view.pageStep > 0 ? view.pageStep : view.viewport() - pageOverlap;
    const int wheelStep = view.wheelStep > 0 ? view.wheelStep : defaultWheelStep;
    const int lineStep = view.lineStep > 0 ? view.lineStep : lineHeight;
    std::vector<CorpusFrame> frames {{0, {}}};
    int at = 0;
    // Where the view stands, to a fraction of a row where its steps are
    // fractions; the window shows the page from the row below it.
    double exact = 0;
    auto moveBy = [&](double rows) {
        exact = std::clamp(exact + rows, 0.0, double(end));
        at = int(std::floor(exact));
    };
    // Moves by `clicks` wheel clicks or `keys` Page Downs (up when negative),
    // stopping at the page's ends as a window does.
    int clicked = 0;
    auto wheel = [&](int clicks) {
        double moved = 0;
        for (int i = 0; i < std::abs(clicks); ++i)
            moved += view.wheelRows > 0 ? view.wheelRows
                : view.otherWheelStep > 0 && clicked++ % 2 == 1 ? view.otherWheelStep : wheelStep;
        moveBy(clicks < 0 ? -moved : moved);
        frames.push_back({at, {true, clicks, 0, 0, false}});
    };
    auto pages = [&](int keys) {
        moveBy(keys * page);
        frames.push_back({at, {true, 0, keys, 0, false}});
    };
    auto lines = [&](int keys) {
        moveBy(keys * (view.lineRows > 0 ? view.lineRows : lineStep));
        frames.push_back({at, {true, 0, 0, keys, false}});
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
    case ScrollPattern::scrollBarDrag:
    case ScrollPattern::unseenDrag: {
        QRandomGenerator random(5);
        while (at < end) {
            at = std::min(end, at + 10 + int(random.bounded(view.viewport() / 2)));
            // A list or a terminal shows whole lines.
            if (view.lineHeight > 0 && at < end)
                at -= at % view.lineHeight;
            exact = at;
            frames.push_back({at, {true, 0, 0, 0, pattern == ScrollPattern::scrollBarDrag}});
        }
        break;
    }
    case ScrollPattern::slowWheelSteps:
        for (int i = 0; at < end; ++i)
            wheel(i % 3 == 1 ? 3 : 2);
        break;
    case ScrollPattern::ownPageKeys: {
        const int line = view.lineHeight > 0 ? view.lineHeight : lineHeight;
        while (at < end) {
            at = std::min(end, at + view.viewport() - 2 * line);
            frames.push_back({at, {true, 0, 0, 0, true}});
        }
        break;
    }
    case ScrollPattern::arrowKeys:
        // Arrow keys take many frames a page: down through the first part.
        while (at < std::min(end, arrowKeysReach))
            lines(3);
        break;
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

namespace {

// The rows of the page the picture holds, from the first frame's top; -1
// when its size fits no part of the page.
int reachedScroll(const ScrollingView &view, const QImage &picture, int firstScroll, int lastScroll)
{
    const int rows = picture.height() - view.top() - view.footer;
    const int reached = firstScroll + rows - view.viewport();
    if (picture.isNull() || picture.width() != view.size.width() || reached < firstScroll || reached > lastScroll)
        return -1;
    return reached;
}

// Whether the columns [left, right), from the top of the first frame's
// scrolling part (`from`) down to the footer (`to`), show what stays beside
// the page once: the first frame's rows (`first`), then the rows of a sidebar
// that scrolled with the page (where `moved` holds), then one colour each,
// then the last rows above the footer of the frame the picture ends with
// (`last`), as the picture keeps them from there. Rows of the first frame
// may give way to the colour where a footer found later took them back.
bool keptOnce(const QImage &picture, const QImage &first, const QImage &last, int left, int right, int from, int to,
    const std::function<bool(int x, int y)> &moved)
{
    // Picture rows lie this far below the last frame's rows they show.
    const int shift = picture.height() - last.height();
    for (int x = left; x < right; ++x) {
        int y = from;
        while (y < std::min(to, first.height()) && picture.pixel(x, y) == first.pixel(x, y))
            ++y;
        while (moved && y < to && moved(x, y))
            ++y;
        int end = to;
        while (end > y && end - 1 - shift >= 0 && picture.pixel(x, end - 1) == last.pixel(x, end - 1 - shift))
            --end;
        for (int row = y; row < end; ++row)
            if (picture.pixel(x, row) != picture.pixel(x, y))
                return false;
    }
    return true;
}

// Whether `got` shows `rows`; with `rounded`, a row may show the one above
// it instead, where a line placed on its own stood a row low.
bool sameRows(const QImage &got, const QImage &rows, bool rounded)
{
    if (got.size() != rows.size())
        return false;
    const size_t bytes = size_t(rows.width()) * 4;
    for (int y = 0; y < rows.height(); ++y)
        if (std::memcmp(got.constScanLine(y), rows.constScanLine(y), bytes) != 0
            && !(rounded && y > 0 && std::memcmp(got.constScanLine(y), rows.constScanLine(y - 1), bytes) == 0))
            return false;
    return true;
}

} // namespace

CorpusVerdict judge(const ScrollingView &view, const QImage &picture, int firstScroll, int lastScroll, bool told)
{
    const int reached = reachedScroll(view, picture, firstScroll, lastScroll);
    if (reached < 0)
        return CorpusVerdict::wrongJoin;
    const QImage got = picture.convertToFormat(QImage::Format_RGB32);
    const int width = view.size.width();
    const int firstEnd = view.size.height() - view.footer;
    const int footerTop = got.height() - view.footer;
    // The first frame as it was, but for its footer, and beside the page.
    const QImage first = view.frame(firstScroll);
    const QRect firstPage(view.sidebar, 0, width - view.sidebar - view.scrollBar, firstEnd);
    if (got.copy(0, 0, width, view.top()) != first.copy(0, 0, width, view.top()) || got.copy(firstPage) != first.copy(firstPage))
        return CorpusVerdict::wrongJoin;
    // The page below it, beside what stays.
    const QRect pageColumns(view.sidebar, firstEnd, width - view.sidebar - view.scrollBar, footerTop - firstEnd);
    const QImage rows = view.page.copy(0, firstScroll + firstEnd - view.top(), pageColumns.width(), pageColumns.height());
    if (!sameRows(got.copy(pageColumns), rows, view.roundedLines > 0))
        return CorpusVerdict::wrongJoin;
    // The footer of the frame the picture ends with.
    const QImage last = view.frame(reached);
    if (got.copy(0, footerTop, width, view.footer) != last.copy(0, firstEnd, width, view.footer))
        return CorpusVerdict::wrongJoin;
    // A sidebar that scrolled with the page shows its rows there while it did.
    std::function<bool(int, int)> moved;
    if (!view.sidebarPicture.isNull())
        moved = [&](int x, int y) {
            const int row = firstScroll + y - view.top();
            return row < view.stickAt + view.viewport() && got.pixel(x, y) == view.sidebarPicture.pixel(x, row);
        };
    if (!keptOnce(got, first, last, 0, view.sidebar, view.top(), footerTop, moved)
        || !keptOnce(got, first, last, width - view.scrollBar, width, view.top(), footerTop, {}))
        return CorpusVerdict::wrongJoin;
    if (reached == lastScroll)
        return CorpusVerdict::exact;
    return told ? CorpusVerdict::toldRefusal : CorpusVerdict::silentShortfall;
}

int rowsShort(const ScrollingView &view, const QImage &picture, int firstScroll, int lastScroll)
{
    const int reached = reachedScroll(view, picture, firstScroll, lastScroll);
    return reached < 0 ? 0 : lastScroll - reached;
}

} // namespace framelark::test
