#include "ocr/TextLayout.h"

#include "platform/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>

using namespace framelark;

namespace {

// A line of monospaced text as a recogniser reports it: each character
// 8 px wide, 14 px tall, starting `column` characters from the left edge
// on row `row` (20 px apart); its words with their ink.
RecognizedLine mono(const QString &text, int column, int row, float confidence = 0.9f)
{
    constexpr int cell = 8;
    RecognizedLine line;
    line.confidence = confidence;
    line.box = QRect(column * cell, row * 20, int(text.size()) * cell - 1, 14);
    int start = 0;
    const QStringList words = text.split(u' ');
    QStringList kept;
    for (const QString &word : words) {
        if (!word.isEmpty()) {
            const int left = (column + start) * cell;
            line.words.append({word, left, left + int(word.size()) * cell - 2});
            kept.append(word);
        }
        start += int(word.size()) + 1;
    }
    line.text = kept.join(u' ');
    return line;
}

// The same as a real monospace font draws it at 13 px: an advance of 7.83
// px, and each word's ink a pixel short of its first and last cell.
RecognizedLine inked(const QString &text, int column, int row)
{
    constexpr double advance = 7.83;
    const auto at = [&](double characters) { return int(std::lround(characters * advance)); };
    RecognizedLine line;
    line.confidence = 0.9f;
    int start = column;
    QStringList kept;
    for (const QString &word : text.split(u' ')) {
        if (!word.isEmpty()) {
            line.words.append({word, at(start) + 1, at(start + double(word.size())) - 2});
            kept.append(word);
        }
        start += int(word.size()) + 1;
    }
    line.text = kept.join(u' ');
    line.box = QRect(QPoint(line.words.first().left, row * 18), QPoint(line.words.last().right, row * 18 + 12));
    return line;
}

// A piece of proportional text with no words told apart, at a given box.
RecognizedLine piece(const QString &text, QRect box)
{
    return {text, 0.9f, box, {}};
}

QStringList texts(const QList<TextLayout::Row> &rows)
{
    QStringList list;
    for (const TextLayout::Row &row : rows)
        list.append(QString(row.indent, u' ') + row.text);
    return list;
}

} // namespace

// A sidebar beside a page, their lines on baselines that meet only now and
// then: the sidebar is read whole, then the page, an empty line between.
TEST(TextLayout, columnsAreReadWholeOneAfterTheOther)
{
    std::vector<RecognizedLine> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(piece(QStringLiteral("Side %1").arg(i), QRect(10, 10 + i * 31, 60, 13)));
    for (int i = 0; i < 10; ++i)
        lines.push_back(piece(QStringLiteral("Page line %1").arg(i), QRect(200, 6 + i * 19, 300, 13)));
    std::reverse(lines.begin(), lines.end());

    const QList<TextLayout::Row> rows = TextLayout::arrange(lines);
    QStringList expected;
    for (int i = 0; i < 6; ++i)
        expected.append(QStringLiteral("Side %1").arg(i));
    for (int i = 0; i < 10; ++i)
        expected.append(QStringLiteral("Page line %1").arg(i));
    EXPECT_EQ(texts(rows), expected);
    EXPECT_TRUE(rows[6].afterGap);
    EXPECT_EQ(TextLayout::text(rows), expected.mid(0, 6).join('\n') + "\n\n" + expected.mid(6).join('\n'));
}

// A heading across both columns and a footer under them stay where they
// are; the columns between them are read whole.
TEST(TextLayout, aHeadingAndAFooterAcrossTheColumns)
{
    const std::vector<RecognizedLine> lines = {
        piece("Settings", QRect(10, 0, 400, 14)),
        piece("General", QRect(10, 30, 60, 13)),
        piece("Privacy", QRect(10, 60, 60, 13)),
        piece("Name", QRect(200, 26, 200, 13)),
        piece("Email", QRect(200, 48, 200, 13)),
        piece("Password", QRect(200, 70, 200, 13)),
        piece("Version 3.1", QRect(10, 120, 300, 13)),
    };
    EXPECT_EQ(texts(TextLayout::arrange(lines)),
        QStringList({"Settings", "General", "Privacy", "Name", "Email", "Password", "Version 3.1"}));
}

