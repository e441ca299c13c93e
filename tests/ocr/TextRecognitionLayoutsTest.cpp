#include "ocr/OCRTestSupport.h"
#include "ocr/TextRecognitionSupport.h"
#include "platform/QtPrinters.h"
#include "support/CorpusDrawing.h"
#include "support/ReadingCorpus.h"
#include "support/TextFixture.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace framelark;
using framelark::test::recognise;

namespace {

// Python as an editor shows it: a monospace font at 13 px, with short
// lines and two levels of nesting.
const QStringList pythonBlock = {
    "class Merger:",
    "    def __init__(self):",
    "        self.count = 0",
    "",
    "    def merge(self, left, right):",
    "        i = j = 0",
    "        out = []",
    "        while i < len(left) and j < len(right):",
    "            if left[i] <= right[j]:",
    "                out.append(left[i])",
    "                i += 1",
    "            else:",
    "                out.append(right[j])",
    "                j += 1",
    "        out.extend(left[i:])",
    "        out.extend(right[j:])",
    "        self.count += 1",
    "        return out",
};

QImage codePicture(const QStringList &code, bool dark)
{
    static const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(13);
    const int lineHeight = 18;
    QImage image(520, 24 + lineHeight * int(code.size()), QImage::Format_RGB32);
    image.fill(dark ? QColor(0x1e, 0x1f, 0x22) : QColor(Qt::white));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(0x20, 0x20, 0x20));
    for (qsizetype i = 0; i < code.size(); ++i)
        painter.drawText(16, 12 + lineHeight * int(i + 1), code[i]);
    return image;
}

} // namespace

// Every line of `code` has a line in `read`, at its place and with its
// indentation; the reader may get a character wrong here and there (it takes
// "i += 1" for "it=1" whatever is done), at most `misread` in all.
void expectLineForLine(const QStringList &code, const QString &read, int misread, const std::string &name)
{
    const QStringList lines = read.split(u'\n');
    ASSERT_EQ(lines.size(), code.size()) << name << "\n" << read.toStdString();
    int wrong = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString written = code[i].trimmed();
        const QString got = lines[i].trimmed();
        EXPECT_EQ(got.isEmpty(), written.isEmpty()) << name << ": " << code[i].toStdString();
        EXPECT_EQ(lines[i].size() - lines[i].trimmed().size(), code[i].size() - written.size())
            << name << ": " << lines[i].toStdString() << " | " << code[i].toStdString();
        wrong += test::editDistance(got, written);
    }
    EXPECT_LE(wrong, misread) << name << "\n" << read.toStdString();
}

// Every line of a code block comes back, short ones too, with the
// indentation it was written with.
TEST(TextRecognition, aCodeBlockComesBackLineForLineWithItsIndentation)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    const QStringList few = {"if ok:", "    x <= 3 && y >= 4", "i += 1"};
    for (const bool dark : {false, true}) {
        const std::string theme = dark ? "dark" : "light";
        expectLineForLine(pythonBlock, recognise(codePicture(pythonBlock, dark), settings).text, 20, theme);
        expectLineForLine(few, recognise(codePicture(few, dark), settings).text, 4, theme + ", three lines");
    }
}

namespace {

using test::ReadingCorpus;

QString textOf(const QImage &image)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    return recognise(image, settings).text;
}

const std::pair<ReadingCorpus::Theme, const char *> themes[]
    = {{ReadingCorpus::Theme::light, "light"}, {ReadingCorpus::Theme::dark, "dark"}};

// What a terminal's rows of coloured spans say, a line a row, without the
// blanks at either end.
QStringList writtenLines(const QList<QList<ReadingCorpus::Span>> &rows)
{
    QStringList lines;
    for (const QList<ReadingCorpus::Span> &row : rows) {
        QString line;
        for (const ReadingCorpus::Span &span : row)
            line += span.text;
        lines << line.trimmed();
    }
    return lines;
}

// Rows of text (a table's, a listing's) each read across on a line of its
// own, in order, blanks within a line counted as one; at most `misread`
// characters wrong in all. Empty lines (between columns) are left out.
void expectRows(const QStringList &rows, const QString &read, int misread, const std::string &name)
{
    QStringList lines;
    for (const QString &line : read.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    QStringList written;
    for (const QString &row : rows) {
        if (!row.trimmed().isEmpty())
            written << row.simplified();
    }
    ASSERT_EQ(lines.size(), written.size()) << name << "\n" << read.toStdString();
    int wrong = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        wrong += test::editDistance(lines[i], written[i]);
    EXPECT_LE(wrong, misread) << name << "\n" << read.toStdString();
}

} // namespace

