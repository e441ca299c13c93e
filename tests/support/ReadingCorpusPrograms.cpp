// The reading corpus's regions of desktop programs, drawn as those programs
// draw them: a terminal's sixteen colours and coloured rows, a text editor's
// syntax colours and line numbers, a sheet, a document's contents, a
// documentation page under its top bar.
#include "support/CorpusDrawing.h"
#include "support/ReadingCorpus.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace framelark::test {

using namespace corpus;

namespace {

using Span = ReadingCorpus::Span;
using Theme = ReadingCorpus::Theme;

// A terminal's sixteen colours, the dark ones first.
const QColor ansi[16]
    = {QColor(0x00, 0x00, 0x00), QColor(0xcd, 0x00, 0x00), QColor(0x00, 0xcd, 0x00), QColor(0xcd, 0xcd, 0x00),
        QColor(0x00, 0x00, 0xee), QColor(0xcd, 0x00, 0xcd), QColor(0x00, 0xcd, 0xcd), QColor(0xe5, 0xe5, 0xe5),
        QColor(0x7f, 0x7f, 0x7f), QColor(0xff, 0x00, 0x00), QColor(0x00, 0xff, 0x00), QColor(0xff, 0xff, 0x00),
        QColor(0x5c, 0x5c, 0xff), QColor(0xff, 0x00, 0xff), QColor(0x00, 0xff, 0xff), QColor(0xff, 0xff, 0xff)};
// Blue at half its strength, as a terminal draws faint text.
const QColor dimBlue(0x00, 0x00, 0x77);

// Joins a row's runs in their order, so the row's text is what the terminal shows across it, with
// the colours left out.
QString textOf(const QList<Span> &row)
{
    QString text;
    for (const Span &span : row)
        text += span.text;
    return text;
}

// One line per row, in order. The terminal samples get their expected text by passing the same
// builder's rows through here, so the text drawn and the text expected come from the same spans.
QStringList textsOf(const QList<QList<Span>> &rows)
{
    QStringList lines;
    for (const QList<Span> &row : rows)
        lines << textOf(row);
    return lines;
}

// Short words in every colour, each beside words in the terminal's own, as
// a shell's listing, a compiler and an editor show them.
QList<QList<Span>> colouredWords()
{
    // Neither ink nor ground is set, so both are invalid colours and, by Span's rule, the run is
    // drawn in the terminal's own.
    const auto plain = [](const char *text) { return Span {QString::fromLatin1(text)}; };
    // Only the ink is set; the ground stays invalid, so the word sits on the terminal's own
    // background.
    const auto in = [](const char *text, const QColor &colour) { return Span {QString::fromLatin1(text), colour}; };
    // Across these eight rows every one of the sixteen colours is used at least once (blue, red
    // and cyan twice), each coloured word beside plain text, and the first row ends in faint blue.
    return {
        {in("import", ansi[5]), plain(" "), in("json", ansi[4]), plain("  # "), in("json", dimBlue)},
        {in("error:", ansi[1]), plain(" cannot open "), in("log.txt", ansi[9])},
        {in("ok", ansi[2]), plain(" 12 tests passed in "), in("0.4s", ansi[10])},
        {in("warning:", ansi[3]), plain(" unused variable "), in("x", ansi[11])},
        {in("def", ansi[12]), plain(" main("), in("args", ansi[6]), plain("):")},
        {in("README.md", ansi[13]), plain("  "), in("build", ansi[14]), plain("  "), in("src", ansi[4])},
        {in("# done", ansi[8]), plain(" "), in("True", ansi[7]), plain(" or "), in("False", ansi[15])},
        {in("if", ansi[0]), plain(" n > "), in("0", ansi[1]), plain(": "), in("print", ansi[6]), plain("(n)")},
    };
}

// A process viewer: its meters' header, the table's header on a green
// band, rows, the selected one on a cyan band, and the keys' bar; paused,
// the bar's labels fill their cells up to the next key, and after the last
// one a bold yellow word stands on the same band.
QList<QList<Span>> processViewer(bool paused)
{
    const QColor black = ansi[0];
    // Pads the text with blanks to 72 characters, so the band's colour runs on past the words.
    // leftJustified does not cut, so the 82-character selected row keeps all its text. The
    // trailing blanks are part of the row's expected text too.
    const auto band = [&](const char *text, const QColor &ground) {
        return Span {QString::fromLatin1(text).leftJustified(72), black, ground};
    };
    const auto plain = [](const char *text) { return Span {QString::fromLatin1(text)}; };
    // Key labels are black on cyan; the key names before them are plain, in the terminal's own
    // colours.
    const auto label = [&](const char *text) { return Span {QString::fromLatin1(text), black, ansi[6]}; };
    // In both bars every label is six characters, except the paused "Quit   " with a seventh
    // blank. Its cyan therefore runs straight into the bold bright yellow PAUSED on the same cyan,
    // with no plain cell between.
    const QList<Span> keys = paused
        ? QList<Span> {plain("F1"), label("Help  "), plain("F3"), label("Search"), plain("F4"), label("Filter"),
              plain("F6"), label("SortBy"), plain("F7"), label("Nice -"), plain("F10"), label("Quit   "),
              Span {QStringLiteral("PAUSED"), ansi[11], ansi[6], true}}
        : QList<Span> {plain("F1"), label("Help  "), plain("F2"), label("Setup "), plain("F3"), label("Search"),
              plain("F9"), label("Kill  "), plain("F10"), label("Quit  ")};
    // Seven rows: the meters' line, the green header band, a plain row, the cyan selected row, two
    // plain rows, then the keys' bar.
    return {
        {plain("  Tasks: 45, 120 thr; 1 running    Load average: 0.42 0.35 0.30")},
        {band("    PID USER       PRI  NI  VIRT   RES S CPU% MEM%   TIME+  Command", ansi[2])},
        {plain("   1187 alice       20   0  9.8M  5.1M S  0.0  0.1  0:00.04 -bash")},
        {band("   1342 alice       20   0 31.2M 21.0M S  2.6  0.5  0:07.12 python3 -m http.server", ansi[6])},
        {plain("   1418 alice       20   0  8.3M  2.9M S  0.0  0.0  0:00.01 less /var/log/syslog")},
        {plain("    412 root        20   0  6.6M  2.7M S  0.0  0.0  0:00.00 /usr/sbin/cron -f")},
        keys,
    };
}

// Lines on background colours stacked one on the next, as a test runner's
// and a status line's are.
QList<QList<Span>> stackedBands()
{
    const QColor black = ansi[0];
    const QColor white = ansi[15];
    const auto on = [](const char *text, const QColor &ink, const QColor &ground) {
        return Span {QString::fromLatin1(text), ink, ground};
    };
    const auto plain = [](const char *text) { return Span {QString::fromLatin1(text)}; };
    // The third and fourth bands are both padded to 40 characters, so a yellow and a blue ground
    // of the same width touch row on row. The last row sets a cyan run and a magenta run side by
    // side with no gap.
    return {
        {on(" PASS ", black, ansi[2]), plain(" src/parser.test.js")},
        {on(" FAIL ", white, ansi[1]), plain(" src/render.test.js")},
        {on(" expected 3 rows, got 2                 ", black, ansi[3])},
        {on(" at render (src/render.js:41:7)         ", white, ansi[4])},
        {on(" NORMAL ", black, ansi[6]), on(" main.c  utf-8  41:7                ", white, ansi[5])},
    };
}

// Words with underscores at their starts, middles and ends, doubled and next to blanks. The same
// lines serve the terminal and the editor samples.
const QStringList underscoredNames = {
    "__init__.py  _build  snake_case_name.txt  test_utils.py",
    "MAX_RETRY_COUNT = 3",
    "def _parse_args(argv, default_config_path=None):",
    "    self.__cache = {}",
    "user_id, first_name, last_name = row",
    "print(os.path.join(base_dir, \"__pycache__\"))",
};

// The empty third line gives an editor row with nothing drawn and a terminal row holding only its
// line number. These lines feed the plain editor sample, the numbered one and the editor in the
// terminal.
const QStringList settingsCode = {
    "import json",
    "from pathlib import Path",
    "",
    "def load_settings(path, strict=False):",
    "    if not Path(path).exists():",
    "        return {\"debug\": True, \"max_items\": 10}",
    "    with open(path) as settings_file:",
    "        return json.load(settings_file)",
};

// Each piece is two lines, the second indented four blanks, so indentation is checked on the
// shortest code there is.
const QList<QStringList> twoShortCodeLines = {
    {"while i < n:", "    i += 1"},
    {"if done:", "    break"},
};

// An editor's scheme: its page, text and syntax colours, and its gutter.
struct Scheme {
    // Background behind the text, and the canvas fill.
    QColor page;
    QColor text;
    QColor keyword;
    QColor string;
    QColor comment;
    QColor constant;
    QColor builtin;
    // Background of the line numbers' column, filled only when numbers are shown.
    QColor gutter;
    // Ink of the line numbers.
    QColor number;
    // Fill of the cursor's row, drawn before any text so the glyphs stand on it.
    QColor currentLine;
};

// The colours are given by position, so each list must follow the fields' order: page, text,
// keyword, string, comment, constant, builtin, gutter, number, current line.
Scheme schemeOf(Theme theme)
{
    // Dark: keywords white, a black gutter, comments and line numbers in the same grey.
    if (theme == Theme::dark)
        return {QColor(0x2e, 0x34, 0x36), QColor(0xd3, 0xd7, 0xcf), QColor(0xff, 0xff, 0xff), QColor(0xed, 0xd4, 0x00),
            QColor(0x88, 0x8a, 0x85), QColor(0xce, 0x5c, 0x00), QColor(0x72, 0x9f, 0xcf), QColor(0x00, 0x00, 0x00),
            QColor(0x88, 0x8a, 0x85), QColor(0x55, 0x57, 0x53)};
    // Light: strings and constants share magenta; the gutter is a light grey.
    return {QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00), QColor(0xa5, 0x2a, 0x2a), QColor(0xff, 0x00, 0xff),
        QColor(0x00, 0x00, 0xff), QColor(0xff, 0x00, 0xff), QColor(0x00, 0x8b, 0x8b), QColor(0xf0, 0xf0, 0xf0),
        QColor(0x90, 0x90, 0x90), QColor(0xee, 0xee, 0xec)};
}

