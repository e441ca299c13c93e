/*
 * Draws the reading test's images (terminal windows, highlighted code blocks, tables and a
 * contents sidebar beside a page) and scores a reading of one against the lines it shows.
 * samples() builds the whole list once, for the light theme and then the dark one, from the fixed
 * contents below through terminal, codeBlock, table and sidebarPage, and then appends
 * programSamples for that theme. Each sample pairs its image with its truth lines; monospace
 * truths go through flushLeft, and only for those does scoreReading also check indentation.
 * scoreReading compares the two in three ways: by characters over the whole text, by matching
 * lines one to one, and by how many matched lines came out of order.
 */
#include "support/ReadingCorpus.h"

#include "support/CorpusDrawing.h"
#include "support/TextFixture.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

#ifndef FRAMELARK_TERMINAL_FONT
#error "FRAMELARK_TERMINAL_FONT names the terminal font's glyph picture"
#endif

namespace framelark::test {

using namespace corpus;

namespace {

// ---- Terminal ----

// The terminal window: a one-pixel border, then two pixels before the first
// cell.
constexpr int windowBorder = 1;
constexpr int innerBorder = 2;
// How far past the text a user's frame usually reaches.
constexpr int framePadding = 4;

// Loaded on first use and kept for the whole run. Turned into one byte per pixel so terminal()
// reads a glyph's pixels straight from the scan lines: glyphs sit side by side in one strip, one
// cell wide each, and the first is the space.
const QImage &bitmapGlyphs()
{
    static const QImage glyphs = [] {
        QImage picture(QStringLiteral(FRAMELARK_TERMINAL_FONT));
        if (picture.isNull())
            throw std::runtime_error("The terminal font's glyph picture is missing: " FRAMELARK_TERMINAL_FONT);
        return picture.convertToFormat(QImage::Format_Grayscale8);
    }();
    return glyphs;
}

// ---- Code ----

enum class Token { plain, keyword, string, number, comment, prompt, output };

// codeColours fills these by braces in field order, so adding or moving a field shifts every
// colour after it.
struct CodeColours {
    QColor background;
    QColor frame;
    QColor plain;
    QColor keyword;
    QColor string;
    QColor number;
    QColor comment;
    QColor prompt;
    QColor output;
    QColor gutter;