// Two short lines of code in a terminal, in its bitmap font and in a
// TrueType one, framed from a little inside the window or from its border:
// they come back as two lines, never as no text; one short line alone, which
// the reader doubts whatever is done, comes back too.
TEST(TextRecognition, shortLinesInATerminalComeBack)
{
    const QStringList code = {"x <= 3 && y >= 4", "i += 1"};
    for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
        for (const auto &[theme, themeName] : themes) {
            for (const bool fromEdge : {false, true}) {
                const std::string name
                    = std::string(font == ReadingCorpus::TerminalFont::bitmap ? "bitmap" : "TrueType") + ", "
                    + themeName + (fromEdge ? ", from the window's edge" : "");
                const QStringList lines = textOf(ReadingCorpus::terminal(code, font, theme, fromEdge)).split(u'\n');
                ASSERT_EQ(lines.size(), 2) << name << "\n" << lines.join(u'\n').toStdString();
                EXPECT_LE(test::editDistance(lines[0], code[0]), 3) << name << ": " << lines[0].toStdString();
                EXPECT_FALSE(lines[1].trimmed().isEmpty()) << name;
            }
            EXPECT_FALSE(textOf(ReadingCorpus::terminal({"i += 1"}, font, theme)).trimmed().isEmpty()) << themeName;
        }
    }
}

// A block of eight lines of code at 11 px, with its prompts, comes back
// line for line.
TEST(TextRecognition, aSmallCodeBlockComesBackLineForLine)
{
    const QStringList block = {
        ">>> import json",
        ">>> users = {\"ann\": 3, \"bob\": 0}",
        ">>> for name, count in users.items():",
        "...     if count == 0:",
        "...         print(name, \"has none\")",
        "...",
        "bob has none",
        ">>> json.dumps(users) != \"{}\"",
    };
    for (const auto &[theme, name] : themes)
        expectLineForLine(block, textOf(ReadingCorpus::codeBlock(block, 11, theme)), 6, name);
}

// Tables are read row by row: a grid whose lines touch the letters, cells of
// code a third the height of the text beside them, a terminal's listing
// whose cells reach below the baseline ("pts/0") or not ("-bash"), and a
// numbered listing, its numbers beside their lines.
TEST(TextRecognition, tablesAreReadRowByRow)
{
    const QList<QStringList> files = {
        {"Name", "Size", "Modified", "Type"},
        {"report.pdf", "2.4 MB", "2024-03-18", "Document"},
        {"budget.xlsx", "318 KB", "2024-03-11", "Spreadsheet"},
        {"notes.txt", "12 KB", "2024-01-09", "Text"},
    };
    const QList<QStringList> operators = {
        {"Operation", "Meaning"},
        {"`<", "strictly less than"},
        {"`==", "equal"},
        {"`is not", "negated object identity"},
    };
    const QStringList processes = {
        "UID          PID    PPID  C STIME TTY          TIME CMD",
        "root           1       0  0 09:12 ?        00:00:02 /sbin/init",
        "alice       1187    1170  0 09:14 pts/0    00:00:00 -bash",
        "alice       1342    1187  2 09:20 pts/0    00:00:07 python3 -m http.server",
        "alice       1433    1187  0 09:26 pts/0    00:00:00 ps -ef",
    };
    const QStringList numbered = {
        "     1\tdef merge(left, right):",
        "     2\t    out = []",
        "     3\t    while i < len(left):",
        "     4\t        out.append(left[i])",
        "     5\t    return out",
    };
    const auto rowsOf = [](const QList<QStringList> &cells) {
        QStringList rows;
        for (const QStringList &row : cells)
            rows << row.join(u' ').remove(u'`');
        return rows;
    };
    for (const auto &[theme, themeName] : themes) {
        const std::string name = themeName;
        expectRows(
            rowsOf(files), textOf(ReadingCorpus::table({files, 13, true, 1}, theme)), 4, name + ", a tight grid");
        expectRows(rowsOf(operators), textOf(ReadingCorpus::table({operators, 15, true, 6}, theme)), 4,
            name + ", cells of code");
        expectRows(processes, textOf(ReadingCorpus::terminal(processes, ReadingCorpus::TerminalFont::trueType, theme)),
            4, name + ", ps");
        QStringList numberedRows;
        for (const QString &row : numbered)
            numberedRows << QString(row).replace(u'\t', u' ');
        for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType})
            expectRows(numberedRows, textOf(ReadingCorpus::terminal(numbered, font, theme)), 6, name + ", nl");
    }
}

