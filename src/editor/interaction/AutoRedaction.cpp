#include "editor/interaction/AutoRedaction.h"

#include "editor/interaction/InteractionLogging.h"
#include "editor/rendering/CanvasLayout.h"
#include "imaging/LineCover.h"
#include "ocr/PiiDetectionService.h"
#include "platform/PlatformError.h"
#include "platform/TesseractTextRecognizer.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

QString describe(const std::exception &error)
{
    if (const auto *platform = dynamic_cast<const PlatformError *>(&error))
        return platform->description();
    return QString::fromUtf8(error.what());
}

// Whether `box` holds one colour alone: a stretch of blank page, with no
// line in it to size a cover by.
bool blank(const QImage &picture, QRect box)
{
    box &= picture.rect();
    if (box.isEmpty())
        return true;
    const QRgb first = picture.pixel(box.topLeft());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (picture.pixel(x, y) != first)
                return false;
    return true;
}

// A table drawn without a grid (a sheet's cells with a dark fill) sets its
// cells apart by their blanks alone, and a short cell's text leaves a blank
// narrower than wideBlank before the next. A blank this wide, in x heights
// (wider than the space between two words, in a sentence or in monospace),
// at least twice as wide as a space between two words of the same line,
// before a word that starts where words start on cellLines other lines
// around it, parts the line there: the start of a column. A text that
// nearly fills its cell leaves less: an x height and half again as wide as
// the line's spaces parts it too before such a word (within a line of
// prose no word starts where other lines start). Spaces between words all
// alike (monospace) part nothing.
constexpr double cellBlank = 1.5;
constexpr int cellLines = 2;
// How far above and below a line, in its heights, the lines lie whose
// words' starts tell where its columns start.
constexpr int cellReach = 6;

// Whether personal data of `type` is one word, with no blank in it.
bool oneWord(PiiType type)
{
    return type == PiiType::email || type == PiiType::url || type == PiiType::apiKey || type == PiiType::filePath;
}

// An address, a link, a key or a path has no blank in it: the columns of
// the whole word the reader's box (`reported`) lies in, standing on
// `letters`. An underscore or a spelling checker's wave joins its letters
// a little under the baseline: half an x height and a row more, for the
// x height a few letters tell may come out a row or two short.
QRect alongItsWord(const QImage &picture, QRect reported, LineCover::Letters letters)
{
    const int blank = std::max(2, int(std::lround(AutoRedaction::wordBlank * letters.xHeight)));
    return LineCover::alongItsWord(picture, reported, letters, blank, letters.baseline + letters.xHeight / 2 + 1);
}

// The end of a redaction that could not read or search the text: nothing
// is redacted, and the user is told why.
EditorAction failure(const std::exception &error)
{
    const QString message = describe(error);
    qCCritical(lcAutoRedact, "Auto-redact failed: %s", qUtf8Printable(message));
    return EditorActions::AutoRedactFailed {message};
}

} // namespace

TextRecognitionRequest AutoRedaction::recognitionRequest()
{
    return {TextRecognitionRequest::Effort::accurate, PiiDetectionService::readingLanguages(), true};
}

void AutoRedaction::prepare(Services services)
{
    services.recognizer->prepare(recognitionRequest());
}

QImage AutoRedaction::shownPicture(const EditorState &state)
{
    const QImage &image = state.image.image;
    const QRect shown = CanvasLayout::of(state).cropRect;
    return shown == image.rect() ? image : image.copy(shown);
}

QCoro::Task<QList<TextObservation>> AutoRedaction::recognizeText(TextRecognizer &recognizer, QImage picture)
{
    const QSize size = picture.size();
    QCoro::Task<TextReading> reading = recognizer.recognize(std::move(picture), recognitionRequest());
    const std::vector<RecognizedLine> lines = (co_await std::move(reading)).lines;
    QList<TextObservation> observations;
    for (const RecognizedLine &line : lines) {
        TextObservation observation {
            QUuid::createUuid(), line.text, line.confidence, TextObservation::normalisedBox(line.box, size), {}};
        for (const RecognizedWord &word : line.words)
            observation.words.append(
                {word.text, double(word.left) / size.width(), double(word.right + 1) / size.width()});
        observations.append(observation);
    }
    co_return observations;
}