// Cells on shared baselines, row after row (a table, labels and fields),
// are read across, the gaps between them kept as blanks.
TEST(TextLayout, tableCellsAreReadRowByRowWithTheirSpacing)
{
    std::vector<RecognizedLine> lines;
    const char *const cells[3][3]
        = {{"Name", "Size", "Kind"}, {"a.png", "12 KB", "Picture"}, {"b.txt", "3 KB", "Text"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            lines.push_back(mono(QString::fromLatin1(cells[row][column]), column * 12, row));
    }
    EXPECT_EQ(texts(TextLayout::arrange(lines)),
        QStringList(
            {"Name        Size        Kind", "a.png       12 KB       Picture", "b.txt       3 KB        Text"}));
}

// Code keeps its indentation and the runs of blanks that align it; an
// empty line stays where the spacing shows one.
TEST(TextLayout, indentationAndAlignmentOfCodeAreKept)
{
    const std::vector<RecognizedLine> lines = {
        mono("int main()", 0, 0),
        mono("{", 0, 1),
        mono("int total = 0;    // sum", 4, 2),
        mono("int count = 10;   // items", 4, 3),
        mono("return total;", 4, 5),
        mono("}", 0, 6),
    };
    const QList<TextLayout::Row> rows = TextLayout::arrange(lines);
    EXPECT_EQ(TextLayout::text(rows),
        "int main()\n{\n    int total = 0;    // sum\n    int count = 10;   // items\n\n    return total;\n}");
    EXPECT_EQ(rows[2].text, "int total = 0;    // sum");
    EXPECT_EQ(rows[2].indent, 4);
}

// Indentation is counted in the font's advance, not in the narrower ink of
// its characters: every row of the block keeps the depth it was written
// at, short ones too.
TEST(TextLayout, indentationIsCountedInWholeAdvancesForEveryRow)
{
    const QStringList code = {
        "def merge(self, left, right):",
        "    i = j = 0",
        "    while i < len(left) and j < len(right):",
        "        if left[i] <= right[j]:",
        "            i += 1",
        "        else:",
        "            j += 1",
        "    return out",
    };
    std::vector<RecognizedLine> lines;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QString trimmed = code[i].trimmed();
        lines.push_back(inked(trimmed, int(code[i].size() - trimmed.size()), int(i)));
    }
    EXPECT_EQ(texts(TextLayout::arrange(lines)), code);
}

// Proportional text: narrow gaps between words are one blank, whatever the
// font made of them; pieces of one line far apart are joined in one row.
TEST(TextLayout, ordinaryGapsAreOneBlank)
{
    RecognizedLine line {
        "The quick fox", 0.8f, QRect(0, 0, 130, 14), {{"The", 0, 29}, {"quick", 34, 84}, {"fox", 90, 130}}};
    const std::vector<RecognizedLine> lines = {line, piece("12:30", QRect(400, 0, 50, 14))};
    const QList<TextLayout::Row> rows = TextLayout::arrange(lines);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].text.startsWith("The quick fox "));
    EXPECT_TRUE(rows[0].text.endsWith(" 12:30"));
    EXPECT_GT(rows[0].text.count(u' '), 10);
    EXPECT_EQ(rows[0].box, QRect(0, 0, 450, 14));
    EXPECT_EQ(rows[0].confidence, 0.8f);
}

TEST(TextLayout, nothingToArrange)
{
    EXPECT_TRUE(TextLayout::arrange({}).isEmpty());
    EXPECT_EQ(TextLayout::text({}), "");
}

namespace {

// Monospaced code as a terminal draws it: 9 px cells, each word's ink
// starting and ending inside its first and last cell by as much as its
// glyphs leave there (a bracket, a dot or an "i" more than a letter).
RecognizedLine terminalLine(const QString &text, int row)
{
    constexpr int cell = 9;
    const auto room = [](QChar c) { return QStringLiteral("()[].,:;'\"il!|").contains(c) ? 3 : 1; };
    RecognizedLine line;
    line.confidence = 0.9f;
    int column = 0;
    for (const QString &word : text.split(u' ')) {
        if (!word.isEmpty()) {
            line.words.append(
                {word, column * cell + room(word.front()), (column + int(word.size())) * cell - 1 - room(word.back())});
        }
        column += int(word.size()) + 1;
    }
    QStringList kept;
    for (const RecognizedWord &word : line.words)
        kept << word.text;
    line.text = kept.join(u' ');
    line.box = QRect(QPoint(line.words.first().left, row * 19), QPoint(line.words.last().right, row * 19 + 12));
    line.baseline = row * 19 + 12;
    return line;
}

} // namespace

