#pragma once

#include "editor/interaction/EditorAction.h"
#include "editor/model/EditorState.h"
#include "editor/model/EffectAnnotation.h"
#include "ocr/RedactionRegion.h"
#include "ocr/TextObservation.h"
#include "platform/TextRecognizer.h"

#include <QImage>
#include <QList>

#include <qcorotask.h>

namespace framelark {

class PiiDetectionServiceProtocol;

// The steps of automatic redaction that need no editor: reading the text of
// the screenshot as shown, and turning the lines found to hold personal data
// into pixelated regions. The reading has settings of its own, whatever the
// user chose for capturing text: small print and dark themes matter more
// here than speed.
class AutoRedaction
{
public:
    // What a redaction runs on.
    struct Services {
        TextRecognizer *recognizer = nullptr;
        const PiiDetectionServiceProtocol *detection = nullptr;
    };

    // The pixel size of the pixelation laid over a line.
    static constexpr double pixelSize = 20;
    // How far a line's region reaches beyond the box the recogniser gives:
    // the box hugs the ink, and the smoothed edges of glyphs lie outside it.
    static constexpr double padding = 2;
    // How much farther the top and the bottom reach, at most, into the
    // blank page above and below the line, in units of reachUnit(): a
    // random share of it, drawn anew for each side. The most does not
    // follow the line: a line's own height would tell the guesser which
    // lines could have given the region.
    static constexpr double reachAcross = 0.5;
    // The length the reaches are measured in: a pixelation cell, in the
    // picture's pixels (twice as many on a picture of twice the density).
    static double reachUnit(const QImage &picture);
    // How far a line's rows reach above and below its baseline where no
    // other ink is nearer, in units of reachUnit(), for text small enough
    // that its letters stay within them (up to about 40 pixels at the
    // picture's density): the rows then follow neither the letters nor the
    // size of the font.
    static constexpr double rowsAbove = 2;
    static constexpr double rowsBelow = 1;
    // How far short of other text a reaching side stops.
    static constexpr int gapToOtherText = 2;

    // What a region covers before chance adds to it: the rows from the line
    // above to the line below, or rowsAbove and rowsBelow around the
    // baseline, whatever the letters (see LineCover::rows),
    // and how far along the line its sides run on to the next thing on the
    // page: all the way, to other text, a border, the edge of a cell, a
    // field or the picture, so that where the region ends tells nothing of
    // where the text does. For a line whose letters cannot be told, the
    // rows of a line as tall as its box, with its bottom for the baseline,
    // and never less than its ink, running on likewise.
    struct Cover {
        QRect rows;
        int fill = 0;
    };
    static Cover fixedCover(const RedactionRegion &region, const QImage &picture);

    // Accurate, in the detection's reading languages, with the languages'
    // word lists.
    static TextRecognitionRequest recognitionRequest();

    // A redaction is about to run (the user asked for one and the editor is
    // opening): the recogniser makes its engines meanwhile.
    static void prepare(Services services);

    // The part of the screenshot the user sees (the auto-balance crop while
    // there is one), in the pixels annotations are measured in.
    static QImage shownPicture(const EditorState &state);

    // The picture's lines, in the recogniser's order, boxes normalised with
    // the origin at the bottom left. Every line counts, however unsure the
    // reader is of it: small print of paths, links and keys is often read
    // right with next to no confidence, and a guess that holds nothing
    // personal is not covered anyway. Throws what the recogniser throws.
    static QCoro::Task<QList<TextObservation>> recognizeText(TextRecognizer &recognizer, QImage picture);

    // The line a region stands for: its rectangle grown by the padding,
    // kept within a picture of `pictureSize`. Its effect covers at least
    // this.
    static Rect lineBox(const RedactionRegion &region, Size pictureSize);

    // How wide a blank between two words of a line sets them apart, in x
    // heights: over one and a half times the font's size, wider than any
    // space between the words of a sentence.
    static constexpr double wideBlank = 3;
    // The blank, in x heights, that ends a word: wider than the blanks
    // between its letters and beside its dots in any font, a monospace one
    // too (up to 0.9 beside a monospace dot), narrower than a space in
    // monospace (1.3 and more). An address, a link, a key or a path is one
    // word, and its cover takes all of it, though the reader's box took in
    // only some (letters it could not read under a spelling checker's wave
    // are left out of its box). In other fonts a space between two words is
    // narrower than this, and the cover runs on over a word a space away:
    // a line read whole is covered whole anyway, and a part of a line (see
    // partsApart) stands a cell's blank or a rule from the next.
    static constexpr double wordBlank = 1.1;
    // How far beyond a line's box, above and below, a rule runs that crosses
    // it between two of its cells.
    static constexpr int ruleReach = 2;

    // The parts of `region`'s line (found among `observations`, the reading
    // of `picture`) that stand apart, as the cells of a table's row the
    // reader read as one line do: where a rule crosses the line between two
    // words, or the mark of a cell's cut text stands between them, or the
    // blank between them is wider than wideBlank, or a column of a table
    // drawn without a grid starts after it (a blank as wide as a cell's
    // before a word that starts where words start on lines around it), the
    // words on either side are parts of their own. Each part that holds personal data
    // by itself (as `detection` finds it) becomes a region, and the others
    // are left alone; a line none of whose parts holds personal data by
    // itself, or a region over several lines, stays whole.
    static QList<RedactionRegion> partsApart(const RedactionRegion &region, const QList<TextObservation> &observations,
        const QImage &picture, const PiiDetectionServiceProtocol &detection);

    // A pixelation over the region's fixed cover (see fixedCover), its left
    // and right sides running on to the next thing on the page, its top and
    // bottom reaching a random way farther into the blank page of `picture`
    // around it (see reachAcross), never onto other text, and over a rule
    // right under it (a cell's border, which a spelling checker's wave may
    // run onto); with a seed of its own.
    static EffectAnnotation effect(const RedactionRegion &region, const QImage &picture);

    // One redaction of `picture` (see shownPicture): its text read, the
    // lines with personal data found, one effect made per line. Gives the
    // action that ends the redaction: completed with the effects (none when
    // nothing was found), or failed with the recogniser's or the detection's
    // message (then nothing is redacted, rather than less). Never throws. The log tells counts, kinds and boxes, never the text.
    static QCoro::Task<EditorAction> run(Services services, QImage picture);
};

} // namespace framelark