Rect AutoRedaction::lineBox(const RedactionRegion &region, Size pictureSize)
{
    const Rect grown = region.rect.normalized().grown(padding);
    const double left = std::max(grown.minX(), 0.0);
    const double top = std::max(grown.minY(), 0.0);
    const double right = std::min(grown.maxX(), pictureSize.width);
    const double bottom = std::min(grown.maxY(), pictureSize.height);
    return {left, top, std::max(right - left, 0.0), std::max(bottom - top, 0.0)};
}

double AutoRedaction::reachUnit(const QImage &picture)
{
    return pixelSize * std::max(picture.devicePixelRatio(), 1.0);
}

AutoRedaction::Cover AutoRedaction::fixedCover(const RedactionRegion &region, const QImage &picture)
{
    const Rect line = lineBox(region, {double(picture.width()), double(picture.height())});
    // Whole pixels, so that the cover is measured from the pixels the line
    // box covers.
    const QRect reported(QPoint(int(std::floor(line.minX())), int(std::floor(line.minY()))),
        QPoint(int(std::ceil(line.maxX())) - 1, int(std::ceil(line.maxY())) - 1));
    if (reported.isEmpty())
        return {reported, 0};
    const int margin = int(std::ceil(padding));
    const double unit = reachUnit(picture);
    const LineCover::Reach least {0, int(std::lround(rowsAbove * unit)), 0, int(std::lround(rowsBelow * unit))};
    const std::optional<LineCover::Letters> letters = LineCover::lettersOf(picture, reported);
    if (!letters && blank(picture, reported))
        return {reported, std::max(picture.width(), picture.height())};
    if (!letters) {
        // Letters run together or broken apart beyond telling where they
        // stand: the rows a line of their size takes, as if the box's
        // bottom were the baseline and its small letters half as tall as
        // the box, and never short of the ink (a reader's box leaves out
        // the faint ends of some glyphs). A cover that hugged the ink
        // would tell what letters the line has.
        const int inkHeight = std::max(reported.height() - 2 * margin, 1);
        const LineCover::Letters guess {reported.bottom() - margin, std::max(int(std::lround(inkHeight / 2.0)), 1)};
        // An address's cover takes the whole of it here too: the reader's
        // box over the part it could read of it under a wave holds letters
        // too few to tell.
        const QRect columns = oneWord(region.piiType) ? alongItsWord(picture, reported, guess) : reported;
        return {LineCover::rows(picture, columns, guess, margin, gapToOtherText, least)
                | LineCover::withItsInk(picture, reported, reported.height() / 2, margin),
            std::max(picture.width(), picture.height())};
    }
    // The cover of an address, a link, a key or a path takes the whole word
    // the reader's box lies in.
    const QRect columns = oneWord(region.piiType) ? alongItsWord(picture, reported, *letters) : reported;
    QRect rows = LineCover::rows(picture, columns, *letters, margin, gapToOtherText, least);
    // The padded box of a line at a tight line spacing takes in a row or two
    // of its neighbours', which the rows leave out; a box that reaches well
    // beyond them holds more than one line, and all of it is covered.
    const QRect given = region.rect.normalized().toQRectF().toAlignedRect() & picture.rect();
    const int slack = letters->xHeight / 2;
    if (given.top() < rows.top() - slack || given.bottom() > rows.bottom() + slack)
        rows |= reported;
    return {rows, std::max(picture.width(), picture.height())};
}