    // Plain text and any token without a field of its own are drawn in the plain colour.
    QColor of(Token token) const
    {
        switch (token) {
        case Token::keyword:
            return keyword;
        case Token::string:
            return string;
        case Token::number:
            return number;
        case Token::comment:
            return comment;
        case Token::prompt:
            return prompt;
        case Token::output:
            return output;
        case Token::plain:
            break;
        }
        return plain;
    }
};

// Each list gives the colours in field order, from the background to the gutter.
CodeColours codeColours(ReadingCorpus::Theme theme)
{
    if (theme == ReadingCorpus::Theme::dark)
        return {QColor(0x20, 0x2b, 0x12), QColor(0x55, 0x6b, 0x2f), QColor(0xd0, 0xd0, 0xd0), QColor(0x8c, 0xcf, 0x6a),
            QColor(0xe8, 0x8e, 0x6a), QColor(0x7f, 0xd3, 0xb0), QColor(0x8f, 0xa8, 0xb8), QColor(0xf0, 0xa0, 0x50),
            QColor(0xa8, 0xa8, 0xa8), QColor(0x80, 0x80, 0x80)};
    return {QColor(0xee, 0xff, 0xcc), QColor(0xaa, 0xcc, 0x99), QColor(0x33, 0x33, 0x33), QColor(0x00, 0x70, 0x20),
        QColor(0x40, 0x70, 0xa0), QColor(0x20, 0x80, 0x50), QColor(0x40, 0x80, 0x90), QColor(0xc6, 0x5d, 0x09),
        QColor(0x55, 0x55, 0x55), QColor(0x99, 0x99, 0x99)};
}

// The line's characters, each with what it is, as a page's highlighter
// colours them; in a session with prompts, lines without one are output.
std::vector<Token> tokens(const QString &line, bool session)
{
    // Comments run to the end of the line; strings are single- or double-quoted with no escapes;
    // numbers and keywords count only as whole words. A prompt counts only at the very start,
    // followed by a blank or the line's end, so a bare "..." line is a prompt too.
    static const QRegularExpression pattern(QStringLiteral(
        R"((?<prompt>^(>>>|\.\.\.)(?= |$))|(?<comment>(#|//).*$)|(?<string>"[^"]*"|'[^']*')|(?<number>\b\d+\b)|)"
        R"((?<keyword>\b(def|class|if|elif|else|for|while|in|and|or|not|is|return|import|from|int|void|True|False|None|print|len)\b))"));
    // One token per UTF-16 unit of the line, so codeBlock can index it by column.
    std::vector<Token> result(std::size_t(line.size()), Token::plain);
    // In a session, a line such as "More" or "Please enter an integer: 42" is all output, with
    // none of its words picked out.
    if (session && !line.startsWith(QStringLiteral(">>>")) && !line.startsWith(QStringLiteral("..."))) {
        std::fill(result.begin(), result.end(), Token::output);
        return result;
    }
    // The matches of each named group are handed to markGroups with the token that group stands
    // for.
    markGroups<Token>(pattern, line,
        {{"prompt", Token::prompt}, {"comment", Token::comment}, {"string", Token::string}, {"number", Token::number},
            {"keyword", Token::keyword}},
        result);
    return result;
}

// ---- Pages ----

struct PageColours {
    QColor page;
    QColor text;
    QColor heading;
    QColor grid;
    QColor header;
    QColor codeTint;
    QColor sidebar;
    QColor link;
};

// Given in field order, from the page to the link colour.
PageColours pageColours(ReadingCorpus::Theme theme)
{
    if (theme == ReadingCorpus::Theme::dark)
        return {QColor(0x1e, 0x1f, 0x22), QColor(0xd6, 0xd6, 0xd6), QColor(0xee, 0xee, 0xee), QColor(0x55, 0x58, 0x5e),
            QColor(0x2d, 0x30, 0x35), QColor(0x33, 0x39, 0x40), QColor(0x2a, 0x2c, 0x30), QColor(0x7a, 0xb4, 0xf0)};
    return {QColor(0xff, 0xff, 0xff), QColor(0x22, 0x22, 0x22), QColor(0x11, 0x11, 0x11), QColor(0xcc, 0xcc, 0xcc),
        QColor(0xee, 0xee, 0xee), QColor(0xec, 0xf0, 0xf3), QColor(0xf2, 0xf2, 0xf2), QColor(0x1f, 0x5d, 0x99)};
}

// ---- Contents ----

const QStringList twoShortLines = {"x <= 3 && y >= 4", "i += 1"};

const QStringList psListing = {
    "UID          PID    PPID  C STIME TTY          TIME CMD",
    "root           1       0  0 09:12 ?        00:00:02 /sbin/init",
    "root         412       1  0 09:12 ?        00:00:00 /usr/sbin/cron -f",
    "alice       1187    1170  0 09:14 pts/0    00:00:00 -bash",
    "alice       1342    1187  2 09:20 pts/0    00:00:07 python3 -m http.server",
    "alice       1418    1187  0 09:25 pts/1    00:00:00 less /var/log/syslog",
    "alice       1433    1187  0 09:26 pts/0    00:00:00 ps -ef",
};

// Drawn only through numberedLines, as the output of a line-numbering tool in a terminal.
const QStringList mergeCode = {
    "def merge(left, right):",
    "    i = j = 0",
    "    out = []",
    "    while i < len(left) and j < len(right):",
    "        if left[i] <= right[j]:",
    "            out.append(left[i])",
    "            i += 1",
    "        else:",
    "            out.append(right[j])",
    "            j += 1",
    "    return out + left[i:] + right[j:]",
};

// Sixteen and twenty blanks deep.
const QStringList deepCode = {
    "class Tree:",
    "    def walk(self, visit):",
    "        for node in self.nodes:",
    "            if node.kids:",
    "                for kid in node.kids:",
    "                    if kid.seen == False:",
    "                        visit(kid)",
    "                    kid.seen = True",
    "        return self.count != 0",
};

// Its prompts are "$ " rather than ">>>", and it is drawn only in terminals, where nothing is
// highlighted.
const QStringList shellSession = {
    "$ grep -n \"TODO\" src/*.c | wc -l",
    "12",
    "$ make -j4 CFLAGS=\"-O2 -Wall\"",
    "cc -O2 -Wall -c main.c -o main.o",
    "$ ./main --count=5 >> log.txt && echo ok",
    "ok",
};

// Begins with ">>>", so codeBlock treats it as a session and draws the unprompted lines in the
// output colour.
const QStringList doctestBlock = {
    ">>> x = int(input(\"Please enter an integer: \"))",
    "Please enter an integer: 42",
    ">>> if x < 0:",
    "...     x = 0",
    "...     print('Negative changed to zero')",
    "... elif x == 0:",
    "...     print('Zero')",
    "... elif x == 1:",
    "...     print('Single')",
    "... else:",
    "...     print('More')",
    "...",
    "More",
};

const QStringList smallBlock = {
    ">>> import json",
    ">>> users = {\"ann\": 3, \"bob\": 0}",
    ">>> for name, count in users.items():",
    "...     if count == 0:",
    "...         print(name, \"has none\")",
    "...",
    "bob has none",
    ">>> json.dumps(users) != \"{}\"",
};

// No prompt on its first line, so every line is highlighted by pattern; it also feeds the sample
// with line numbers.
const QStringList operatorsBlock = {
    "users = {",
    "    \"ann\": 3,",
    "    \"bob\": 0,",
    "}",
    "if total == 0 or count != limit:",
    "    ratio = total / max(count, 1)",
    "flags |= mask << 2",
};

const QStringList cBlock = {
    "int sum(const int *values, int n) {",
    "    int total = 0;",
    "    for (int i = 0; i < n; ++i)",
    "        total += values[i];",
    "    return total == 0 ? -1 : total;",
    "}",
};

// Cells beginning with a backtick are set by table() in the code font over a tint; the header row
// always uses the header font.
const QList<QStringList> comparisons = {
    {"Operation", "Meaning"},
    {"`<", "strictly less than"},
    {"`<=", "less than or equal"},
    {"`>", "strictly greater than"},
    {"`>=", "greater than or equal"},
    {"`==", "equal"},
    {"`!=", "not equal"},
    {"`is", "object identity"},
    {"`is not", "negated object identity"},
};

const QList<QStringList> numericOperations = {
    {"Operation", "Result", "Notes"},
    {"`x + y", "sum of x and y", ""},
    {"`x // y", "floored quotient of x and y", "(1)(2)"},
    {"`x % y", "remainder of x / y", "(2)"},
    {"`-x", "x negated", ""},
    {"`abs(x)", "absolute value of x", ""},
    {"`divmod(x, y)", "the pair (x // y, x % y)", "(2)"},
};

// Drawn twice, bordered with one pixel of padding and without borders at 12 px.
const QList<QStringList> files = {
    {"Name", "Size", "Modified", "Type"},
    {"report.pdf", "2.4 MB", "2024-03-18", "Document"},
    {"budget.xlsx", "318 KB", "2024-03-11", "Spreadsheet"},
    {"photo_0192.jpg", "4.1 MB", "2024-02-27", "Picture"},
    {"notes.txt", "12 KB", "2024-01-09", "Text"},
};

const QList<QStringList> routes = {
    {"Method", "Path", "Status", "Handler"},
    {"GET", "/users", "200", "list_users"},
    {"POST", "/users", "201", "create_user"},
    {"GET", "/users/{id}", "404", "show_user"},
    {"DELETE", "/users/{id}", "204", "delete_user"},
};

const QList<QStringList> checks = {
    {"Check", "Operator", "Passes when"},
    {"equal", "`==", "both sides match"},
    {"different", "`!=", "the sides differ"},
    {"at most", "`<=", "left is not larger"},
    {"at least", "`>=", "left is not smaller"},
};

// Two leading blanks per level; sidebarPage indents each level by one pixel size.
const QStringList contents = {
    "Built-in Types",
    "  Truth Value Testing",
    "  Boolean Operations",
    "  Comparisons",
    "  Numeric Types",
    "    Bitwise Operations",
    "    Additional Methods",
    "    Hashing of numeric types",
    "  Iterator Types",
    "    Generator Types",
    "  Sequence Types",
    "    Common Operations",
    "    Immutable Sequences",
    "    Mutable Sequences",
    "  Text Sequence Type",
};

const QStringList pageText = {
    "The following sections describe the standard types",
    "that are built into the interpreter.",
    "The principal built-in types are numerics, sequences,",
    "mappings, classes, instances and exceptions.",
    "Some collection classes are mutable. The methods that",
    "add, subtract, or rearrange their members in place,",
    "and don't return a specific item, never return the",
    "collection instance itself but None.",
};

QStringList numberedLines(const QStringList &code)
{
    QStringList lines;
    for (qsizetype i = 0; i < code.size(); ++i)
        lines << expandTabs(QStringLiteral("%1\t%2").arg(i + 1, 6).arg(code[i]));
    return lines;
}

} // namespace

// Every line becomes one span with no ink or ground of its own, so it is drawn in the theme's
// foreground.
QImage ReadingCorpus::terminal(const QStringList &input, TerminalFont font, Theme theme, bool fromWindowEdge)
{
    QList<QList<Span>> rows;
    for (const QString &line : input)
        rows.append({Span {expandTabs(line)}});
    return terminal(rows, font, theme, fromWindowEdge);
}

QImage ReadingCorpus::terminal(const QList<QList<Span>> &rows, TerminalFont font, Theme theme, bool fromWindowEdge)
{
    // At least one column, so input with no text still gives a window with width.
    int columns = 1;
    for (const QList<Span> &row : rows) {
        int length = 0;
        for (const Span &span : row)
            length += int(span.text.size());
        columns = std::max(columns, length);
    }
    const bool bitmap = font == TerminalFont::bitmap;
    // Cell sizes in pixels: the bitmap strip's glyphs are 6 by 13, TrueType cells 9 by 19.
    const QSize cell = bitmap ? QSize(6, 13) : QSize(9, 19);
    // Cells start three pixels in: one for the border and two of inner space.
    const int origin = windowBorder + innerBorder;
    // The window goes on past the text, as a terminal of 80 columns does.
    const QSize window(origin + (columns + 8) * cell.width() + innerBorder,
        origin + (int(rows.size()) + 2) * cell.height() + innerBorder);
    const bool dark = theme == Theme::dark;
    const QColor background = dark ? QColor(Qt::black) : QColor(Qt::white);
    const QColor foreground = dark ? QColor(Qt::white) : QColor(Qt::black);

    Canvas canvas(window, background);
    canvas.painter.setPen(foreground);
    // One pixel short each way, so the outline falls on the image's outermost pixels.
    canvas.painter.drawRect(QRect(QPoint(0, 0), window - QSize(1, 1)));
    // 11 points at 96 dots an inch, to the whole pixel.
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // Counts cells across all of the row's spans, so each span starts where the one before it
        // ended.
        int column = 0;
        for (const Span &span : rows[row]) {
            // Ink of the background's own colour straight on the background
            // is drawn in the terminal's foreground, as a terminal's theme
            // keeps text readable.
            const bool readable = span.ink != background || span.ground.isValid();
            // Black ink on the dark theme's black ground without a fill turns white, while the
            // same ink over a ground of its own is kept.
            const QColor ink = span.ink.isValid() && readable ? span.ink : foreground;
            canvas.painter.setPen(ink);
            canvas.painter.setFont(mono(15, span.bold));
            for (const QChar c : span.text) {
                // The column moves on before any skip, so a blank still takes up its cell.
                const QPoint at(origin + column * cell.width(), origin + int(row) * cell.height());
                ++column;
                // Filled even for blanks, so a coloured run of spaces shows as a bar.
                if (span.ground.isValid())
                    canvas.painter.fillRect(QRect(at, cell), span.ground);
                if (c == u' ')
                    continue;
                if (!bitmap) {
                    // The baseline lies at the font's ascent below the cell's top.
                    canvas.painter.drawText(at + QPoint(0, 14), QString(c));
                    continue;
                }
                // U+2502 is drawn as a one-pixel column through the cell's middle, three pixels in
                // for the bitmap cell.
                if (c == QChar(0x2502)) {
                    // The terminal draws a line character itself, from edge
                    // to edge of its cell, so that a column of them joins.
                    canvas.painter.fillRect(QRect(at + QPoint(cell.width() / 2, 0), QSize(1, cell.height())), ink);
                    continue;
                }
                // The strip starts at the space, so 'A' (65) is glyph 33, columns 198 to 203;
                // characters before the space or past the strip's end leave the cell empty.
                const int index = c.unicode() - 32;
                if (index < 0 || index >= bitmapGlyphs().width() / cell.width())
                    continue;
                for (int y = 0; y < cell.height(); ++y) {
                    const uchar *source = bitmapGlyphs().constScanLine(y) + index * cell.width();
                    auto *target = reinterpret_cast<QRgb *>(canvas.image.scanLine(at.y() + y)) + at.x();
                    for (int x = 0; x < cell.width(); ++x) {
                        // Pixels darker than half grey are ink. Bold also inks each such pixel's
                        // right-hand neighbour, widening strokes by one pixel.
                        if (source[x] < 128) {
                            target[x] = ink.rgb();
                            if (span.bold)
                                target[x + 1] = ink.rgb();
                        }
                    }
                }
            }
        }
    }
    // The painter is ended before the image is copied, so nothing painted is left out.
    canvas.painter.end();
    // For twoShortLines in the bitmap font, the text covers 96 by 26 pixels from (3, 3); padded by
    // 4 it runs from (-1, -1), and clipping to the inside of the border gives a 102 by 32 frame
    // from (1, 1).
    const QRect text(origin, origin, columns * cell.width(), int(rows.size()) * cell.height());
    QRect frame
        = text.adjusted(-framePadding, -framePadding, framePadding, framePadding)
              .intersected(canvas.image.rect().adjusted(windowBorder, windowBorder, -windowBorder, -windowBorder));
    // Starting the copy at the corner takes the window's outer border line into the picture.
    if (fromWindowEdge)
        frame.setTopLeft(QPoint(0, 0));
    return canvas.image.copy(frame);
}

