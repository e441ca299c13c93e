#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace framelark::test {

// Lines of UI text that hold personal data (e-mail addresses, phone numbers
// of many countries, links, postal addresses, file paths, keys) mixed with
// plain ones (names, labels, code, numbers that look like data but are
// not), drawn as a window would draw them, in a given font, size and theme.
// Each drawn line is known, so what a redaction covers and what a reading
// gets can be checked line by line.
class UiTextCorpus
{
public:
    enum class Theme { light, dark };

    struct Entry {
        QString text;
        // The kind of personal data the line holds ("email", "phone",
        // "url", "address", "filePath", "apiKey"); empty for a plain line.
        QString kind;

        bool personal() const { return !kind.isEmpty(); }
    };

    struct Setup {
        // A font file and the family it holds.
        QString fontFile;
        QString family;
        int pixelSize = 13;
        Theme theme = Theme::light;

        QString name() const;
    };

    struct Line {
        Entry entry;
        // The line's ink, in the picture's pixels.
        QRect inkBox;
        // Ink pixels: those that stand out from the line's background.
        QList<QPoint> ink;
    };

    QImage image;
    QList<Line> lines;

    // Every line of the corpus.
    static const QList<Entry> &entries();
    // The corpus's font files that are installed here, each once.
    static QList<Setup> fonts();
    // The packages of the corpus's fonts that are not installed here. A test
    // that reads or covers text in every font asks for none: with some left
    // out it would pass on one machine and fail on another.
    static QStringList missingFontPackages();
    // Every installed font at 9 to 16 px, light and dark.
    static QList<Setup> setups();
    // A block of source code (indented, empty lines between its parts) with
    // keys, links and addresses in some of its lines.
    static const QList<Entry> &codeEntries();
    // The setups of the monospace fonts, which code is shown in.
    static QList<Setup> codeSetups();
    // DejaVu Sans (always installed with the test suite) at a size.
    static Setup dejaVu(int pixelSize, Theme theme);
    // The font of a file at a size; no family when the file is not
    // installed.
    static Setup font(const QString &fontFile, int pixelSize, Theme theme);

    // The entries drawn one under another in a window of the setup's look,
    // some on a highlighted row, some in the secondary grey, a toolbar with
    // icons above them. Entries the font has no glyphs for are left out.
    static UiTextCorpus render(const Setup &setup, const QList<Entry> &entries);

    // A contacts sheet of an office program: links, e-mail addresses and
    // phone numbers in cells beside plain ones.
    static const QList<Entry> &sheetEntries();
    // The entries one a row in the first column of a spreadsheet, as an
    // office program draws it: column letters and row numbers on grey
    // headers, a grid of light lines (in the dark theme, cells with a dark
    // fill, none: an office program draws no grid over filled cells), rows
    // a little taller than the text,
    // and the spelling checker's red wave under every word it does not know
    // (links, e-mail addresses, names).
    static UiTextCorpus sheet(const Setup &setup, const QList<Entry> &entries);
    // A contacts table: a name, an e-mail address, a phone number, a link
    // and a plain note on each row, under a row of the columns' names.
    static const QList<QList<Entry>> &contactRows();
    // The widths of its columns in pixels, for a font of `pixelSize`: some
    // links are too long for theirs.
    static QList<int> contactColumns(int pixelSize);
    // The rows in columns `columns` pixels wide, drawn as sheet() draws
    // them, a cell each entry, one line of the corpus each cell. A text too
    // long for its cell is cut at the cell's edge where the next cell holds
    // something, with the small red arrow an office program draws there.
    static UiTextCorpus sheet(const Setup &setup, const QList<QList<Entry>> &rows, const QList<int> &columns);

    // Notes in a plain text file: lines of digits and capitals alone (a
    // phone number, an invoice number, a key) beside lines of small letters,
    // dotted i and j, full stops and commas.
    static const QList<Entry> &noteEntries();
    // The entries as a text editor shows a file: one under another, `pitch`
    // pixels apart (the editor's own line spacing, tight for its font), from
    // a narrow margin on the left.
    static UiTextCorpus editor(const Setup &setup, const QList<Entry> &entries, int pitch);

    // A face of the Liberation fonts ("Sans", "Serif", "Mono"), from either
    // package that installs it; no family when neither is installed.
    static Setup liberation(const QString &face, int pixelSize, Theme theme);

    // The share (0 to 1) of a line's ink inside the union of rectangles.
    static double coveredShare(const Line &line, const QList<QRectF> &covers);
};

} // namespace framelark::test