EffectAnnotation AutoRedaction::effect(const RedactionRegion &region, const QImage &picture)
{
    const Rect line = lineBox(region, {double(picture.width()), double(picture.height())});
    const Cover fixed = fixedCover(region, picture);
    const double unit = reachUnit(picture);
    QRandomGenerator *random = QRandomGenerator::system();
    const auto share = [&](double most) { return int(std::floor(random->generateDouble() * most)); };
    const LineCover::Reach reach {0, share(reachAcross * unit), 0, share(reachAcross * unit)};
    QRect covered =
        fixed.rows.isEmpty() ? fixed.rows : LineCover::grown(picture, fixed.rows, reach, fixed.fill, gapToOtherText);
    // A rule right under the cover, the border under a sheet's cell, is
    // covered too: a spelling checker's wave under the words runs down onto
    // it, and what showed of the wave there would tell how far they ran.
    if (!covered.isEmpty())
        if (const std::optional<int> rule = LineCover::ruleUnder(picture, covered, 2))
            covered.setBottom(*rule);
    EffectAnnotation effect;
    effect.rect = covered.isEmpty() ? line : Rect::fromQRectF(QRectF(covered));
    effect.effectType = EffectType::obfuscate;
    effect.style.mode = ObfuscateMode::pixelate;
    effect.style.intensity = pixelSize;
    effect.style.seed = EffectAnnotation::freshSeed();
    return effect;
}