QImage ReadingCorpus::codeBlock(const QStringList &lines, int pixelSize, Theme theme, bool numbered)
{
    const CodeColours colours = codeColours(theme);
    const PageColours page = pageColours(theme);
    const QFont regular = mono(pixelSize);
    const QFont bold = mono(pixelSize, true);
    const QFontMetricsF metrics = metricsOf(regular);
    const double advance = metrics.horizontalAdvance(u'M');
    // A line pitch of 1.4 pixel sizes, so 12 px gives 17 (16.8 rounded).
    const int pitch = int(std::lround(pixelSize * 1.4));
    int columns = 1;
    for (const QString &line : lines)
        columns = std::max(columns, int(line.size()));
    // The digits in the line count plus one, so a 7-line block has 2 gutter columns and a 13-line
    // one 3.
    const int gutterColumns = numbered ? int(QString::number(lines.size()).size()) + 1 : 0;
    const int gutterWidth = numbered ? int(std::lround(gutterColumns * advance)) + 8 : 0;

    // The page's margin around the block, the block's frame and padding.
    const int margin = 8;
    const int padding = 6;
    // The block is 40 pixels wider than its text and gutter, and its height is rows × pitch plus
    // 14 for padding and frame.
    const QRect block(margin, margin, gutterWidth + int(std::lround(columns * advance)) + 2 * padding + 40,
        int(lines.size()) * pitch + 2 * padding + 2);
    Canvas canvas(block.size() + QSize(2 * margin, 2 * margin), page.page);
    canvas.painter.fillRect(block, colours.background);
    canvas.painter.setPen(colours.frame);
    canvas.painter.drawRect(block.adjusted(0, 0, -1, -1));
    if (numbered) {
        // The divider stands 5 pixels left of where the code starts.
        const int x = block.left() + padding + gutterWidth - 5;
        canvas.painter.drawLine(x, block.top() + 1, x, block.bottom() - 1);
    }
    const int ascent = int(std::ceil(metrics.ascent()));
    // Decided by the first line alone: blocks that open with a prompt treat all unprompted lines
    // as output.
    const bool session = lines.value(0).startsWith(QStringLiteral(">>>"));
    const int left = block.left() + padding + gutterWidth;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const int baseline
            = block.top() + padding + 1 + int(row) * pitch + (pitch - int(metrics.height())) / 2 + ascent;
        if (numbered) {
            const QString number = QString::number(row + 1).rightJustified(gutterColumns - 1);
            canvas.painter.setFont(regular);
            canvas.painter.setPen(colours.gutter);
            for (qsizetype i = 0; i < number.size(); ++i)
                canvas.painter.drawText(
                    QPointF(block.left() + padding + std::round(double(i) * advance), baseline), QString(number[i]));
        }
        const QString &line = lines[row];
        const std::vector<Token> kinds = tokens(line, session);
        for (qsizetype column = 0; column < line.size(); ++column) {
            if (line[column] == u' ')
                continue;
            const Token token = kinds[std::size_t(column)];
            // Keywords and prompts are set in the bold font, everything else in the regular one.
            canvas.painter.setFont(token == Token::keyword || token == Token::prompt ? bold : regular);
            canvas.painter.setPen(colours.of(token));
            // Each glyph on a whole pixel, as the browser places them.
            canvas.painter.drawText(
                QPointF(left + std::round(double(column) * advance), baseline), QString(line[column]));
        }
    }
    canvas.painter.end();
    return canvas.image;
}