// Lines sixteen, twenty and twenty-four blanks deep keep that depth: the
// cells are fitted to where the words begin, not only to how their ink
// grows with their length, which fell a few hundredths short (8.75 px for
// 9) and put the deepest line a blank too deep. The words as the reader
// gave them for a terminal's 9 px cells.
TEST(TextLayout, deepIndentationOfMonospacedCodeIsExact)
{
    const QList<QList<RecognizedWord>> read = {
        {{"class", 3, 45}, {"Tree:", 56, 97}},
        {{"def", 39, 64}, {"walk(self,", 74, 161}, {"visit):", 174, 232}},
        {{"for", 75, 100}, {"node", 111, 145}, {"in", 156, 172}, {"self.nodes:", 183, 277}},
        {{"if", 111, 127}, {"node.kids:", 138, 223}},
        {{"for", 147, 172}, {"kid", 183, 208}, {"in", 219, 235}, {"node.kids:", 246, 331}},
        {{"if", 183, 199}, {"kid.seen", 210, 280}, {"==", 290, 307}, {"False:", 318, 367}},
        {{"visit(kid)", 219, 305}},
        {{"kid.seen", 184, 253}, {"=", 263, 271}, {"True", 281, 316}},
        {{"return", 76, 127}, {"self.count", 138, 226}, {"!=", 240, 253}, {"0", 264, 271}},
    };
    std::vector<RecognizedLine> lines;
    for (qsizetype row = 0; row < read.size(); ++row) {
        QStringList words;
        for (const RecognizedWord &word : read[row])
            words << word.text;
        const int top = 4 + int(row) * 19;
        lines.push_back({words.join(u' '), 0.9f,
            QRect(QPoint(read[row].first().left, top), QPoint(read[row].last().right, top + 11)), read[row], top + 11});
    }
    EXPECT_EQ(texts(TextLayout::arrange(lines)),
        QStringList({
            "class Tree:",
            "    def walk(self, visit):",
            "        for node in self.nodes:",
            "            if node.kids:",
            "                for kid in node.kids:",
            "                    if kid.seen == False:",
            "                        visit(kid)",
            "                    kid.seen = True",
            "        return self.count != 0",
        }));
}

// A terminal's table: cells whose ink reaches below the baseline ("pts/0")
// or stops above it ("-bash", "?"), each row on one baseline, are read row
// by row with their spacing.
TEST(TextLayout, cellsOnOneBaselineAreOneRowWhateverTheirDescenders)
{
    const QStringList listing = {
        "root           1 ?        /sbin/init",
        "alice       1187 pts/0    -bash",
        "alice       1342 pts/0    python3 -m http.server",
        "alice       1433 pts/1    ps -ef",
    };
    std::vector<RecognizedLine> lines;
    for (qsizetype i = 0; i < listing.size(); ++i) {
        // Each column of the table a piece of its own, as the line finder
        // parts them where the gap is wide.
        const RecognizedLine row = terminalLine(listing[i], int(i));
        for (const RecognizedWord &word : row.words) {
            const bool descends = word.text.contains(QRegularExpression(QStringLiteral("[pqyjg/]")));
            const bool small = word.text == QStringLiteral("?") || word.text.startsWith(u'-');
            const int top = small ? row.box.top() + 3 : row.box.top();
            const int bottom = descends ? *row.baseline + 3 : *row.baseline;
            RecognizedLine piece {
                word.text, 0.9f, QRect(QPoint(word.left, top), QPoint(word.right, bottom)), {word}, row.baseline};
            if (!lines.empty() && lines.back().box.top() == row.box.top()
                && word.left - lines.back().box.right() < 20) {
                lines.back().text += u' ' + word.text;
                lines.back().words.append(word);
                lines.back().box = lines.back().box.united(piece.box);
            } else {
                lines.push_back(piece);
            }
        }
    }
    EXPECT_EQ(texts(TextLayout::arrange(lines)), listing);
}

// A page's contents beside it, each entry on the baseline of one of the
// page's lines: no table, two columns, the contents read first.
TEST(TextLayout, proseBesideLinesOnItsBaselinesIsAColumnOfItsOwn)
{
    const QStringList entries = {"Built-in Types", "Truth Value", "Comparisons", "Numeric Types", "Iterators"};
    const QStringList page = {"The following sections describe the standard types that",
        "are built into the interpreter, and the principal ones are", "numerics, sequences, mappings, classes and the",
        "instances and exceptions; some collection classes are", "mutable and the methods that add or subtract them"};
    std::vector<RecognizedLine> lines;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int baseline = 30 + int(i) * 22;
        RecognizedLine entry = piece(entries[i], QRect(10, baseline - 11, 8 * int(entries[i].size()), 14));
        entry.baseline = baseline;
        RecognizedLine line = piece(page[i], QRect(220, baseline - 12, 7 * int(page[i].size()), 16));
        line.baseline = baseline;
        lines.push_back(entry);
        lines.push_back(line);
    }
    EXPECT_EQ(texts(TextLayout::arrange(lines)), entries + page);
}