// A terminal's listing in columns of whole cells, its folders in bold
// blue, its first column far wider than its names, with a search's and a
// comparison's coloured output and the prompt under it: read row by row as
// the terminal shows it, in the bitmap font and a TrueType one. (The wide
// blank cells between its columns, with the lines under the first, were
// taken for a sidebar beside a page, and the listing came back a column
// after the other.)
TEST(TextRecognition, aTerminalsListingInColumnsIsReadRowByRow)
{
    using Span = ReadingCorpus::Span;
    const QColor blue(0x5c, 0x5c, 0xff);
    const QColor red(0xcd, 0x00, 0x00);
    const QColor green(0x00, 0xcd, 0x00);
    const QColor cyan(0x00, 0xcd, 0xcd);
    const QStringList names = {"EXTERNALLY-MANAGED", "LICENSE.txt", "__future__.py", "__hello__.py", "__phello__",
        "__pycache__", "_aix_support.py", "_bootsubprocess.py", "_collections_abc.py", "_compat_pickle.py",
        "_compression.py", "_distutils_system_mod.py", "enum.py", "filecmp.py", "fileinput.py", "fnmatch.py",
        "fractions.py", "ftplib.py", "functools.py", "genericpath.py", "getopt.py", "getpass.py", "gettext.py",
        "glob.py", "re", "reprlib.py", "rlcompleter.py", "runpy.py", "sched.py", "secrets.py", "selectors.py",
        "shelve.py", "shlex.py", "shutil.py", "signal.py", "site.py"};
    const auto isFolder = [](const QString &name) {
        return name == u"__phello__" || name == u"__pycache__" || name == u"re";
    };
    const qsizetype rowCount = 12;
    const int widths[] = {43, 17, 0};
    QList<QList<Span>> rows;
    for (qsizetype row = 0; row < rowCount; ++row) {
        QList<Span> spans;
        for (int column = 0; column < 3; ++column) {
            const QString &name = names[column * rowCount + row];
            spans << (isFolder(name) ? Span {name, blue, QColor(), true} : Span {name});
            if (widths[column] > name.size())
                spans << Span {QString(widths[column] - name.size(), u' ')};
        }
        rows << spans;
    }
    const QList<std::pair<QString, QString>> found = {{"19", " fnmatch(name, pat):"},
        {"39", " _compile_pattern(pat):"}, {"48", " filter(names, pat):"}, {"64", " fnmatchcase(name, pat):"},
        {"74", " translate(pat):"}};
    for (const auto &[number, rest] : found)
        rows << QList<Span> {{number, green}, {":", cyan}, {"def", red, QColor(), true}, {rest}};
    rows << QList<Span> {{"--- /tmp/i66/a.py       2026-12-17 02:17:50.790848177 +0000", QColor(), QColor(), true}};
    rows << QList<Span> {{"+++ /tmp/i66/b.py       2026-12-17 02:17:50.790848177 +0000", QColor(), QColor(), true}};
    rows << QList<Span> {{"@@ -1,2 +1,2 @@", cyan}};
    rows << QList<Span> {{"-import os", red}};
    rows << QList<Span> {{"-name = 1", red}};
    rows << QList<Span> {{"+import sys", green}};
    rows << QList<Span> {{"+name = 2", green}};
    rows << QList<Span> {{"root@vm:/tmp/i66#"}};
    const QStringList written = writtenLines(rows);
    for (const auto &[theme, themeName] : themes) {
        for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
            const std::string name
                = std::string(themeName) + (font == ReadingCorpus::TerminalFont::bitmap ? ", bitmap" : "");
            const QString read = textOf(ReadingCorpus::terminal(rows, font, theme));
            const test::ReadingScore score = test::scoreReading(written, true, read);
            EXPECT_EQ(score.linesOutOfOrder, 0) << name << "\n" << read.toStdString();
            EXPECT_EQ(score.linesLost, 0) << name << "\n" << read.toStdString();
            EXPECT_GE(score.charactersRight, 0.9) << name << "\n" << read.toStdString();
        }
    }
}