// Each character's colour and weight in a scheme, as an editor's
// highlighter gives them for Python.
std::vector<std::pair<QColor, bool>> highlighted(const QString &line, const Scheme &scheme)
{
    // Each kind of token is a named group. The \b guards stop a keyword matching inside a longer
    // name: "in" within "print", or "def" within "default_config_path".
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<comment>#.*$)|(?<string>"[^"]*"|'[^']*')|(?<constant>\b(\d+|True|False|None)\b)|)"
                       R"((?<keyword>\b(def|class|if|not|return|with|as|import|from|for|in|while|and|or|is|break)\b)|)"
                       R"((?<builtin>\b(open|print|len|range)\b))"));
    // Every character starts as plain text, not bold; characters that no group matches keep that.
    std::vector<std::pair<QColor, bool>> colours(std::size_t(line.size()), {scheme.text, false});
    // Each group name is paired with the colour and weight its characters take; keywords alone are
    // bold.
    markGroups<std::pair<QColor, bool>>(pattern, line,
        {{"comment", {scheme.comment, false}}, {"string", {scheme.string, false}},
            {"constant", {scheme.constant, false}}, {"keyword", {scheme.keyword, true}},
            {"builtin", {scheme.builtin, false}}},
        colours);
    return colours;
}

// A spreadsheet's rows: dates, regions, products, units and prices.
QList<QStringList> salesSheet()
{
    // A header and twelve rows below it, 13 in all, as the sample's name says.
    QList<QStringList> rows {{"Date", "Region", "Product", "Units", "Price"}};
    const char *regions[] = {"North", "South", "East", "West"};
    const char *products[] = {"Widget", "Gadget", "Bracket", "Hinge"};
    // Days are zero-padded to two digits (5 becomes "05"). Regions cycle by i % 4; products by (3i
    // + 1) % 4, giving Gadget, Widget, Hinge, Bracket, and so on. Units are 3 + 7i mod 40, so i =
    // 6 gives 3 + 2 = 5. The price's fraction is (25i mod 100)/100, so i = 1 gives 2 + 1 + 0.25 =
    // "3.25" and i = 4 gives a whole "6".
    for (int i = 0; i < 12; ++i)
        rows.append({QStringLiteral("2024-01-%1").arg(5 + i, 2, 10, QLatin1Char('0')),
            QString::fromLatin1(regions[i % 4]), QString::fromLatin1(products[(i * 3 + 1) % 4]),
            QString::number(3 + (i * 7) % 40), QString::number(2 + i % 9 + (i * 25) % 100 / 100.0)});
    return rows;
}