namespace {

// A piece of proportional text on `baseline`, its words with their ink
// where the recogniser put them: each word starting at its given left edge
// and 7 px a character wide.
RecognizedLine placedWords(const QList<std::pair<QString, int>> &words, int top, int height, int baseline)
{
    RecognizedLine line;
    line.confidence = 0.9f;
    QStringList text;
    for (const auto &[word, left] : words) {
        line.words.append({word, left, left + 7 * int(word.size()) - 1});
        text << word;
    }
    line.text = text.join(u' ');
    line.box = QRect(QPoint(line.words.first().left, top), QPoint(line.words.last().right, top + height - 1));
    line.baseline = baseline;
    return line;
}

// Words of 7 px a character from `left` on, a blank 5 px wide.
QList<std::pair<QString, int>> spaced(const QString &text, int left)
{
    QList<std::pair<QString, int>> words;
    for (const QString &word : text.split(u' ')) {
        words.append({word, left});
        left += 7 * int(word.size()) + 5;
    }
    return words;
}

QStringList simplifiedTexts(const QList<TextLayout::Row> &rows)
{
    QStringList list;
    for (const TextLayout::Row &row : rows)
        list.append(row.text.simplified());
    return list;
}

} // namespace

// A documentation page framed with its top bar: the bar's title runs over
// the gutter between the contents and the page, its links stand beside it
// on both sides, a scroll bar's arrow is read as a mark in the corner, and
// the sidebar's scroll mark is joined to the page's heading across the
// gutter. The bar is one row; the contents are read whole, then the page.
TEST(TextLayout, aTopBarOverASidebarAndItsPage)
{
    std::vector<RecognizedLine> lines;
    lines.push_back(placedWords({{"~", 1384}}, 0, 4, 3));
    lines.push_back(placedWords({{"Python", 30}, {"»", 80}}, 15, 16, 26));
    lines.push_back(placedWords(
        {{"3.11.2", 135}, {"Documentation", 185}, {"»", 285}, {"Built-in", 295}, {"Types", 355}}, 16, 14, 26));
    lines.push_back(placedWords({{"Quick", 950}, {"search", 990}}, 15, 16, 26));
    lines.push_back(
        placedWords({{"Go", 1090}, {"|", 1110}, {"previous", 1120}, {"|", 1185}, {"next", 1195}}, 15, 16, 26));
    lines.push_back(placedWords({{"{", 225}, {"Built-in", 272}, {"Types", 340}}, 78, 30, 100));
    const QStringList contents = {"Table of Contents", "Built-in Types", "Truth Value Testing", "Boolean Operations",
        "and, or, not", "Comparisons", "Numeric Types", "int, float, complex", "Bitwise", "Operations on",
        "Integer Types", "Additional", "Methods on", "Integer Types", "int.bit_length()", "int.bit_count()"};
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const int top = 103 + int(i) * 17;
        lines.push_back(placedWords(spaced(contents[i], 40), top, 12, top + 9));
    }
    const QStringList page = {"The following sections describe the standard types that are built into the interpreter.",
        "The principal built-in types are numerics, sequences, mappings, classes, instances and exceptions.",
        "Some collection classes are mutable. The methods that add, subtract, or rearrange their members",
        "in place, and never return a specific item, never return the collection instance itself but None.",
        "Some operations are supported by several object types; in particular, practically all objects",
        "can be compared for equality, tested for truth value, and converted to a string.",
        "Any object can be tested for truth value, for use in an if or while condition."};
    const int pageTops[] = {139, 177, 216, 238, 277, 299, 421};
    for (qsizetype i = 0; i < page.size(); ++i)
        lines.push_back(placedWords(spaced(page[i], 270), pageTops[i], 15, pageTops[i] + 11));
    lines.push_back(placedWords({{"«", 250}}, 401, 7, 407));
    std::reverse(lines.begin(), lines.end());

    // The marks go wherever they stand; the text is what counts.
    QStringList read = simplifiedTexts(TextLayout::arrange(lines));
    read.removeIf([](const QString &row) { return row == "~" || row == "«"; });
    const qsizetype bar
        = read.indexOf("Python » 3.11.2 Documentation » Built-in Types Quick search Go | previous | next");
    EXPECT_EQ(bar, 0) << read.join('\n').toStdString();
    // The contents whole and in order, then the page's heading and its
    // lines whole and in order.
    const qsizetype first = read.indexOf(contents.front(), bar);
    ASSERT_NE(first, -1) << read.join('\n').toStdString();
    EXPECT_EQ(read.mid(first, contents.size()), contents) << read.join('\n').toStdString();
    const qsizetype heading = read.indexOf(QRegularExpression("^(\\{ )?Built-in Types$"), first + contents.size());
    ASSERT_NE(heading, -1) << read.join('\n').toStdString();
    EXPECT_EQ(read.mid(heading + 1, page.size()), page) << read.join('\n').toStdString();
}