// A terminal split in two panes side by side, a line of box-drawing bars
// between them, each pane running its own program on the same rows: each
// pane comes back whole, the left one first, not read across the bar as
// one listing.
TEST(TextRecognition, aTerminalsPanesSideBySideAreReadOneAfterTheOther)
{
    using Span = ReadingCorpus::Span;
    const QColor green(0x00, 0xcd, 0x00);
    const QStringList left = {"$ python3 -m http.server 8000", "Serving HTTP on 0.0.0.0 port 8000 ...",
        "127.0.0.1 - - \"GET / HTTP/1.1\" 200 -", "127.0.0.1 - - \"GET /style.css HTTP/1.1\" 200 -",
        "127.0.0.1 - - \"GET /app.js HTTP/1.1\" 304 -", "127.0.0.1 - - \"GET /favicon.ico HTTP/1.1\" 404 -", "",
        ""};
    const QStringList right = {"$ git status --short", " M src/server.py", " M src/templates/index.html",
        "?? notes/todo.txt", "$ git diff --stat", " src/server.py           | 12 ++++++-----",
        " src/templates/index.html |  4 ++--", " 2 files changed, 10 insertions(+), 6 deletions(-)"};
    const int paneWidth = 48;
    QList<QList<Span>> rows;
    for (qsizetype row = 0; row < left.size(); ++row) {
        const QString padded = left[row] + QString(paneWidth - left[row].size(), u' ');
        rows << QList<Span> {{padded}, {QStringLiteral("\u2502"), green}, {right[row]}};
    }
    rows << QList<Span> {{QStringLiteral("[0] 0:bash*                                    \"vm\" 12:02 17-Dec-26 "),
        QColor(Qt::black), green}};
    QStringList written;
    for (const QString &line : left) {
        if (!line.isEmpty())
            written << line;
    }
    written << QString();
    written << right;
    written << QString() << rows.last().first().text.trimmed();
    for (const auto &[theme, themeName] : themes) {
        for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
            const std::string name
                = std::string(themeName) + (font == ReadingCorpus::TerminalFont::bitmap ? ", bitmap" : "");
            const QString read = textOf(ReadingCorpus::terminal(rows, font, theme));
            const test::ReadingScore score = test::scoreReading(written, true, read);
            EXPECT_EQ(score.linesOutOfOrder, 0) << name << "\n" << read.toStdString();
            EXPECT_EQ(score.linesLost, 0) << name << "\n" << read.toStdString();
        }
    }
}

// A page's contents beside it, each entry on the baseline of a line of the
// page: the contents come back whole, then the page, an empty line between.
TEST(TextRecognition, aSidebarOnThePagesLinesIsReadBeforeThePage)
{
    const QStringList entries = {"Built-in Types", "  Truth Value Testing", "  Boolean Operations", "  Comparisons",
        "  Numeric Types", "    Bitwise Operations"};
    const QStringList page = {"Built-in Types", "The following sections describe the standard types",
        "that are built into the interpreter. The principal", "built-in types are numerics, sequences, mappings,",
        "classes, instances and exceptions. Some of these", "collection classes are mutable, and some are not."};
    for (const auto &[theme, name] : themes) {
        const QString read = textOf(ReadingCorpus::sidebarPage(entries, page, 14, theme, true));
        QStringList expected;
        for (const QString &entry : entries)
            expected << entry.trimmed();
        expectRows(expected + page, read, 4, name);
        EXPECT_TRUE(read.contains(QStringLiteral("\n\n"))) << name << "\n" << read.toStdString();
    }
}