// Two leading blanks mark a subsection: documentContents indents it by 12 px a blank and draws the
// title trimmed.
const QList<std::pair<QString, int>> manualContents = {
    {"1 Introduction", 1},
    {"  1.1 What the library does", 2},
    {"  1.2 Getting the sources", 3},
    {"2 Installation", 5},
    {"  2.1 Building on Unix", 6},
    {"  2.2 Running the tests", 8},
    {"3 Usage", 9},
    {"  3.1 Compressing a file", 11},
    {"4 Questions and answers", 14},
};

// Leading blanks nest an entry; the expected text lists the entries trimmed.
const QStringList sidebarEntries = {
    "Table of Contents",
    "Built-in Types",
    "  Truth Value Testing",
    "  Boolean Operations",
    "  Comparisons",
    "  Numeric Types",
    "  Iterator Types",
    "  Sequence Types",
};

const QStringList pageLines = {
    "Built-in Types",
    "The following sections describe the standard types",
    "that are built into the interpreter.",
    "The principal built-in types are numerics, sequences,",
    "mappings, classes, instances and exceptions.",
    "Some collection classes are mutable. The methods that",
    "add, subtract, or rearrange their members in place,",
};

// A leading "`" makes a cell code. The last row's empty notes cell leaves that cell blank.
const QList<QStringList> sequenceOperations = {
    {"Operation", "Result", "Notes"},
    {"`x in s", "True if an item of s is equal to x, else False", "(1)"},
    {"`x not in s", "False if an item of s is equal to x, else True", "(1)"},
    {"`s + t", "the concatenation of s and t", "(6)(7)"},
    {"`s * n or n * s", "equivalent to adding s to itself n times", "(2)(7)"},
    {"`s[i]", "ith item of s, origin 0", "(3)"},
    {"`s[i:j]", "slice of s from i to j", "(3)(4)"},
    {"`len(s)", "length of s", ""},
};

} // namespace