// The sidebar's fold button, "«", stands in the gutter close before a line
// of the page, and the line finder joins the two: the recogniser gives a
// piece that begins with the mark, its box a pixel wider than its words.
// The mark belongs to neither column: the contents are read whole, then
// the page with that line in its place, without the mark.
TEST(TextLayout, aFoldMarkBeforeALineOfThePageStaysOutOfBothColumns)
{
    std::vector<RecognizedLine> lines;
    lines.push_back(placedWords({{"Python", 30}, {"»", 80}}, 15, 16, 26));
    lines.push_back(placedWords(spaced("3.11.2 Documentation » Built-in Types", 135), 16, 14, 26));
    const QStringList contents = {"Table of Contents", "Built-in Types", "Truth Value Testing", "Boolean Operations",
        "Comparisons", "Numeric Types", "Bitwise Operations", "Additional Methods", "int.bit_length()",
        "int.to_bytes()", "float.hex()"};
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const int top = 60 + int(i) * 18;
        lines.push_back(placedWords(spaced(contents[i], 40), top, 12, top + 9));
    }
    const QStringList page = {"The following sections describe the standard types that are built into the interpreter.",
        "Some collection classes are mutable. The methods that add, subtract, or rearrange their members",
        "Any object can be tested for truth value, for use in an if or while condition or as operand of the",
        "Boolean operations below.",
        "By default, an object is considered true unless its class defines a method that returns False."};
    for (qsizetype i = 0; i < page.size(); ++i) {
        const int top = 60 + int(i) * 30;
        QList<std::pair<QString, int>> words = spaced(page[i], 270);
        if (i == 3)
            words.prepend({QStringLiteral("«"), 250});
        lines.push_back(placedWords(words, top, 15, top + 11));
        if (i == 3)
            lines.back().box.setLeft(249);
    }
    std::reverse(lines.begin(), lines.end());

    const QStringList read = simplifiedTexts(TextLayout::arrange(lines));
    EXPECT_EQ(read.indexOf("Python » 3.11.2 Documentation » Built-in Types"), 0) << read.join('\n').toStdString();
    const qsizetype first = read.indexOf(contents.front());
    ASSERT_NE(first, -1) << read.join('\n').toStdString();
    EXPECT_EQ(read.mid(first, contents.size()), contents) << read.join('\n').toStdString();
    const qsizetype text = read.indexOf(page.front(), first + contents.size());
    ASSERT_NE(text, -1) << read.join('\n').toStdString();
    EXPECT_EQ(read.mid(text, page.size()), page) << read.join('\n').toStdString();
}

// A table whose middle column holds sentences and whose last holds notes
// in brackets: the recogniser puts the notes' baseline at the bottom of
// their brackets, well under the sentences', but their boxes stand level
// with the row. Each row is read across, its note at its end.
TEST(TextLayout, notesInBracketsStayOnTheirRows)
{
    const QList<QStringList> table = {
        {"Operation", "Result", "Notes"},
        {"x in s", "True if an item of s is equal to x, else False", "(1)"},
        {"x not in s", "False if an item of s is equal to x, else True", "(1)"},
        {"s + t", "the concatenation of s and t", "(6)(7)"},
        {"s * n", "equivalent to adding s to itself n times", "(2)(7)"},
        {"s[i]", "ith item of s, origin 0", "(3)"},
        {"s[i:j]", "slice of s from i to j", "(3)(4)"},
        {"len(s)", "length of s", ""},
        {"min(s)", "smallest item of s", ""},
    };
    std::vector<RecognizedLine> lines;
    const int lefts[] = {13, 216, 749};
    for (qsizetype row = 0; row < table.size(); ++row) {
        const int top = 12 + int(row) * 33;
        for (qsizetype column = 0; column < 3; ++column) {
            const QString &cell = table[row][column];
            if (cell.isEmpty())
                continue;
            // A note's box a pixel lower, its baseline four.
            const bool note = row > 0 && column == 2;
            lines.push_back(
                placedWords(spaced(cell, lefts[column]), note ? top + 1 : top, 15, note ? top + 15 : top + 11));
        }
    }
    QStringList expected;
    for (const QStringList &row : table)
        expected << QStringList(row).join(u' ').simplified();
    EXPECT_EQ(simplifiedTexts(TextLayout::arrange(lines)), expected);
}