// Code keeps its signs and its shape: every "=", "==", "!=" and "..." in
// its place, and lines sixteen and twenty blanks deep exactly that deep, in
// a terminal and on a page.
TEST(TextRecognition, codeKeepsItsSignsAndItsIndentation)
{
    const QStringList nested = {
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
    const QStringList session = {
        ">>> if x < 0:",
        "...     x = 0",
        "... elif x == 0:",
        "...     print('Zero')",
        "...",
        "Zero",
    };
    const QStringList assignments = {
        "users = {",
        "    \"ann\": 3,",
        "}",
        "if total == 0 or count != limit:",
        "    ratio = total / max(count, 1)",
    };
    const auto signs = [](const QString &text) {
        return std::tuple(text.count(QStringLiteral("==")), text.count(QStringLiteral("!=")),
            text.count(QRegularExpression(QStringLiteral("(?<![=!<>])=(?!=)"))),
            text.count(QRegularExpression(QStringLiteral("(^|\n)\\.\\.\\."))));
    };
    for (const auto &[theme, themeName] : themes) {
        const std::string name = themeName;
        const QString terminal = textOf(ReadingCorpus::terminal(nested, ReadingCorpus::TerminalFont::trueType, theme));
        expectLineForLine(nested, terminal, 4, name + ", terminal");
        EXPECT_EQ(signs(terminal), signs(nested.join(u'\n'))) << terminal.toStdString();
        for (const QStringList &code : {nested, session, assignments}) {
            const QString page = textOf(ReadingCorpus::codeBlock(code, 13, theme));
            expectLineForLine(code, page, 4, name + ", page");
            EXPECT_EQ(signs(page), signs(code.join(u'\n'))) << page.toStdString();
        }
    }
}

// Short words in each of a terminal's sixteen colours, on black and on white, in its bitmap font and a TrueType one:
// every word comes back, whatever its brightness beside its background's (blue on black, yellow on white). Ink of the
// background's own colour is drawn in the terminal's foreground.
TEST(TextRecognition, wordsInEveryColourComeBack)
{
    const QColor colours[]
        = {QColor(0x00, 0x00, 0x00), QColor(0xcd, 0x00, 0x00), QColor(0x00, 0xcd, 0x00), QColor(0xcd, 0xcd, 0x00),
            QColor(0x00, 0x00, 0xee), QColor(0xcd, 0x00, 0xcd), QColor(0x00, 0xcd, 0xcd), QColor(0xe5, 0xe5, 0xe5),
            QColor(0x7f, 0x7f, 0x7f), QColor(0xff, 0x00, 0x00), QColor(0x00, 0xff, 0x00), QColor(0xff, 0xff, 0x00),
            QColor(0x5c, 0x5c, 0xff), QColor(0xff, 0x00, 0xff), QColor(0x00, 0xff, 0xff), QColor(0xff, 0xff, 0xff)};
    const QStringList words = {"json", "error", "pass", "warn", "main", "args", "build", "done", "path", "list", "open",
        "read", "kill", "quit", "info", "sort"};
    for (const auto &[theme, themeName] : themes) {
        for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
            QList<QList<ReadingCorpus::Span>> rows;
            for (qsizetype i = 0; i < words.size(); i += 3) {
                QList<ReadingCorpus::Span> row {{QStringLiteral("got ")}};
                for (qsizetype k = i; k < std::min(i + 3, words.size()); ++k)
                    row << ReadingCorpus::Span {words[k], colours[k]} << ReadingCorpus::Span {QStringLiteral(" ")};
                rows << row;
            }
            const QString read = textOf(ReadingCorpus::terminal(rows, font, theme));
            const QStringList got = read.split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts);
            for (qsizetype k = 0; k < words.size(); ++k) {
                // The terminal's white stands on white as faintly as on paper.
                if (theme == ReadingCorpus::Theme::light && k == 7)
                    continue;
                // A letter may be misread, but the word is there.
                const bool found = std::any_of(got.begin(), got.end(),
                    [&](const QString &token) { return test::editDistance(token, words[k]) <= 1; });
                EXPECT_TRUE(found) << themeName << ": " << words[k].toStdString() << "\n" << read.toStdString();
            }
        }
    }
}