// Colours each line by the highlighter's groups, merges equal colours into runs and puts a bold
// line number in front. programSamples takes the expected text from these same rows through
// textsOf.
QList<QList<Span>> ReadingCorpus::editorInTerminal(Theme theme)
{
    const bool dark = theme == Theme::dark;
    // Dark picks the bright half of the sixteen (index + 8), light the plain half: colour(3) is
    // bright yellow on black and plain yellow on white.
    const auto colour = [&](int index) { return ansi[dark ? index + 8 : index]; };
    // Strings and numbers share magenta (5); True, False and open are cyan (6); import and from
    // blue (4); the other keywords yellow (3).
    static const QRegularExpression pattern(QStringLiteral(R"((?<string>"[^"]*")|(?<constant>\b\d+\b)|)"
                                                           R"((?<builtin>\b(True|False|open)\b)|)"
                                                           R"((?<include>\b(import|from)\b)|)"
                                                           R"((?<keyword>\b(def|if|not|return|with|as)\b))"));
    // On white, plain text is an invalid colour, the terminal's own; on black it is explicitly the
    // light grey ansi[7].
    const QColor plain = dark ? ansi[7] : QColor();
    QList<QList<Span>> rows;
    for (qsizetype row = 0; row < settingsCode.size(); ++row) {
        const QString &line = settingsCode[row];
        std::vector<QColor> colours(std::size_t(line.size()), plain);
        markGroups<QColor>(pattern, line,
            {{"string", colour(5)}, {"constant", colour(5)}, {"builtin", colour(6)}, {"include", colour(4)},
                {"keyword", colour(3)}},
            colours);
        // The number is right-aligned to three places, then a blank: row 0 gives "  1 ", so every
        // line's code starts at the fifth cell.
        QList<Span> spans {{QStringLiteral("%1 ").arg(row + 1, 3), colour(3), QColor(), true}};
        // Runs of equal colour become one span: "import json" gives "import" in blue and " json"
        // plain. The empty third line adds nothing after its number.
        for (qsizetype i = 0; i < line.size();) {
            qsizetype end = i + 1;
            while (end < line.size() && colours[std::size_t(end)] == colours[std::size_t(i)])
                ++end;
            const QColor &ink = colours[std::size_t(i)];
            // A run is bold exactly when its colour differs from plain, so all highlighted text is
            // bold; its ground stays the terminal's own.
            spans.append({line.mid(i, end - i), ink, QColor(), ink != plain});
            i = end;
        }
        rows.append(spans);
    }
    return rows;
}