// Two short lines of code in a 7.8 px monospace font, the second read as
// one word without its blanks ("i+=1" for "i += 1"), its ink half again as
// wide as its characters: the indentation is still counted in the font's
// advance, not in one tilted by that word. The words as the reader gave
// them.
TEST(TextLayout, shortCodeKeepsItsIndentationWhenAWordLostItsBlanks)
{
    const struct {
        QList<RecognizedWord> first;
        QList<RecognizedWord> second;
        QStringList expected;
    } cases[] = {
        {{{"while", 6, 44}, {"i", 54, 60}, {"<n:", 70, 96}}, {{"i+=1", 38, 83}}, {"while i <n:", "    i+=1"}},
        {{{"for", 6, 28}, {"k", 38, 44}, {"in", 53, 67}, {"keys:", 78, 115}}, {{"total+=k*2", 69, 172}},
            {"for k in keys:", "        total+=k*2"}},
    };
    for (const auto &[first, second, expected] : cases) {
        std::vector<RecognizedLine> lines;
        int top = 10;
        for (const QList<RecognizedWord> &words : {first, second}) {
            QStringList text;
            for (const RecognizedWord &word : words)
                text << word.text;
            lines.push_back({text.join(u' '), 0.9f,
                QRect(QPoint(words.front().left, top), QPoint(words.back().right, top + 9)), words, top + 9});
            top += 17;
        }
        EXPECT_EQ(texts(TextLayout::arrange(lines)), expected);
    }
}

// A terminal split in two panes, each running its own program on the same
// rows of cells: where a rule down between them stands beside every line
// of both, each pane is read whole, the left one first. Without one, or
// with one beside only some of their rows, the rows are read across as a
// listing's; and numbers before code are read with their lines, a rule
// between them or not.
TEST(TextLayout, aRuleDownBetweenTwoPanesPartsThemWhateverRowsTheyShare)
{
    const QStringList left = {"$ make", "cc -c main.c", "cc -o tool main.o"};
    const QStringList right = {"$ git log --oneline", "4f2a1 fix the parser", "9c3d0 add a test"};
    const QStringList numbers = {"1", "2", "3"};
    // Left pane in cells 0-23, the rule in cell 25, right pane from 27.
    const int x = 25 * 8 + 3;
    const struct {
        const char *name;
        const QStringList &first;
        std::vector<QRect> dividers;
        QStringList expected;
    } cases[] = {
        {"a rule beside all rows", left, {QRect(x, 0, 1, 60)},
            {"$ make", "cc -c main.c", "cc -o tool main.o", "$ git log --oneline", "4f2a1 fix the parser",
                "9c3d0 add a test"}},
        {"no rule", left, {},
            {"$ make                     $ git log --oneline", "cc -c main.c               4f2a1 fix the parser",
                "cc -o tool main.o          9c3d0 add a test"}},
        {"a rule beside two rows", left, {QRect(x, 0, 1, 35)},
            {"$ make                     $ git log --oneline", "cc -c main.c               4f2a1 fix the parser",
                "cc -o tool main.o          9c3d0 add a test"}},
        {"line numbers", numbers, {QRect(x, 0, 1, 60)},
            {"1                          $ git log --oneline", "2                          4f2a1 fix the parser",
                "3                          9c3d0 add a test"}},
    };
    for (const auto &[name, first, dividers, expected] : cases) {
        std::vector<RecognizedLine> lines;
        for (int row = 0; row < 3; ++row) {
            lines.push_back(mono(first[row], 0, row));
            lines.push_back(mono(right[row], 27, row));
        }
        EXPECT_EQ(texts(TextLayout::arrange(lines, dividers)), expected) << name;
    }
}