QImage ReadingCorpus::table(const Table &table, Theme theme)
{
    const PageColours colours = pageColours(theme);
    const QFont text = sans(table.pixelSize);
    const QFont header = sans(table.pixelSize, true);
    const QFont code = mono(table.pixelSize - 1);
    const QFontMetricsF textMetrics = metricsOf(text);
    const QFontMetricsF headerMetrics = metricsOf(header);
    const QFontMetricsF codeMetrics = metricsOf(code);
    // Only columns without borders are spaced apart, by two pixel sizes: 28 px at 14 px.
    const int gap = table.bordered ? 0 : 2 * table.pixelSize;
    const int rowHeight = int(std::ceil(textMetrics.height())) + 2 * table.padding + (table.bordered ? 1 : 4);

    // The widest row sets the column count; shorter rows get empty cells through value().
    int columns = 0;
    for (const QStringList &row : table.rows)
        columns = std::max(columns, int(row.size()));
    std::vector<int> widths(std::size_t(columns), 0);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        for (qsizetype c = 0; c < table.rows[r].size(); ++c) {
            const QString &cell = table.rows[r][c];
            // A column is as wide as its widest cell, measured in the font it will be drawn in,
            // plus padding on both sides and 4 more pixels.
            const QFontMetricsF &metrics = r == 0 ? headerMetrics : cell.startsWith(u'`') ? codeMetrics : textMetrics;
            const int width = int(std::ceil(metrics.horizontalAdvance(cellText(cell)))) + 2 * table.padding + 4;
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], width);
        }
    }
    const int margin = 10;
    int tableWidth = 0;
    for (const int width : widths)
        tableWidth += width + gap;
    // A gap is counted after every column, the last one included.
    const QSize size(tableWidth + 2 * margin, int(table.rows.size()) * rowHeight + 2 * margin);
    Canvas canvas(size, colours.page);
    QPainter &painter = canvas.painter;
    // Bordered tables shade the header row.
    if (table.bordered)
        painter.fillRect(QRect(margin, margin, tableWidth, rowHeight), colours.header);

    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        int x = margin;
        const int top = margin + int(r) * rowHeight;
        for (qsizetype c = 0; c < columns; ++c) {
            const int width = widths[std::size_t(c)];
            const QString cell = table.rows[r].value(c);
            const bool isCode = cell.startsWith(u'`');
            const QFont &font = r == 0 ? header : isCode ? code : text;
            const QFontMetricsF metrics = metricsOf(font);
            // Every cell's baseline comes from the text font's ascent, so header, code and plain
            // cells in one row line up.
            const int baseline = top + table.padding + int(std::ceil(textMetrics.ascent()));
            const QPointF at(x + table.padding + 2, baseline);
            if (isCode) {
                // The tint reaches one pixel past the code on each side and covers the code font's
                // height from its ascent above the baseline.
                const QRectF tint(at.x() - 1, baseline - metrics.ascent(),
                    metrics.horizontalAdvance(cellText(cell)) + 2, metrics.height());
                painter.fillRect(tint.toAlignedRect(), colours.codeTint);
            }
            painter.setFont(font);
            painter.setPen(r == 0 ? colours.heading : colours.text);
            painter.drawText(at, cellText(cell));
            if (table.bordered) {
                painter.setPen(colours.grid);
                // Each cell gets its own outline, one pixel past its width and height, so
                // neighbouring outlines overlap into single grid lines.
                painter.drawRect(QRect(x, top, width, rowHeight));
            }
            x += width + gap;
        }
    }
    painter.end();
    return canvas.image;
}