QList<RedactionRegion> AutoRedaction::partsApart(const RedactionRegion &region,
    const QList<TextObservation> &observations, const QImage &picture, const PiiDetectionServiceProtocol &detection)
{
    const Size size {double(picture.width()), double(picture.height())};
    const QRect line = region.rect.normalized().toQRectF().toAlignedRect() & picture.rect();
    if (line.isEmpty())
        return {region};
    struct Part {
        QString text;
        int left = 0;
        int right = 0;
    };
    // The words of the pieces the region was made of, in the picture's
    // pixels.
    std::vector<Part> words;
    std::vector<QRect> pieces;
    for (const TextObservation &o : observations) {
        const Rect n = flipY(o.boundingBox, 1.0);
        const QRect box = QRectF(n.x * size.width, n.y * size.height, n.width * size.width, n.height * size.height)
                              .toAlignedRect();
        if (!line.adjusted(-1, -1, 1, 1).contains(box))
            continue;
        pieces.push_back(box);
        if (o.words.isEmpty())
            words.push_back({o.text, box.left(), box.right()});
        for (const TextObservation::Word &w : o.words)
            words.push_back({w.text, int(std::lround(w.left * size.width)), int(std::lround(w.right * size.width)) - 1});
    }
    // The reader at times reports a word of a letter or two over blank page
    // between two cells: it holds nothing, and would part the blank between
    // the cells into two a word's space wide.
    words.erase(std::remove_if(words.begin(), words.end(),
                    [&](const Part &w) {
                        return blank(picture, QRect(QPoint(w.left, line.top()), QPoint(w.right, line.bottom())));
                    }),
        words.end());
    // A region over several lines read at once is covered whole.
    for (const QRect &a : pieces)
        for (const QRect &b : pieces)
            if (a.bottom() < b.top() || b.bottom() < a.top()) {
                qCDebug(lcAutoRedact, "  A region over %zu pieces on several lines: one part", pieces.size());
                return {region};
            }
    const std::optional<LineCover::Letters> letters = LineCover::lettersOf(picture, line);
    if (words.size() < 2 || !letters) {
        qCDebug(lcAutoRedact, "  A line of %zu words, %s: one part", words.size(), letters ? "letters found" : "no letters");
        return {region};
    }
    const int wide = int(std::lround(wideBlank * letters->xHeight));
    // The mark of a cell's cut text parts the line as a border does: in
    // cells with a dark fill there is no grid, and the next cell's text
    // starts a blank narrower than a word's space beyond it.
    std::vector<int> rules = LineCover::crossings(picture, line, ruleReach);
    // The mark stands as high as the small letters and a row or two
    // beyond them: a line of small letters' box may leave its ends out.
    for (const int x : LineCover::cutMarks(picture, line.adjusted(0, -ruleReach, 0, ruleReach)))
        rules.push_back(x);
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    // A text cut at its cell's edge runs up to the rule, and the reader may
    // take the rule into its last word, or into the next cell's first, or
    // take both and the rule for one word. A word over a rule is parted
    // there: its letters shared out by their share of its width, the one or
    // two nearest the rule given to both sides, for the reader's box does
    // not say exactly where it cut; a word that is the rule alone (read as
    // a bar or an I) is no word.
    for (std::size_t r = 0; r < rules.size(); ++r) {
        // One rule: its columns side by side.
        const int x = rules[r];
        int end = x;
        while (r + 1 < rules.size() && rules[r + 1] == end + 1)
            end = rules[++r];
        for (std::size_t i = 0; i < words.size(); ++i) {
            Part &word = words[i];
            if (word.right < x || word.left > end)
                continue;
            const bool before = word.left < x;
            const bool after = word.right > end;
            if (before && after && word.text.size() >= 2) {
                const qsizetype letterCount = word.text.size();
                const double share = double(x - word.left) / double(word.right - word.left + 1);
                const qsizetype cut
                    = std::clamp<qsizetype>(qsizetype(std::lround(share * double(letterCount))), 1, letterCount - 1);
                const Part rest {word.text.mid(cut - 1), end + 1, word.right};
                word.text = word.text.left(std::min(cut + 1, letterCount));
                word.right = x - 1;
                words.insert(words.begin() + std::ptrdiff_t(i) + 1, rest);
                ++i;
            } else if (before) {
                word.right = x - 1;
            } else if (after) {
                word.left = end + 1;
            } else {
                words.erase(words.begin() + std::ptrdiff_t(i));
                --i;
            }
        }
    }
    if (words.size() < 2)
        return {region};
    std::stable_sort(words.begin(), words.end(), [](const Part &a, const Part &b) { return a.left < b.left; });
    // Where words start on the lines above and below: a line's first word,
    // and any after a blank as wide as a cell's.
    const int cellWide = std::max(2, int(std::lround(cellBlank * letters->xHeight)));
    struct Start {
        int left = 0;
        std::size_t line = 0;
    };
    std::vector<Start> starts;
    for (std::size_t o = 0; o < std::size_t(observations.size()); ++o) {
        const Rect n = flipY(observations[qsizetype(o)].boundingBox, 1.0);
        const QRect box = QRectF(n.x * size.width, n.y * size.height, n.width * size.width, n.height * size.height)
                              .toAlignedRect();
        const int apart = std::max(line.top() - box.bottom(), box.top() - line.bottom());
        if (apart <= 0 || apart > cellReach * line.height())
            continue;
        int previous = -1;
        for (const TextObservation::Word &w : observations[qsizetype(o)].words) {
            const int left = int(std::lround(w.left * size.width));
            if (previous < 0 || left - previous - 1 >= cellWide)
                starts.push_back({left, o});
            previous = int(std::lround(w.right * size.width)) - 1;
        }
        if (observations[qsizetype(o)].words.isEmpty())
            starts.push_back({box.left(), o});
    }
    // The narrowest space between two words of this line: cells' blanks
    // are wider by far than their words' spaces.
    std::optional<int> space;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const int blank = words[i].left - words[i - 1].right - 1;
        if (blank >= std::max(1, letters->xHeight / 4) && blank < cellWide && (!space || blank < *space))
            space = blank;
    }
    const int near = std::max(2, letters->xHeight / 3);
    const auto startsACell = [&](int blank, int left) {
        const bool wideBlank = blank >= cellWide && space && blank >= 2 * *space;
        const bool narrowBlank = space && blank >= letters->xHeight && 2 * blank >= 3 * *space;
        if (!wideBlank && !narrowBlank)
            return false;
        std::vector<std::size_t> lines;
        for (const Start &start : starts)
            if (std::abs(start.left - left) <= near && std::find(lines.begin(), lines.end(), start.line) == lines.end())
                lines.push_back(start.line);
        qCDebug(lcAutoRedact, "  A blank of %d pixels before a word at %d: a cell's start on %zu other lines", blank,
            left, lines.size());
        return int(lines.size()) >= cellLines;
    };
    std::vector<Part> parts {words.front()};
    for (std::size_t i = 1; i < words.size(); ++i) {
        const Part &before = parts.back();
        const Part &word = words[i];
        const bool ruled = std::any_of(
            rules.begin(), rules.end(), [&](int x) { return x > before.right && x < word.left; });
        const int blank = word.left - before.right - 1;
        if (ruled || blank > wide || startsACell(blank, word.left)) {
            parts.push_back(word);
        } else {
            parts.back().text += u' ' + word.text;
            parts.back().right = std::max(before.right, word.right);
        }
    }
    qCDebug(lcAutoRedact, "  Parts of a line: %zu words, %zu columns of rules, %zu parts", words.size(), rules.size(),
        parts.size());
    if (parts.size() < 2)
        return {region};
    QList<RedactionRegion> found;
    for (const Part &part : parts) {
        const QRect box(QPoint(part.left, line.top()), QPoint(std::max(part.left, part.right), line.bottom()));
        const QList<RedactionRegion> alone = detection.detectPII(
            {{QUuid::createUuid(), part.text, 1, TextObservation::normalisedBox(box, picture.size()), {}}}, size);
        found.append(alone);
    }
    return found.isEmpty() ? QList<RedactionRegion> {region} : found;
}

