#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace framelark::test {

// Regions a user frames for their text, drawn as the programs people read
// text from draw them, each with the text it holds: a terminal in its bitmap
// font and in a TrueType monospace font (its cells, its window border), web
// pages with bordered tables and tables without borders, code blocks with
// their background, frame and colours, a sidebar beside a page, numbered
// listings; and regions of desktop programs as they draw them: terminal
// text in colours and on coloured rows, editors with their syntax colours and
// line numbers, a sheet's grid, a document's contents with dot leaders, a
// documentation page under its top bar; light and dark. Drawn with the fonts
// of fonts-dejavu-core; the
// terminal's bitmap font is a picture of its glyphs cut from a grab of the
// terminal itself (terminal-6x13.png beside this file), since no font file
// of it is installed with the tests.
class ReadingCorpus
{
public:
    enum class Kind {
        terminalBitmap,
        terminalTrueType,
        borderedTable,
        plainTable,
        codeBlock,
        sidebar,
        numbered,
        terminalColours,
        editorColours,
        underscores,
        colouredRows,
        editorGutter,
        sheetGrid,
        dotLeaders,
        topBar,
        sentenceTable,
        shortCode,
    };
    enum class Theme { light, dark };
    enum class TerminalFont {
        // The terminal's own font: 6x13 pixel cells, no smoothing.
        bitmap,
        // DejaVu Sans Mono at 11 points: 9x19 pixel cells, smoothed.
        trueType,
    };

    struct Sample {
        Kind kind = Kind::terminalBitmap;
        QString name;
        QImage image;
        // The text as a reader should give it back: rows top to bottom (a
        // table's cells across, the columns of a page one after the other),
        // an empty line between columns.
        QStringList lines;
        // Monospaced text, whose indentation counts, in blanks.
        bool monospace = false;
    };

    // Every sample, each kind light and dark.
    static const QList<Sample> &samples();
    static QList<Kind> kinds();
    static QString kindName(Kind kind);

    // Lines in a terminal, framed with a few pixels of the terminal around
    // them; with `fromWindowEdge`, the frame starts on the terminal window's
    // one-pixel border, as when the drag began at its edge.
    static QImage terminal(const QStringList &lines, TerminalFont font, Theme theme, bool fromWindowEdge = false);

    // A run of a terminal's cells in one colour on one background; an
    // invalid colour is the terminal's own. Bold text in the bitmap font is
    // drawn twice, the second time a pixel to the right, as the terminal
    // does where its font has no bold face; in the TrueType font it is the
    // font's bold face.
    struct Span {
        QString text;
        QColor ink;
        QColor ground;
        bool bold = false;
    };
    // Rows of coloured runs in a terminal, framed as above.
    static QImage terminal(const QList<QList<Span>> &rows, TerminalFont font, Theme theme, bool fromWindowEdge = false);

    // Python code as an editor that runs in the terminal shows it: its line
    // numbers and syntax colours, all bold (the terminal's bright colours
    // on black, its plain ones on white), the rest in the terminal's own.
    static QList<QList<Span>> editorInTerminal(Theme theme);

    // Code in a text editor's page, in DejaVu Sans Mono at 13 px and its
    // scheme's syntax colours, with its line numbers in a gutter of the
    // scheme's own when `lineNumbers`.
    static QImage editor(const QStringList &code, Theme theme, bool lineNumbers);

    // A sheet's cells in their light grid, the first row the header; numbers
    // stand right in their cells.
    static QImage sheet(const QList<QStringList> &rows, Theme theme);

    // A document's table of contents: entries (numbered, nested by their
    // leading blanks) with dot leaders to their page numbers. Each entry's
    // line as drawn goes to `lines`.
    static QImage documentContents(const QList<std::pair<QString, int>> &entries, Theme theme, QStringList *lines);

    // A documentation page as a browser shows it with the page's top bar
    // (where one is, the pages before and after it) over its sidebar and
    // its text. The bar's line goes to `barLine`. With `foldMark`, the
    // sidebar's button to fold it away, "«", stands in the gap between the
    // two, close before the page's fourth line.
    static QImage barOverSidebar(
        const QStringList &entries, const QStringList &page, Theme theme, QString *barLine, bool foldMark = false);

    // Code as a documentation page shows it, in DejaVu Sans Mono at
    // `pixelSize`, in a tinted block with a one-pixel frame, keywords,
    // strings and prompts coloured. With `numbered`, a gutter of line
    // numbers stands left of the code.
    static QImage codeBlock(const QStringList &lines, int pixelSize, Theme theme, bool numbered = false);

    struct Table {
        // The header row first; a cell that starts with "`" is code, drawn in
        // the monospace font on its own tint.
        QList<QStringList> rows;
        int pixelSize = 15;
        // A grid around every cell, the text `padding` pixels from it.
        bool bordered = true;
        int padding = 6;
    };
    static QImage table(const Table &table, Theme theme);

    // A sidebar of nested contents entries beside a page (a heading and
    // paragraphs), on panels of their own colours, in DejaVu Sans. With
    // `sharedLines`, the entries stand on the baselines of the page's lines
    // (the same line height in both). With `foldMark`, as barOverSidebar()
    // says.
    static QImage sidebarPage(const QStringList &entries, const QStringList &page, int pixelSize, Theme theme,
        bool sharedLines = false, bool foldMark = false);

private:
    // The samples of desktop programs' regions in one theme.
    static QList<Sample> programSamples(Theme theme);
};

// How well a reading gives back a sample's text.
struct ReadingScore {
    // The share of the text's characters read right, in order: one less the
    // edit distance between the texts (blanks within a line counted as one,
    // empty lines left out), over the characters of the true text.
    double charactersRight = 0;
    // Lines of the true text (empty ones left out).
    int lines = 0;
    // Lines with no line read at least half right.
    int linesLost = 0;
    // Lines found, but not where they stand among the others.
    int linesOutOfOrder = 0;
    // Monospaced text: lines found with other leading blanks than written.
    int indentationErrors = 0;
    // Which lines were lost (indexes among the true text's lines that are
    // not empty).
    QList<int> lost;
};

ReadingScore scoreReading(const QStringList &truth, bool monospace, const QString &read);

} // namespace framelark::test