QImage ReadingCorpus::editor(const QStringList &code, Theme theme, bool lineNumbers)
{
    const Scheme scheme = schemeOf(theme);
    const QFont regular = mono(13);
    const QFont bold = mono(13, true);
    const QFontMetricsF metrics = metricsOf(regular);
    // The width of "M" is the column width, which the monospace font gives every character.
    const double advance = metrics.horizontalAdvance(u'M');
    // The line pitch is the font's height rounded up, plus one pixel.
    const int pitch = int(std::ceil(metrics.height())) + 1;
    int columns = 1;
    for (const QString &line : code)
        columns = std::max(columns, int(line.size()));
    // Digits of the highest line number: eight lines give 1, so the gutter is three columns wide.
    const int digits = int(QString::number(code.size()).size());
    const int gutter = lineNumbers ? int(std::lround((digits + 2) * advance)) : 0;
    const int margin = 6;
    // Six blank columns of page stand beyond the longest line. The height is one pitch more than
    // the lines, half a pitch above the first and below the last, matching baselines that start at
    // pitch / 2.
    const QSize size(gutter + margin + int(std::lround((columns + 6) * advance)), int(code.size() + 1) * pitch);
    Canvas canvas(size, scheme.page);
    QPainter &painter = canvas.painter;
    if (lineNumbers)
        painter.fillRect(QRect(0, 0, gutter, size.height()), scheme.gutter);
    // The line the cursor is on.
    const int current = int(code.size()) - 2;
    // The second-to-last line gets the fill, from the gutter's edge to the right side. For
    // settingsCode's eight lines that is row 6, the "with open" line; for a two-line piece it is
    // the first line.
    painter.fillRect(QRect(gutter, pitch / 2 + current * pitch, size.width() - gutter, pitch), scheme.currentLine);
    for (qsizetype row = 0; row < code.size(); ++row) {
        const double baseline = pitch / 2 + int(row) * pitch + metrics.ascent();
        if (lineNumbers) {
            painter.setFont(regular);
            painter.setPen(scheme.number);
            const QString number = QString::number(row + 1);
            // Numbers stand right, ending one column short of the gutter's edge.
            painter.drawText(QPointF(gutter - advance - metrics.horizontalAdvance(number), baseline), number);
        }
        const QString &line = code[row];
        const auto colours = highlighted(line, scheme);
        // Each character is drawn on its own, at its column's rounded x. Characters therefore land
        // on the column grid, whatever advances the font would give between glyphs or between
        // weights.
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Blanks draw nothing, so they are skipped; the indentation comes from the column
            // positions alone.
            if (line[i] == u' ')
                continue;
            painter.setFont(colours[std::size_t(i)].second ? bold : regular);
            painter.setPen(colours[std::size_t(i)].first);
            painter.drawText(QPointF(gutter + margin + std::round(double(i) * advance), baseline), QString(line[i]));
        }
    }
    painter.end();
    return canvas.image;
}