// A terminal program's table: its header on a green band, the selected row
// on a cyan one, black on them, light rows between on the terminal's dark or
// light background. Every row comes back on a line of its own, the bands'
// black text as well as the light text between them.
TEST(TextRecognition, rowsOnColouredBandsComeBack)
{
    const QColor green(0x00, 0xcd, 0x00);
    const QColor cyan(0x00, 0xcd, 0xcd);
    const QStringList rows = {
        "    PID USER       PRI  NI  VIRT   RES S CPU% MEM%   TIME+  Command",
        "   1187 alice       20   0  9.8M  5.1M S  0.0  0.1  0:00.04 -bash",
        "   1342 alice       20   0 31.2M 21.0M S  2.6  0.5  0:07.12 python3 -m http.server",
        "   1418 alice       20   0  8.3M  2.9M S  0.0  0.0  0:00.01 less /var/log/syslog",
    };
    for (const auto &[theme, themeName] : themes) {
        QList<QList<ReadingCorpus::Span>> spans;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QColor ground = i == 0 ? green : i == 2 ? cyan : QColor();
            spans.append({ReadingCorpus::Span {
                rows[i].leftJustified(84), ground.isValid() ? QColor(Qt::black) : QColor(), ground}});
        }
        const QString read = textOf(ReadingCorpus::terminal(spans, ReadingCorpus::TerminalFont::trueType, theme));
        QStringList lines;
        for (const QString &line : read.split(u'\n'))
            lines << line.simplified();
        for (const QString &row : rows) {
            const QString written = row.simplified();
            const bool found = std::any_of(lines.begin(), lines.end(),
                [&](const QString &line) { return test::editDistance(line, written) * 5 <= written.size(); });
            EXPECT_TRUE(found) << themeName << ": " << written.toStdString() << "\n" << read.toStdString();
        }
    }
}

// Lines on background colours stacked one on the next, as a test runner's
// results and an editor's status line are: each band's colour ends a few
// pixels into the tiles the text after it is in, and the frame cuts through
// the terminal's own black around them. Every line comes back, in the
// terminal's bitmap font and a TrueType one, on black and on white.
TEST(TextRecognition, linesOnStackedBandsAllComeBack)
{
    using Span = ReadingCorpus::Span;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QList<QList<Span>> rows = {
        {{" PASS ", black, QColor(0x00, 0xcd, 0x00)}, {" src/parser.test.js"}},
        {{" FAIL ", white, QColor(0xcd, 0x00, 0x00)}, {" src/render.test.js"}},
        {{" expected 3 rows, got 2                 ", black, QColor(0xcd, 0xcd, 0x00)}},
        {{" at render (src/render.js:41:7)         ", white, QColor(0x00, 0x00, 0xee)}},
        {{" NORMAL ", black, QColor(0x00, 0xcd, 0xcd)}, {" main.c  utf-8  41:7                ", white,
                                                         QColor(0xcd, 0x00, 0xcd)}},
    };
    const QStringList written = writtenLines(rows);
    for (const auto &[theme, themeName] : themes) {
        for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
            const QString read = textOf(ReadingCorpus::terminal(rows, font, theme));
            const test::ReadingScore score = test::scoreReading(written, true, read);
            EXPECT_EQ(score.linesLost, 0) << themeName << (font == ReadingCorpus::TerminalFont::bitmap ? " bitmap" : "")
                                          << "\n" << read.toStdString();
        }
    }
}