QImage ReadingCorpus::sidebarPage(
    const QStringList &entries, const QStringList &page, int pixelSize, Theme theme, bool sharedLines, bool foldMark)
{
    const PageColours colours = pageColours(theme);
    const QFont entry = sans(pixelSize - 1);
    // Integer arithmetic: 13 px gives a 20 px heading, 15 px one of 24 px.
    const QFont heading = sans(pixelSize * 8 / 5, true);
    const QFont body = sans(pixelSize);
    const QFontMetricsF entryMetrics = metricsOf(entry);
    const QFontMetricsF bodyMetrics = metricsOf(body);
    // At 13 px the body pitch is 21 and the entry pitch 18 (17.55 rounded); with shared lines both
    // are 21.
    const int bodyPitch = int(std::lround(pixelSize * 1.6));
    const int entryPitch = sharedLines ? bodyPitch : int(std::lround(pixelSize * 1.35));
    const int indent = pixelSize;
    int sidebarWidth = 0;
    for (const QString &line : entries) {
        // The whitespace trimmed from the entry counts as its indent, two blanks per level.
        const int depth = int(line.size() - line.trimmed().size()) / 2;
        sidebarWidth
            = std::max(sidebarWidth, depth * indent + int(std::ceil(entryMetrics.horizontalAdvance(line.trimmed()))));
    }
    // Ten pixels before the entries and two pixel sizes after the widest one.
    sidebarWidth += 10 + 2 * pixelSize;
    int pageWidth = 0;
    for (const QString &line : page)
        pageWidth = std::max(pageWidth, int(std::ceil(bodyMetrics.horizontalAdvance(line))));
    const int pageLeft = sidebarWidth + 3 * pixelSize;
    const int headingHeight = int(std::ceil(metricsOf(heading).height()));
    // The taller of the sidebar and the page, plus 30 pixels; on shared lines the entries start
    // below the heading, so its height and gap are added again.
    const int height
        = std::max(int(entries.size()) * entryPitch, headingHeight + pixelSize + int(page.size()) * bodyPitch) + 30
        + (sharedLines ? headingHeight + pixelSize : 0);
    Canvas canvas(QSize(pageLeft + pageWidth + 20, height), colours.page);
    QPainter &painter = canvas.painter;
    painter.fillRect(QRect(0, 0, sidebarWidth, height), colours.sidebar);

    painter.setFont(entry);
    painter.setPen(colours.link);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &line = entries[i];
        const int depth = int(line.size() - line.trimmed().size()) / 2;
        // On lines of their own, or on the page's (from its first paragraph on).
        const double baseline = sharedLines ? 8 + headingHeight + pixelSize + int(i) * bodyPitch + bodyMetrics.ascent()
                                            : 12 + int(i) * entryPitch + entryMetrics.ascent();
        painter.drawText(QPointF(10 + depth * indent, baseline), line.trimmed());
    }
    painter.setPen(colours.heading);
    painter.setFont(heading);
    // The first page line is the heading; the rest are the body.
    painter.drawText(QPointF(pageLeft, 8 + metricsOf(heading).ascent()), page.value(0));
    painter.setFont(body);
    painter.setPen(colours.text);
    const auto baselineOf = [&](qsizetype line) {
        return 8 + headingHeight + pixelSize + int(line - 1) * bodyPitch + bodyMetrics.ascent();
    };
    for (qsizetype i = 1; i < page.size(); ++i)
        painter.drawText(QPointF(pageLeft, baselineOf(i)), page[i]);
    // Drawn only when the body has a third line, 12 pixels left of where the page's text starts.
    if (foldMark && page.size() > 3) {
        const QString mark = QStringLiteral("«");
        painter.drawText(QPointF(pageLeft - 12 - bodyMetrics.horizontalAdvance(mark), baselineOf(3)), mark);
    }
    painter.end();
    return canvas.image;
}