QImage ReadingCorpus::sheet(const QList<QStringList> &rows, Theme theme)
{
    const bool dark = theme == Theme::dark;
    const QColor page = dark ? QColor(0x1c, 0x1c, 0x1c) : QColor(Qt::white);
    const QColor ink = dark ? QColor(0xee, 0xee, 0xee) : QColor(Qt::black);
    const QColor grid = dark ? QColor(0x3c, 0x3c, 0x3c) : QColor(0xc0, 0xc0, 0xc0);
    const QFont font = sans(13);
    const QFontMetricsF metrics = metricsOf(font);
    const int rowHeight = 17;
    std::vector<int> widths;
    for (const QStringList &row : rows) {
        // A longer row widens the list of columns, the new ones starting at 0.
        widths.resize(std::max(widths.size(), std::size_t(row.size())), 0);
        // Each column is as wide as its widest cell plus 8 px, and at least 64 px.
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[std::size_t(c)]
                = std::max(widths[std::size_t(c)], std::max(64, int(std::ceil(metrics.horizontalAdvance(row[c]))) + 8));
    }
    int width = 0;
    for (const int w : widths)
        width += w;
    // The frame starts a few pixels into the cell left and above.
    const int inset = 5;
    // The canvas is the grid plus the inset on every side. The rules are drawn across the whole
    // canvas, so they run out to its edges.
    Canvas canvas(QSize(width + 2 * inset, int(rows.size()) * rowHeight + 2 * inset), page);
    QPainter &painter = canvas.painter;
    painter.setPen(grid);
    // Rows + 1 horizontal rules, from the top of the first row to the bottom of the last.
    for (qsizetype r = 0; r <= rows.size(); ++r)
        painter.drawLine(0, inset + int(r) * rowHeight, canvas.image.width(), inset + int(r) * rowHeight);
    // Columns + 1 vertical rules. On the last step c equals the column count, so x grows by 0 and
    // widths is not read past its end.
    for (int x = inset, c = 0; c <= int(widths.size()); x += c < int(widths.size()) ? widths[std::size_t(c)] : 0, ++c)
        painter.drawLine(x, 0, x, canvas.image.height());
    painter.setFont(font);
    painter.setPen(ink);
    // Numbers and dates stand right in their cells.
    static const QRegularExpression number(QStringLiteral("^[0-9.-]+$"));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        int x = inset;
        // The text is centred in its row by ascent minus descent.
        const double baseline = inset + int(r) * rowHeight + (rowHeight + metrics.ascent() - metrics.descent()) / 2;
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const int w = widths[std::size_t(c)];
            const QString &cell = rows[r][c];
            // Right-aligned text ends one pixel inside the next rule; other text starts 2 px after
            // the left one. The pattern also matches dates made of digits and hyphens, so they
            // stand right too, while headers such as "Units" stand left.
            const double left = number.match(cell).hasMatch() ? x + w - 1 - metrics.horizontalAdvance(cell) : x + 2;
            painter.drawText(QPointF(left, baseline), cell);
            x += w;
        }
    }
    painter.end();
    return canvas.image;
}

// `lines` must not be null; the heading and entries are appended to it, not written over it.
QImage ReadingCorpus::documentContents(const QList<std::pair<QString, int>> &entries, Theme theme, QStringList *lines)
{
    const QFont heading = serif(22, true);
    const QFont font = serif(15);
    const QFontMetricsF metrics = metricsOf(font);
    const int pitch = 24;
    const int width = 560;
    const int left = 30;
    const int right = width - 30;
    // 70 px for the heading, then one pitch per entry.
    Canvas canvas(QSize(width, 70 + int(entries.size()) * pitch), Qt::white);
    QPainter &painter = canvas.painter;
    painter.setPen(Qt::black);
    painter.setFont(heading);
    painter.drawText(QPointF(left, 40), QStringLiteral("Contents"));
    // The heading is given back as the first expected line.
    lines->append(QStringLiteral("Contents"));
    painter.setFont(font);
    // Dots stand two dot widths apart.
    const double dotPitch = 2 * metrics.horizontalAdvance(u'.');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &entry = entries[i].first;
        const QString title = entry.trimmed();
        const QString page = QString::number(entries[i].second);
        const double baseline = 70 + int(i) * pitch + metrics.ascent() - 8;
        // 12 px per leading blank: "  1.1 ..." starts 24 px right of a chapter entry.
        const double x = left + double(entry.size() - title.size()) * 12;
        painter.drawText(QPointF(x, baseline), title);
        // The leaders stand on a grid of their own, so that they line up
        // from entry to entry.
        const double numberLeft = right - metrics.horizontalAdvance(page);
        // The first dot goes on the next multiple of dotPitch at least one pitch past the title's
        // end. With a pitch of 8 and a title ending at 157: (157 + 8) / 8 = 20.6, rounded up to
        // 21, so the first dot is at 168.
        const double from = std::ceil((x + metrics.horizontalAdvance(title) + dotPitch) / dotPitch) * dotPitch;
        int dots = 0;
        // Dots go on while another whole pitch fits before the page number. Continuing the example
        // with the number at 522, the last dot is at 512, 44 dots in all. They are counted so the
        // expected line holds exactly as many.
        for (double at = from; at + dotPitch < numberLeft; at += dotPitch, ++dots)
            painter.drawText(QPointF(at, baseline), QStringLiteral("."));
        painter.drawText(QPointF(numberLeft, baseline), page);
        // The expected line is the title, a blank, the dots, a blank and the page number.
        lines->append(title + u' ' + QString(dots, u'.') + u' ' + page);
    }
    painter.end();
    // Dark is the light picture with every pixel inverted, so the page is black and the text
    // white.
    if (theme == Theme::dark)
        canvas.image.invertPixels();
    return canvas.image;
}