// A terminal program's key bar: each key's name in the terminal's own
// colours (light on black, dark on white) right before its label, black on
// a cyan band, cell against cell. The line holds light text on one
// background and dark text on another, and the first letter of each label
// shares a patch of the picture with the key before it. The bar comes back
// as a line, most of its characters right and none of its words lost, on
// black and on white, in the bitmap font and a TrueType one; also as the
// program draws it paused: labels that fill their cells up to the next key,
// and after the last one a word in bold yellow on the same band as the
// label's black. (Labels lost their first or last letters to the keys
// beside them, and a label beside the yellow word came back blank on black,
// the yellow word as one letter on white; then the strips of band above and
// below the yellow word, between the white beyond the band and its bold
// letters, passed for rules and were painted white, and the word was lost;
// in the TrueType font the yellow word, as light as the white beyond the
// band in grey, was taken for dark ink on that white in two pieces.)
TEST(TextRecognition, aKeyBarOfNamesAndLabelsOnTheirOwnColoursComesBack)
{
    using Span = ReadingCorpus::Span;
    const QColor black(Qt::black);
    const QColor cyan(0x00, 0xcd, 0xcd);
    const QColor yellow(0xff, 0xff, 0x00);
    const QList<QList<Span>> bars = {
        {{"F1"}, {"Help  ", black, cyan}, {"F2"}, {"Setup ", black, cyan}, {"F3"}, {"Search", black, cyan}, {"F9"},
            {"Kill  ", black, cyan}, {"F10"}, {"Quit  ", black, cyan}},
        {{"F1"}, {"Help  ", black, cyan}, {"F3"}, {"Search", black, cyan}, {"F4"}, {"Filter", black, cyan},
            {"F6"}, {"SortBy", black, cyan}, {"F7"}, {"Nice -", black, cyan}, {"F10"}, {"Quit   ", black, cyan},
            {"PAUSED", yellow, cyan, true}},
    };
    for (const QList<Span> &bar : bars) {
        const QList<QList<Span>> rows
            = {{{"    412 root        20   0  6.6M  2.7M S  0.0  0.0  0:00.00 /usr/sbin/cron -f"}}, bar};
        const QStringList written = writtenLines(rows);
        for (const auto &[theme, themeName] : themes) {
            for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
                const QString read = textOf(ReadingCorpus::terminal(rows, font, theme));
                const std::string name = std::string(themeName)
                    + (font == ReadingCorpus::TerminalFont::bitmap ? " bitmap" : "") + "\n" + read.toStdString();
                const QString lastLine = read.split(u'\n').last();
                const test::ReadingScore score = test::scoreReading({written.last()}, true, lastLine);
                EXPECT_GE(score.charactersRight, 0.75) << name;
                EXPECT_EQ(test::scoreReading(written, true, read).linesLost, 0) << name;
                // Each label and word on the band, a letter or so misread
                // at most.
                for (const Span &span : bar) {
                    const QString word = span.text.trimmed();
                    if (!span.ground.isValid() || word.size() < 4)
                        continue;
                    int fewestWrong = int(word.size());
                    for (qsizetype at = 0; at < lastLine.size(); ++at) {
                        for (qsizetype length = word.size() - 1; length <= word.size() + 1; ++length)
                            fewestWrong = std::min(fewestWrong, test::editDistance(lastLine.mid(at, length), word));
                    }
                    EXPECT_LE(fewestWrong, 1) << word.toStdString() << " in " << name;
                }
            }
        }
    }
}

// An editor in the terminal, its line numbers and syntax colours bold: the
// terminal draws bold twice a pixel apart where its font has no bold face,
// denser than the black between the strokes. Every line comes back, on
// black and on white, in the bitmap font and in a TrueType one.
TEST(TextRecognition, boldColoursInATerminalAllComeBack)
{
    using Span = ReadingCorpus::Span;
    for (const auto &[theme, themeName] : themes) {
        const QList<QList<Span>> rows = ReadingCorpus::editorInTerminal(theme);
        const QStringList written = writtenLines(rows);
        for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
            const QString read = textOf(ReadingCorpus::terminal(rows, font, theme));
            const test::ReadingScore score = test::scoreReading(written, true, read);
            EXPECT_EQ(score.linesLost, 0)
                << themeName << (font == ReadingCorpus::TerminalFont::bitmap ? " bitmap" : "") << "\n"
                << read.toStdString();
        }
    }
}

// Code with its line numbers in an editor's gutter, the dark scheme's black
// gutter beside its dark grey page and the light one's: every line comes
// back with its number, in order. (The dark gutter's edge between the
// numbers and the page was taken for a stroke as tall as three lines, and
// joined them into one the reader made nothing of.)
TEST(TextRecognition, codeWithItsLineNumbersComesBackLineForLine)
{
    const QStringList code = {
        "import json",
        "from pathlib import Path",
        "",
        "def load_settings(path, strict=False):",
        "    if not Path(path).exists():",
        "        return {\"debug\": True, \"max_items\": 10}",
        "    with open(path) as settings_file:",
        "        return json.load(settings_file)",
    };
    QStringList numbered;
    for (qsizetype i = 0; i < code.size(); ++i)
        numbered << QStringLiteral("%1 %2").arg(i + 1).arg(code[i]);
    for (const auto &[theme, themeName] : themes)
        expectRows(numbered, textOf(ReadingCorpus::editor(code, theme, true)), 8, themeName);
}