QCoro::Task<EditorAction> AutoRedaction::run(Services services, QImage picture)
{
    const Size size {double(picture.width()), double(picture.height())};
    QList<TextObservation> observations;
    try {
        QCoro::Task<QList<TextObservation>> reading = recognizeText(*services.recognizer, picture);
        observations = co_await std::move(reading);
    } catch (const std::exception &error) {
        co_return failure(error);
    }

    qCDebug(lcAutoRedact, "OCR for PII: %lld observations", static_cast<long long>(observations.size()));
    // What was read stays out of the log: its length says enough to follow
    // a redaction.
    for (const TextObservation &o : observations)
        qCDebug(lcAutoRedact, "  OCR: %lld characters conf=%f bbox=(%.3f,%.3f,%.3f,%.3f)",
            static_cast<long long>(o.text.size()), double(o.confidence), o.boundingBox.x, o.boundingBox.y,
            o.boundingBox.width, o.boundingBox.height);

    QList<RedactionRegion> regions;
    try {
        for (const RedactionRegion &line : services.detection->detectPII(observations, size))
            regions.append(partsApart(line, observations, picture, *services.detection));
    } catch (const std::exception &error) {
        co_return failure(error);
    }
    QList<EffectAnnotation> effects;
    QList<Rect> lines;
    for (const RedactionRegion &region : regions) {
        effects.append(effect(region, picture));
        lines.append(lineBox(region, size));
    }
    qCDebug(lcAutoRedact, "Auto-redact: %lld effects created from %lld PII regions",
        static_cast<long long>(effects.size()), static_cast<long long>(regions.size()));
    for (qsizetype i = 0; i < effects.size(); ++i) {
        const Rect &r = effects[i].rect;
        qCDebug(lcAutoRedact, "  Effect[%lld] type=%s pixelRect=(%.*f,%.*f,%.*f,%.*f) text=%lld characters",
            static_cast<long long>(i), qUtf8Printable(rawValue(regions[i].piiType)), 0, r.x, 0, r.y, 0, r.width, 0,
            r.height, static_cast<long long>(regions[i].matchedText.size()));
    }
    co_return EditorActions::AutoRedactCompleted {effects, lines};
}

} // namespace framelark