QImage ReadingCorpus::barOverSidebar(
    const QStringList &entries, const QStringList &page, Theme theme, QString *barLine, bool foldMark)
{
    // The page below is sidebarPage at 14 px, without shared lines.
    const QImage below = sidebarPage(entries, page, 14, theme, false, foldMark);
    const bool dark = theme == Theme::dark;
    const int barHeight = 36;
    // The canvas is 120 px wider than the page below, so the bar runs past it and a strip of
    // background stands to the right of the sidebar page.
    Canvas canvas(QSize(below.width() + 120, below.height() + barHeight), dark ? QColor(0x1e, 0x1f, 0x22) : Qt::white);
    QPainter &painter = canvas.painter;
    painter.fillRect(
        QRect(0, 0, canvas.image.width(), barHeight), dark ? QColor(0x2d, 0x30, 0x35) : QColor(0xee, 0xee, 0xee));
    painter.setPen(dark ? QColor(0x55, 0x58, 0x5e) : QColor(0xcc, 0xcc, 0xcc));
    // A one-pixel rule along the bar's bottom row.
    painter.drawLine(0, barHeight - 1, canvas.image.width(), barHeight - 1);
    const QFont font = sans(14);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xd6, 0xd6, 0xd6) : QColor(0x22, 0x22, 0x22));
    const QString crumbs = QStringLiteral("3.11.2 Documentation » The Python Standard Library » Built-in Types");
    // The bar's expected line is these two texts joined by one blank, left one first.
    const QString links = QStringLiteral("index modules | next | previous |");
    // The baseline centres the bar's text vertically.
    const double baseline = (barHeight + metricsOf(font).ascent() - metricsOf(font).descent()) / 2;
    painter.drawText(QPointF(10, baseline), crumbs);
    // The links stand right, 10 px from the canvas's right edge.
    painter.drawText(QPointF(canvas.image.width() - 10 - metricsOf(font).horizontalAdvance(links), baseline), links);
    // The page sits flush left under the bar.
    painter.drawImage(QPoint(0, barHeight), below);
    painter.end();
    *barLine = crumbs + u' ' + links;
    return canvas.image;
}