// The 17 kinds in a fixed order.
QList<ReadingCorpus::Kind> ReadingCorpus::kinds()
{
    return {Kind::terminalBitmap, Kind::terminalTrueType, Kind::borderedTable, Kind::plainTable, Kind::codeBlock,
        Kind::sidebar, Kind::numbered, Kind::terminalColours, Kind::editorColours, Kind::underscores,
        Kind::colouredRows, Kind::editorGutter, Kind::sheetGrid, Kind::dotLeaders, Kind::topBar, Kind::sentenceTable,
        Kind::shortCode};
}

// A value outside the enumeration gets an empty name.
QString ReadingCorpus::kindName(Kind kind)
{
    switch (kind) {
    case Kind::terminalBitmap:
        return QStringLiteral("terminal, bitmap font");
    case Kind::terminalTrueType:
        return QStringLiteral("terminal, TrueType font");
    case Kind::borderedTable:
        return QStringLiteral("table with borders");
    case Kind::plainTable:
        return QStringLiteral("table without borders");
    case Kind::codeBlock:
        return QStringLiteral("code block");
    case Kind::sidebar:
        return QStringLiteral("sidebar beside text");
    case Kind::numbered:
        return QStringLiteral("numbered listing");
    case Kind::terminalColours:
        return QStringLiteral("terminal colours");
    case Kind::editorColours:
        return QStringLiteral("editor syntax colours");
    case Kind::underscores:
        return QStringLiteral("underscores");
    case Kind::colouredRows:
        return QStringLiteral("coloured rows stacked");
    case Kind::editorGutter:
        return QStringLiteral("editor line numbers");
    case Kind::sheetGrid:
        return QStringLiteral("sheet with a grid");
    case Kind::dotLeaders:
        return QStringLiteral("contents, dot leaders");
    case Kind::topBar:
        return QStringLiteral("top bar over sidebar");
    case Kind::sentenceTable:
        return QStringLiteral("table, sentence column");
    case Kind::shortCode:
        return QStringLiteral("two short code lines");
    }
    return {};
}