// An editor's dark scheme with its line numbers close to the code: a black
// gutter whose dim grey numbers end a few pixels before the dark grey page,
// the code from the page's first column, a caret before the first line's
// first letter. Every line comes back with its number. (Taken as one line
// on one background, the number stood faint in a box of the gutter's own
// grey right before the code, and the reader left it out on every line
// whose code starts in the first column.)
TEST(TextRecognition, lineNumbersRightBeforeCodeOnADarkSchemeComeBack)
{
    const QStringList code = {
        "\"\"\"Filename matching with shell patterns.",
        "",
        "fnmatch(FILENAME, PATTERN) matches according to the local convention.",
        "fnmatchcase(FILENAME, PATTERN) always takes case in account.",
        "",
        "The functions operate by translating the pattern into a regular",
        "import os",
        "def fnmatch(name, pat):",
        "    name = os.path.normcase(name)",
    };
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const int pitch = 18;
    const int gutter = 33;
    QImage image(QSize(620, int(code.size() + 1) * pitch), QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x34, 0x36));
    {
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, gutter, image.height()), Qt::black);
        painter.setFont(font);
        for (qsizetype row = 0; row < code.size(); ++row) {
            const double baseline = pitch / 2.0 + double(row) * pitch + metrics.ascent();
            const QString number = QString::number(row + 1);
            painter.setPen(QColor(0x55, 0x57, 0x53));
            painter.drawText(QPointF(27 - metrics.horizontalAdvance(number), baseline), number);
            const bool keyword = code[row].startsWith(QStringLiteral("import")) || code[row].startsWith(QStringLiteral("def"));
            painter.setPen(row < 6 ? QColor(0xed, 0xd4, 0x00) : keyword ? QColor(0xfc, 0xaf, 0x3e) : QColor(0xd3, 0xd7, 0xcf));
            painter.drawText(QPointF(37, baseline), code[row]);
        }
        painter.fillRect(QRectF(35, pitch / 2.0, 1, metrics.height()), QColor(0xd3, 0xd7, 0xcf));
    }
    QStringList numbered;
    for (qsizetype i = 0; i < code.size(); ++i)
        numbered << QStringLiteral("%1 %2").arg(i + 1).arg(code[i]);
    const QString read = textOf(image);
    QStringList numbers;
    for (const QString &line : read.split(u'\n'))
        numbers << line.section(u' ', 0, 0, QString::SectionSkipEmpty);
    for (qsizetype i = 0; i < code.size(); ++i)
        EXPECT_TRUE(numbers.contains(QString::number(i + 1))) << "line " << i + 1 << "\n" << read.toStdString();
    expectRows(numbered, read, 8, "dark scheme");
}

// A sheet's cells in their light grey grid, dates and numbers standing right
// against a column's line and the next cell's word right after it: the grid
// is not read, no "|", ":" or "'" between the cells.
TEST(TextRecognition, aSheetsGridIsNotRead)
{
    const QList<QStringList> rows = {
        {"Date", "Region", "Product", "Units", "Price"},
        {"2024-01-05", "North", "Gadget", "3", "2"},
        {"2024-01-06", "South", "Widget", "10", "3.25"},
        {"2024-01-07", "East", "Hinge", "17", "4.5"},
        {"2024-01-08", "West", "Bracket", "24", "5.75"},
        {"2024-01-09", "North", "Gadget", "31", "6"},
    };
    for (const auto &[theme, themeName] : themes) {
        const QString read = textOf(ReadingCorpus::sheet(rows, theme));
        EXPECT_FALSE(read.contains(QRegularExpression(QStringLiteral("[|:'‘\\[\\]]")))) << themeName << "\n"
                                                                                        << read.toStdString();
        expectRows(test::corpus::tableLines(rows), read, 2, themeName);
    }
}

// A document's table of contents: each entry comes back on a line of its own
// with its dot leaders as dots and its page number, not the leaders read as
// letters ("ee ee ee").
TEST(TextRecognition, aContentsPagesLeadersComeBackAsDots)
{
    const QList<std::pair<QString, int>> entries = {
        {"1 Introduction", 1},
        {"  1.1 What the library does", 2},
        {"2 Installation", 5},
        {"  2.1 Building on Unix", 6},
        {"3 Usage", 9},
        {"4 Questions and answers", 14},
    };
    const auto leaders
        = [](QString text) { return text.replace(QRegularExpression(QStringLiteral("\\.{3,}")), "..."); };
    for (const auto &[theme, themeName] : themes) {
        QStringList lines;
        const QString read = textOf(ReadingCorpus::documentContents(entries, theme, &lines));
        for (QString &line : lines)
            line = leaders(line);
        expectRows(lines, leaders(read), 3, themeName);
    }
}