QList<ReadingCorpus::Sample> ReadingCorpus::programSamples(Theme theme)
{
    QList<Sample> list;
    const QString themeName = theme == Theme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Every name carries the theme; monospace samples store their expected lines through
    // flushLeft.
    const auto add = [&](Kind kind, const QString &name, QImage image, const QStringList &lines, bool monospace) {
        list.append({kind, name + QStringLiteral(", ") + themeName, std::move(image),
            monospace ? flushLeft(lines) : lines, monospace});
    };
    // Each of the six terminal samples is drawn once in each font, twelve per theme.
    for (const TerminalFont font : {TerminalFont::bitmap, TerminalFont::trueType}) {
        const QString fontName = font == TerminalFont::bitmap ? QStringLiteral("bitmap") : QStringLiteral("TrueType");
        add(Kind::terminalColours, fontName + QStringLiteral(", sixteen colours"),
            terminal(colouredWords(), font, theme), textsOf(colouredWords()), true);
        add(Kind::colouredRows, fontName + QStringLiteral(", process viewer"),
            terminal(processViewer(false), font, theme), textsOf(processViewer(false)), true);
        add(Kind::colouredRows, fontName + QStringLiteral(", process viewer paused"),
            terminal(processViewer(true), font, theme), textsOf(processViewer(true)), true);
        add(Kind::colouredRows, fontName + QStringLiteral(", stacked background colours"),
            terminal(stackedBands(), font, theme), textsOf(stackedBands()), true);
        add(Kind::underscores, fontName + QStringLiteral(", names with underscores"),
            terminal(underscoredNames, font, theme), underscoredNames, true);
        // editorInTerminal is given the theme, since its colours and its bold runs depend on it.
        add(Kind::terminalColours, fontName + QStringLiteral(", editor's bold colours"),
            terminal(editorInTerminal(theme), font, theme), textsOf(editorInTerminal(theme)), true);
    }
    add(Kind::editorColours, QStringLiteral("editor, Python"), editor(settingsCode, theme, false), settingsCode, true);
    add(Kind::underscores, QStringLiteral("editor, names with underscores"), editor(underscoredNames, theme, false),
        underscoredNames, true);
    QStringList numbered;
    // The expected text is the number, two blanks, then the code: "1  import json". The empty
    // third line becomes "3" followed by two blanks.
    for (qsizetype i = 0; i < settingsCode.size(); ++i)
        numbered << QStringLiteral("%1  %2").arg(i + 1).arg(settingsCode[i]);
    add(Kind::editorGutter, QStringLiteral("editor with line numbers"), editor(settingsCode, theme, true), numbered,
        true);
    // salesSheet builds the same rows on every call, so the picture and its expected lines agree.
    add(Kind::sheetGrid, QStringLiteral("sheet, 13 rows"), sheet(salesSheet(), theme), tableLines(salesSheet()), false);
    QStringList contentsLines;
    const QImage contentsPicture = documentContents(manualContents, theme, &contentsLines);
    add(Kind::dotLeaders, QStringLiteral("contents with dot leaders"), contentsPicture, contentsLines, false);
    QString bar;
    const QImage page = barOverSidebar(sidebarEntries, pageLines, theme, &bar);
    // The expected text is the bar's line, the sidebar's entries trimmed, an empty line between
    // the columns, then the page's lines.
    QStringList pageTruth {bar};
    for (const QString &entry : sidebarEntries)
        pageTruth << entry.trimmed();
    pageTruth << QString() << pageLines;
    add(Kind::topBar, QStringLiteral("documentation page with its top bar"), page, pageTruth, false);
    // The fold mark is not in the expected text, so both samples share one.
    add(Kind::topBar, QStringLiteral("documentation page with its top bar and the sidebar's fold mark"),
        barOverSidebar(sidebarEntries, pageLines, theme, &bar, true), pageTruth, false);
    // Table's fields in order are rows, pixel size, bordered and padding: here 14 px with no grid
    // and 4 px padding, then 13 px in a grid with 5 px padding.
    add(Kind::sentenceTable, QStringLiteral("sequence operations, 14 px"),
        table({sequenceOperations, 14, false, 4}, theme), tableLines(sequenceOperations), false);
    add(Kind::sentenceTable, QStringLiteral("sequence operations with a grid, 13 px"),
        table({sequenceOperations, 13, true, 5}, theme), tableLines(sequenceOperations), false);
    // Each two-line piece is drawn in an editor without numbers and in a 13 px code block, and
    // named by its first line.
    for (const QStringList &code : twoShortCodeLines) {
        add(Kind::shortCode, QStringLiteral("\"%1\" in an editor").arg(code[0]), editor(code, theme, false), code,
            true);
        add(Kind::shortCode, QStringLiteral("\"%1\" in a code block, 13 px").arg(code[0]), codeBlock(code, 13, theme),
            code, true);
    }
    return list;
}

} // namespace framelark::test