// Built once on first call, light theme first; programSamples is not called again later.
const QList<ReadingCorpus::Sample> &ReadingCorpus::samples()
{
    static const QList<Sample> all = [] {
        QList<Sample> list;
        for (const Theme theme : {Theme::light, Theme::dark}) {
            const QString themeName = theme == Theme::dark ? QStringLiteral("dark") : QStringLiteral("light");
            // Each sample's name ends in its theme, and its truth lines are flushed left when the
            // text is monospaced.
            const auto add = [&](Kind kind, const QString &name, QImage image, QStringList lines, bool monospace) {
                list.append({kind, name + QStringLiteral(", ") + themeName, std::move(image),
                    monospace ? flushLeft(lines) : lines, monospace});
            };
            for (const TerminalFont font : {TerminalFont::bitmap, TerminalFont::trueType}) {
                const Kind kind = font == TerminalFont::bitmap ? Kind::terminalBitmap : Kind::terminalTrueType;
                const QString fontName
                    = font == TerminalFont::bitmap ? QStringLiteral("bitmap") : QStringLiteral("TrueType");
                add(kind, fontName + QStringLiteral(", two short lines"), terminal(twoShortLines, font, theme),
                    twoShortLines, true);
                add(kind, fontName + QStringLiteral(", two short lines from the window's edge"),
                    terminal(twoShortLines, font, theme, true), twoShortLines, true);
                add(kind, fontName + QStringLiteral(", one short line"), terminal({"i += 1"}, font, theme), {"i += 1"},
                    true);
                add(kind, fontName + QStringLiteral(", ps"), terminal(psListing, font, theme), psListing, true);
                add(kind, fontName + QStringLiteral(", nested code"), terminal(deepCode, font, theme), deepCode, true);
                add(kind, fontName + QStringLiteral(", shell"), terminal(shellSession, font, theme), shellSession,
                    true);
                add(Kind::numbered, fontName + QStringLiteral(", nl"), terminal(numberedLines(mergeCode), font, theme),
                    numberedLines(mergeCode), true);
            }
            // The truth for the line-numbered block: each number, unpadded, then two blanks and
            // the code, as "1  users = {".
            QStringList gutter;
            for (qsizetype i = 0; i < operatorsBlock.size(); ++i)
                gutter << QStringLiteral("%1  %2").arg(i + 1).arg(operatorsBlock[i]);
            add(Kind::numbered, QStringLiteral("code with line numbers, 13 px"),
                codeBlock(operatorsBlock, 13, theme, true), gutter, true);

            add(Kind::codeBlock, QStringLiteral("prompts, 12 px"), codeBlock(doctestBlock, 12, theme), doctestBlock,
                true);
            add(Kind::codeBlock, QStringLiteral("eight lines, 11 px"), codeBlock(smallBlock, 11, theme), smallBlock,
                true);
            add(Kind::codeBlock, QStringLiteral("nested, 13 px"), codeBlock(deepCode, 13, theme), deepCode, true);
            add(Kind::codeBlock, QStringLiteral("operators, 12 px"), codeBlock(operatorsBlock, 12, theme),
                operatorsBlock, true);
            add(Kind::codeBlock, QStringLiteral("C, 14 px"), codeBlock(cBlock, 14, theme), cBlock, true);

            add(Kind::borderedTable, QStringLiteral("comparisons, 15 px"), table({comparisons, 15, true, 6}, theme),
                tableLines(comparisons), false);
            add(Kind::borderedTable, QStringLiteral("numeric operations, 13 px"),
                table({numericOperations, 13, true, 5}, theme), tableLines(numericOperations), false);
            add(Kind::borderedTable, QStringLiteral("tight grid, 13 px"), table({files, 13, true, 1}, theme),
                tableLines(files), false);
            add(Kind::plainTable, QStringLiteral("routes, 14 px"), table({routes, 14, false, 4}, theme),
                tableLines(routes), false);
            add(Kind::plainTable, QStringLiteral("operators, 13 px"), table({checks, 13, false, 3}, theme),
                tableLines(checks), false);
            add(Kind::plainTable, QStringLiteral("files, 12 px"), table({files, 12, false, 3}, theme),
                tableLines(files), false);

            // The truth reads the entries first, trimmed, then the heading and the page's text;
            // the empty line between is dropped by scoreReading.
            QStringList sidebarTruth;
            for (const QString &entry : contents)
                sidebarTruth << entry.trimmed();
            sidebarTruth << QString() << QStringLiteral("Built-in Types") << pageText;
            const QStringList page = QStringList {QStringLiteral("Built-in Types")} + pageText;
            add(Kind::sidebar, QStringLiteral("contents beside a page, 13 px"), sidebarPage(contents, page, 13, theme),
                sidebarTruth, false);
            add(Kind::sidebar, QStringLiteral("contents beside a page, 15 px"), sidebarPage(contents, page, 15, theme),
                sidebarTruth, false);
            // As many entries as the page has lines, each beside one of them.
            const QStringList few = contents.mid(0, pageText.size());
            QStringList fewTruth;
            for (const QString &entry : few)
                fewTruth << entry.trimmed();
            fewTruth << QString() << QStringLiteral("Built-in Types") << pageText;
            add(Kind::sidebar, QStringLiteral("contents on the page's lines, 14 px"),
                sidebarPage(few, page, 14, theme, true), fewTruth, false);
            list.append(programSamples(theme));
        }
        return list;
    }();
    return all;
}

namespace {

// Runs of whitespace become one blank and the ends are trimmed, so indentation and spacing do not
// count against the characters; indentation is checked on its own.
QString normalised(const QString &line)
{
    return line.simplified();
}

// Lines that are empty or all whitespace are left out of the comparison.
QStringList nonEmpty(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!normalised(line).isEmpty())
            kept << line;
    }
    return kept;
}

// Counts only spaces; a tab ends the count.
int leadingBlanks(const QString &line)
{
    int count = 0;
    while (count < line.size() && line[count] == u' ')
        ++count;
    return count;
}

} // namespace

ReadingScore scoreReading(const QStringList &truth, bool monospace, const QString &read)
{
    const QStringList written = nonEmpty(truth);
    QStringList got;
    // Form feeds are removed from every read line before comparing.
    for (QString line : read.split(u'\n')) {
        line.remove(u'\f');
        got << line;
    }
    got = nonEmpty(got);

    ReadingScore score;
    score.lines = int(written.size());
    QStringList writtenText;
    QStringList gotText;
    for (const QString &line : written)
        writtenText << normalised(line);
    for (const QString &line : got)
        gotText << normalised(line);
    const QString a = writtenText.join(u'\n');
    const QString b = gotText.join(u'\n');
    // One minus the edit distance over the truth's length, never below zero; empty truth counts as
    // fully right. A distance of 1 over 3 truth characters gives 0.67.
    score.charactersRight = a.isEmpty() ? 1 : std::max(0.0, 1.0 - double(editDistance(a, b)) / double(a.size()));

    // Each written line with the read line most like it, best pairs first.
    struct Pair {
        double likeness;
        int written;
        int got;
    };
    std::vector<Pair> pairs;
    for (qsizetype i = 0; i < writtenText.size(); ++i) {
        for (qsizetype j = 0; j < gotText.size(); ++j) {
            const double longer = double(std::max(writtenText[i].size(), gotText[j].size()));
            // Likeness is one minus the edit distance over the longer line's length; pairs below
            // one half are never matched.
            const double likeness = 1.0 - double(editDistance(writtenText[i], gotText[j])) / longer;
            if (likeness >= 0.5)
                pairs.push_back({likeness, int(i), int(j)});
        }
    }
    // A stable sort keeps equal pairs in truth order and then read order, so ties go to the
    // earliest lines.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &x, const Pair &y) { return x.likeness > y.likeness; });
    std::vector<int> match(std::size_t(written.size()), -1);
    std::vector<bool> taken(std::size_t(got.size()), false);
    // Greedy one-to-one matching: each truth line and each read line is used at most once, best
    // likeness first.
    for (const Pair &pair : pairs) {
        if (match[std::size_t(pair.written)] >= 0 || taken[std::size_t(pair.got)])
            continue;
        match[std::size_t(pair.written)] = pair.got;
        taken[std::size_t(pair.got)] = true;
    }

    // Out of order: found lines outside the longest run that keeps its order.
    std::vector<int> order;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (match[std::size_t(i)] < 0) {
            ++score.linesLost;
            score.lost << int(i);
        } else {
            order.push_back(match[std::size_t(i)]);
        }
    }
    // The longest run of read positions that rise in truth order, found by patience sorting; for
    // positions 0, 2, 1, 3 it has length 3, so one line is out of order.
    std::vector<int> tails;
    for (const int value : order) {
        const auto it = std::lower_bound(tails.begin(), tails.end(), value);
        if (it == tails.end())
            tails.push_back(value);
        else
            *it = value;
    }
    score.linesOutOfOrder = int(order.size() - tails.size());

    // Compares the leading blanks of the raw lines, since normalising removed them; lost lines are
    // not counted.
    if (monospace) {
        for (qsizetype i = 0; i < written.size(); ++i) {
            const int j = match[std::size_t(i)];
            if (j >= 0 && leadingBlanks(written[i]) != leadingBlanks(got[j]))
                ++score.indentationErrors;
        }
    }
    return score;
}

} // namespace framelark::test
