#include "ocr/TextLayout.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>

namespace framelark {

namespace {

using Pieces = std::vector<const RecognizedLine *>;

// A gap wider than this many average characters between two words is a
// deliberate one (alignment, a tab) and keeps its width; narrower ones are
// one blank, whatever the font makes of a blank.
constexpr double wideGap = 1.6;

// The middle one of the values (the upper of the two middle ones of an
// even count).
template<typename T> T middleOf(std::vector<T> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

int verticalOverlap(const QRect &a, const QRect &b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

// The pieces in bands that no horizontal line crosses without meeting a
// piece: each band is bounded by a clear strip above and below it.
std::vector<Pieces> bands(Pieces pieces)
{
    std::sort(pieces.begin(), pieces.end(),
        [](const RecognizedLine *a, const RecognizedLine *b) { return a->box.top() < b->box.top(); });
    std::vector<Pieces> result;
    int bottom = 0;
    for (const RecognizedLine *piece : pieces) {
        if (result.empty() || piece->box.top() > bottom) {
            result.emplace_back();
            bottom = piece->box.bottom();
        }
        result.back().push_back(piece);
        bottom = std::max(bottom, piece->box.bottom());
    }
    return result;
}

// The row a piece's letters stand on: where the recogniser does not tell,
// its box's bottom.
int baselineOf(const RecognizedLine &piece)
{
    return piece.baseline.value_or(piece.box.bottom());
}

// On the same baseline: a table's cells, or the pieces of one line. Their
// boxes say little: a cell of "pts/0" reaches below the baseline, one of
// "-bash" does not, a cell of "<" or "==" is a third of the height of the
// text beside it, and a prompt of "..." two pixels high.
//
// Nor is a baseline always right: the recogniser puts the one of "(1)" or
// "(6)(7)" at the bottom of the brackets, a few pixels under the text
// beside it. Boxes whose tops and bottoms both meet are on one row
// whatever baselines they were given.
bool aligned(const RecognizedLine &a, const RecognizedLine &b)
{
    const int smaller = std::min(a.box.height(), b.box.height());
    const int larger = std::max(a.box.height(), b.box.height());
    const int near = std::max(2, std::min(larger / 5, smaller));
    if (std::abs(baselineOf(a) - baselineOf(b)) <= near)
        return true;
    return std::abs(a.box.top() - b.box.top()) <= near && std::abs(a.box.bottom() - b.box.bottom()) <= near;
}

// Reads as text: a word or a number of two characters or more, not a mark
// (a scroll bar's arrow read as "~", a fold's "«").
bool readsAsText(const RecognizedLine &piece)
{
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]{2}"));
    return piece.text.contains(word);
}

// Where a piece has a gap between two words at least as wide as it is tall
// (far wider than a blank), what lies left and right of it may belong to
// different columns: the line finder joins a sidebar's last mark to the
// heading beside it across the gutter. The piece's stretches of ink
// between such gaps.
std::vector<std::pair<int, int>> stretchesOf(const RecognizedLine &piece)
{
    std::vector<std::pair<int, int>> stretches;
    for (const RecognizedWord &word : piece.words) {
        if (!stretches.empty() && word.left - stretches.back().second - 1 < piece.box.height())
            stretches.back().second = std::max(stretches.back().second, word.right);
        else
            stretches.emplace_back(word.left, word.right);
    }
    if (stretches.empty())
        stretches.emplace_back(piece.box.left(), piece.box.right());
    return stretches;
}

// The piece's words from `first` up to `end` as a piece of their own.
RecognizedLine partOf(const RecognizedLine &piece, qsizetype first, qsizetype end)
{
    RecognizedLine made = piece;
    made.words = piece.words.mid(first, end - first);
    QStringList words;
    for (const RecognizedWord &word : made.words)
        words << word.text;
    made.text = words.join(u' ');
    made.box.setLeft(made.words.front().left);
    made.box.setRight(made.words.back().right);
    made.baseline = baselineOf(piece);
    return made;
}

// The piece's words left of the strip from `from` to `to` and right of it,
// as pieces of their own, when a wide gap between its words holds the
// strip.
std::optional<std::pair<RecognizedLine, RecognizedLine>> cut(const RecognizedLine &piece, int from, int to)
{
    for (qsizetype i = 1; i < piece.words.size(); ++i) {
        const RecognizedWord &before = piece.words[i - 1];
        const RecognizedWord &after = piece.words[i];
        if (before.right >= from || after.left <= to || after.left - before.right - 1 < piece.box.height())
            continue;
        return std::pair(partOf(piece, 0, i), partOf(piece, i, piece.words.size()));
    }
    return std::nullopt;
}

// A sign or two with no letter or digit: a button's mark ("«", "›"), a
// bullet.
bool isMark(const QString &word)
{
    static const QRegularExpression letterOrDigit(QStringLiteral("[\\p{L}\\p{N}]"));
    return word.size() <= 2 && !word.contains(letterOrDigit);
}

// How many marks the piece's words begin with, before a word right of `to`;
// none when its words that read as text begin at or left of `to`.
qsizetype leadingMarks(const RecognizedLine &piece, int to)
{
    qsizetype marks = 0;
    while (marks < piece.words.size() && isMark(piece.words[marks].text))
        ++marks;
    if (marks == 0 || marks == piece.words.size() || piece.words[marks].left <= to)
        return 0;
    return marks;
}

// How many of `these` have a piece of `others` with which they `meet`.
template<typename Meet> int meeting(const Pieces &these, const Pieces &others, Meet meet)
{
    return int(std::count_if(these.begin(), these.end(), [&](const RecognizedLine *p) {
        return std::any_of(others.begin(), others.end(), [&](const RecognizedLine *o) { return meet(*p, *o); });
    }));
}

// Wrapped prose: lines of many words that mostly run the column's width
// (what a page's paragraphs are, and a table's cells are not: few words,
// ragged), and words of letters: a process table's rows are as long and as
// full, but of figures ("9.8M", "0.0", "0:00.04").
bool prose(const Pieces &pieces)
{
    if (pieces.size() < 3)
        return false;
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    std::vector<int> words;
    std::vector<int> widths;
    int widest = 0;
    int allWords = 0;
    int wordsOfLetters = 0;
    for (const RecognizedLine *piece : pieces) {
        const QStringList split = piece->text.split(u' ', Qt::SkipEmptyParts);
        words.push_back(piece->words.isEmpty() ? int(split.size()) : int(piece->words.size()));
        widths.push_back(piece->box.width());
        widest = std::max(widest, piece->box.width());
        allWords += int(split.size());
        wordsOfLetters += int(
            std::count_if(split.begin(), split.end(), [](const QString &word) { return word.contains(letter); }));
    }
    return middleOf(words) >= 5 && middleOf(widths) * 4 >= widest * 3 && wordsOfLetters * 4 >= allWords * 3;
}

// Pieces joined into rows of one baseline, top to bottom.
std::vector<Pieces> rowsOf(Pieces pieces)
{
    std::sort(pieces.begin(), pieces.end(), [](const RecognizedLine *a, const RecognizedLine *b) {
        return std::pair(a->box.top(), a->box.left()) < std::pair(b->box.top(), b->box.left());
    });
    std::vector<Pieces> rows;
    std::vector<QRect> boxes;
    for (const RecognizedLine *piece : pieces) {
        const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const QRect &box) {
            return verticalOverlap(box, piece->box) * 2 >= std::min(box.height(), piece->box.height());
        });
        if (it == boxes.end()) {
            rows.push_back({piece});
            boxes.push_back(piece->box);
        } else {
            rows[std::size_t(it - boxes.begin())].push_back(piece);
            *it = it->united(piece->box);
        }
    }
    return rows;
}

struct Word {
    QString text;
    int left = 0;
    int right = 0;
};

// Monospaced text's character cells: the step from one to the next, and
// where a cell begins.
struct Grid {
    double advance = 0;
    double origin = 0;
};

std::vector<Word> wordsOf(const Pieces &row);
double characterWidth(const std::vector<Word> &words);
std::optional<Grid> monospaceGrid(const std::vector<Word> &words, double estimate);

// Two columns and what spans both (a heading above them, a footer below).
struct Split {
    Pieces left;
    Pieces right;
    Pieces across;
};

// Whether a rule down the strip from `from` to `to` stands beside every
// piece of both columns (a terminal's border between two panes), neither
// of them lines of figures alone (numbers before code, a sheet's row
// numbers).
bool ruledApart(const Split &split, int from, int to, const std::vector<QRect> &dividers)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{2}"));
    const auto wordy = [](const Pieces &side) {
        return std::any_of(
            side.begin(), side.end(), [](const RecognizedLine *piece) { return piece->text.contains(word); });
    };
    if (!wordy(split.left) || !wordy(split.right))
        return false;
    return std::any_of(dividers.begin(), dividers.end(), [&](const QRect &divider) {
        const auto beside = [&](const Pieces &side) {
            return std::all_of(side.begin(), side.end(), [&](const RecognizedLine *piece) {
                const int middle = piece->box.center().y();
                return middle >= divider.top() && middle <= divider.bottom();
            });
        };
        return divider.left() >= from && divider.right() <= to && beside(split.left) && beside(split.right);
    });
}

// The set parted into two columns at a strip down the set that (nearly)
// nothing crosses, or none: when no such strip parts pieces that stand
// beside each other (a line indented under another is no column), or when
// the pieces on both sides share baselines row after row (a table's cells,
// a form's labels and fields), which are read across; but a rule down the
// strip beside all of both sides' pieces (`dividers`) parts them whatever
// rows they share: a terminal split into panes, each running a program of
// its own on the same rows of cells.
//
// What crosses the strip spans the columns, and so does what stands beside
// it on its row: a top bar's links on both sides of the page's title. A
// piece whose words stand far apart on both sides of the strip is cut there
// (the halves are kept in `made`), and counts as crossing it: a heading
// joined to a sidebar's last mark goes with the page, but the rows of a
// table whose cells the line finder joined are no columns.
std::optional<Split> columns(
    const Pieces &pieces, const std::vector<QRect> &dividers, std::deque<RecognizedLine> &made)
{
    if (pieces.size() < 2)
        return std::nullopt;
    int left = pieces.front()->box.left();
    int right = pieces.front()->box.right();
    for (const RecognizedLine *piece : pieces) {
        left = std::min(left, piece->box.left());
        right = std::max(right, piece->box.right());
    }
    // How many stretches of ink cross each column of pixels.
    std::vector<int> crossing(std::size_t(right - left + 2), 0);
    for (const RecognizedLine *piece : pieces) {
        for (const auto &[from, to] : stretchesOf(*piece)) {
            ++crossing[std::size_t(std::clamp(from, left, right) - left)];
            --crossing[std::size_t(std::clamp(to, left, right) - left + 1)];
        }
    }
    for (std::size_t x = 1; x < crossing.size(); ++x)
        crossing[x] += crossing[x - 1];
    // A heading or a footer may span the columns; more than that is text
    // that runs across.
    const int mostAcross = std::max(2, int(pieces.size()) / 8);

    std::optional<Split> best;
    int bestAcross = 0;
    int bestWidth = 0;
    for (int x = 0; x <= right - left;) {
        if (crossing[std::size_t(x)] > mostAcross) {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 <= right - left && crossing[std::size_t(end + 1)] == crossing[std::size_t(x)])
            ++end;
        const int gapLeft = left + x;
        const int gapRight = left + end;
        x = end + 1;
        Split split;
        int across = 0;
        Pieces marked;
        const auto spans = [&](const RecognizedLine *piece) {
            ++across;
            if (auto halves = cut(*piece, gapLeft, gapRight)) {
                made.push_back(std::move(halves->first));
                split.left.push_back(&made.back());
                made.push_back(std::move(halves->second));
                split.right.push_back(&made.back());
            } else {
                split.across.push_back(piece);
            }
        };
        for (const RecognizedLine *piece : pieces) {
            if (piece->box.right() < gapLeft) {
                split.left.push_back(piece);
                continue;
            }
            if (piece->box.left() > gapRight) {
                split.right.push_back(piece);
                continue;
            }
            if (piece->box.left() >= gapLeft && leadingMarks(*piece, gapRight) > 0) {
                marked.push_back(piece);
                continue;
            }
            spans(piece);
        }
        // A line of the right column whose marks alone stand out into the
        // strip, its words beginning where the column's others do: the
        // sidebar's fold button ("«") beside the page's line, which the
        // line finder joined to it. The mark belongs to neither column and
        // is left out; read on the page's row, it made that row span both
        // columns and parted the sidebar there.
        std::optional<int> rightEdge;
        for (const RecognizedLine *piece : split.right)
            rightEdge = std::min(rightEdge.value_or(INT_MAX), piece->box.left());
        for (const RecognizedLine *piece : marked) {
            const qsizetype marks = leadingMarks(*piece, gapRight);
            if (rightEdge && piece->words[marks].left <= *rightEdge + piece->box.height() / 2) {
                made.push_back(partOf(*piece, marks, piece->words.size()));
                split.right.push_back(&made.back());
            } else {
                spans(piece);
            }
        }
        if (across > mostAcross)
            continue;
        // What stands beside a spanning piece spans with it.
        for (bool grew = !split.across.empty(); grew;) {
            grew = false;
            for (Pieces *side : {&split.left, &split.right}) {
                const auto spans = [&](const RecognizedLine *piece) {
                    return std::any_of(split.across.begin(), split.across.end(),
                        [&](const RecognizedLine *spanning) { return verticalOverlap(piece->box, spanning->box) > 0; });
                };
                const auto moved = std::stable_partition(side->begin(), side->end(), std::not_fn(spans));
                if (moved != side->end()) {
                    split.across.insert(split.across.end(), moved, side->end());
                    side->erase(moved, side->end());
                    grew = true;
                }
            }
        }
        const Pieces &fewer = split.left.size() <= split.right.size() ? split.left : split.right;
        const Pieces &more = &fewer == &split.left ? split.right : split.left;
        // A column runs down past more than one line: most of its pieces
        // stand beside the other column, and lines of its text do so on
        // two rows at least. A top bar's links and a mark over them make
        // no column.
        const auto sideways
            = [](const RecognizedLine &a, const RecognizedLine &b) { return verticalOverlap(a.box, b.box) > 0; };
        if (meeting(fewer, more, sideways) * 2 < int(fewer.size()))
            continue;
        Pieces linesBeside;
        std::copy_if(fewer.begin(), fewer.end(), std::back_inserter(linesBeside),
            [&](const RecognizedLine *piece) { return readsAsText(*piece) && meeting({piece}, more, sideways) > 0; });
        if (rowsOf(linesBeside).size() < 2)
            continue;
        const bool ruled = ruledApart(split, gapLeft, gapRight, dividers);
        // Cells: most pieces on either side share a baseline with one on the
        // other, or nearly all on the side with fewer (a session's prompts,
        // with lines of output and prompts of their own under them, beside
        // its code; a table with empty cells). A column of prose beside lines
        // that happen to stand on its baselines (a page's contents in the
        // page's line height) is no row of cells.
        const int fewerAligned = meeting(fewer, more, aligned);
        const bool cells = fewerAligned * 5 >= int(fewer.size()) * 4
            || (fewerAligned * 5 >= int(fewer.size()) * 3 && meeting(more, fewer, aligned) * 5 >= int(more.size()) * 3);
        if (cells && !ruled && !prose(split.left) && !prose(split.right))
            continue;
        // A terminal's grid: a listing in columns of whole cells ("ls -C"),
        // with what the terminal shows under it on one side only (more
        // output, the prompt). Where the two sides stand beside each other,
        // every piece of each stands on a row of the other, and all words
        // begin on one grid of cells: rows, read across as the terminal
        // shows them. (A sidebar beside a page has lines of its own height,
        // in a font of its own.)
        const auto onRows = [&](const Pieces &these, const Pieces &others) {
            int beside = 0;
            int onRow = 0;
            for (const RecognizedLine *piece : these) {
                if (meeting({piece}, others, sideways) == 0)
                    continue;
                ++beside;
                onRow += meeting({piece}, others, aligned);
            }
            return beside > 0 && onRow * 10 >= beside * 9;
        };
        if (!ruled && onRows(fewer, more) && onRows(more, fewer)) {
            const std::vector<Word> words = wordsOf(pieces);
            if (monospaceGrid(words, characterWidth(words)))
                continue;
        }
        const int width = gapRight - gapLeft + 1;
        if (!best || across < bestAcross || (across == bestAcross && width > bestWidth)) {
            best = std::move(split);
            bestAcross = across;
            bestWidth = width;
        }
    }
    return best;
}

// A row's words, left to right: the recogniser's, or each piece whole where
// it gave none.
std::vector<Word> wordsOf(const Pieces &row)
{
    std::vector<Word> words;
    for (const RecognizedLine *piece : row) {
        if (piece->words.isEmpty()) {
            words.push_back({piece->text, piece->box.left(), piece->box.right()});
            continue;
        }
        for (const RecognizedWord &word : piece->words)
            words.push_back({word.text, word.left, word.right});
    }
    std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) { return a.left < b.left; });
    return words;
}

// The width of an average character of the words, in pixels.
double characterWidth(const std::vector<Word> &words)
{
    double pixels = 0;
    double characters = 0;
    for (const Word &word : words) {
        pixels += word.right - word.left + 1;
        characters += double(word.text.size());
    }
    return characters > 0 ? pixels / characters : 0;
}

// A straight fit of the words' ink to their lengths in characters: how much
// wider a word's ink gets per character more (the slope) and the ink of a
// word of none. None when the lengths differ by less than a character on
// average, which tells nothing, or the ink does not grow with them.
struct InkFit {
    double advance = 0;
    double offset = 0;
};

std::optional<InkFit> fitInk(const std::vector<const Word *> &words)
{
    if (words.size() < 3)
        return std::nullopt;
    double meanCharacters = 0;
    double meanInk = 0;
    const auto characters = [](const Word *word) { return double(word->text.size()); };
    const auto ink = [](const Word *word) { return double(word->right - word->left + 1); };
    for (const Word *word : words) {
        meanCharacters += characters(word);
        meanInk += ink(word);
    }
    meanCharacters /= double(words.size());
    meanInk /= double(words.size());
    double spread = 0;
    double together = 0;
    for (const Word *word : words) {
        spread += (characters(word) - meanCharacters) * (characters(word) - meanCharacters);
        together += (characters(word) - meanCharacters) * (ink(word) - meanInk);
    }
    if (spread < double(words.size()))
        return std::nullopt;
    const double advance = together / spread;
    if (!(advance > 0))
        return std::nullopt;
    return InkFit {advance, meanInk - advance * meanCharacters};
}

// The step from one character to the next (the font's advance) in the
// words: how much wider a word's ink gets per character more, fitted over
// words of different lengths. A word's ink falls short of its characters'
// advances by the room beside its first and last glyph, whatever its
// length, so ink divided by characters comes out short, and shortest for
// short words; an indentation of eight advances measured in it came to
// nine. None when the words are too few or all of one length.
//
// The recogniser now and then gives a word without the blanks inside it
// ("i+=1" for "i += 1"), its ink a whole advance or more wider than its
// characters: among a few words that one word alone tilts the fit (9.1 px
// for 7.8) and puts the next line's indentation a blank off. A word that
// stands that far off the fit of the others is left out of it.
std::optional<double> advanceOf(const std::vector<Word> &words)
{
    std::vector<const Word *> fitted;
    for (const Word &word : words)
        fitted.push_back(&word);
    std::optional<InkFit> fit = fitInk(fitted);
    while (fit && fitted.size() > 3 && fitted.size() * 4 > words.size() * 3) {
        std::size_t worst = 0;
        double worstOff = 0;
        std::optional<InkFit> worstLeftOut;
        for (std::size_t i = 0; i < fitted.size(); ++i) {
            std::vector<const Word *> others = fitted;
            others.erase(others.begin() + std::ptrdiff_t(i));
            const std::optional<InkFit> without = fitInk(others);
            if (!without)
                continue;
            const Word &word = *fitted[i];
            const double expected = without->offset + without->advance * double(word.text.size());
            const double off = double(word.right - word.left + 1) - expected;
            if (off / without->advance > worstOff) {
                worst = i;
                worstOff = off / without->advance;
                worstLeftOut = without;
            }
        }
        if (worstOff < 0.75)
            break;
        fitted.erase(fitted.begin() + std::ptrdiff_t(worst));
        fit = worstLeftOut;
    }
    if (!fit)
        return std::nullopt;
    return fit->advance;
}

// The cells of monospaced text, fitted to where its words begin: each word
// begins a whole number of cells from the others (give or take the room
// beside its first glyph), which a step fitted to the words' lengths
// (`estimate`) misses by a few hundredths (short of it, as the room beside
// a word's last glyph counts for nothing), an error that grows with the
// indentation (16 blanks came back 17). Among steps from a little under the
// estimate to a tenth over it, the one that brings the words' beginnings
// nearest whole cells; none when no step does that well (proportional
// text), or the words begin in too few places to say.
std::optional<Grid> monospaceGrid(const std::vector<Word> &words, double estimate)
{
    // Each place once: the cells of a table's column all begin in one.
    std::vector<int> lefts;
    for (const Word &word : words)
        lefts.push_back(word.left);
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end(), [](int a, int b) { return b - a <= 1; }), lefts.end());
    constexpr std::size_t fewest = 8;
    if (lefts.size() < fewest || !(estimate > 0))
        return std::nullopt;
    // How near whole cells the beginnings lie, from 0 (anywhere) to 1 (all
    // on them): the length of the mean of their phases in the cell.
    const auto fit = [&](double advance, double *origin) {
        double x = 0;
        double y = 0;
        for (const int left : lefts) {
            const double phase = 2 * M_PI * left / advance;
            x += std::cos(phase);
            y += std::sin(phase);
        }
        if (origin)
            *origin = advance * std::atan2(y, x) / (2 * M_PI);
        return std::hypot(x, y) / double(lefts.size());
    };
    double best = 0;
    double bestAdvance = 0;
    for (double advance = estimate * 0.96; advance <= estimate * 1.1; advance += 0.01) {
        const double strength = fit(advance, nullptr);
        if (strength > best) {
            best = strength;
            bestAdvance = advance;
        }
    }
    if (best < 0.6)
        return std::nullopt;
    Grid grid;
    grid.advance = bestAdvance;
    fit(bestAdvance, &grid.origin);
    return grid;
}

// The words of a row on one line, each in the cell it begins in.
QString placed(const std::vector<Word> &words, const Grid &grid)
{
    QString text;
    long end = 0;
    for (const Word &word : words) {
        const long cell = std::lround((word.left - grid.origin) / grid.advance);
        if (!text.isEmpty())
            text += QString(std::max(1L, cell - end), u' ');
        text += word.text;
        end = cell + long(word.text.size());
    }
    return text;
}

int blanksFor(double gap, double width)
{
    if (width <= 0)
        return 1;
    const double characters = gap / width;
    return characters < wideGap ? 1 : int(std::lround(characters));
}

// The words of a row on one line, gaps as blanks of `width`.
QString joined(const std::vector<Word> &words, double width)
{
    QString text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += QString(blanksFor(words[i].left - words[i - 1].right - 1, width), u' ');
        text += words[i].text;
    }
    return text;
}

struct Built {
    TextLayout::Row row;
    double characterWidth = 0;
    std::vector<Word> words;
};

Built build(Pieces row)
{
    std::sort(row.begin(), row.end(),
        [](const RecognizedLine *a, const RecognizedLine *b) { return a->box.left() < b->box.left(); });
    std::vector<Word> words = wordsOf(row);
    const double width = characterWidth(words);
    Built built;
    built.row.text = joined(words, width);
    built.row.confidence = 1;
    for (const RecognizedLine *piece : row) {
        built.row.box = built.row.box.isNull() ? piece->box : built.row.box.united(piece->box);
        built.row.confidence = std::min(built.row.confidence, piece->confidence);
    }
    built.characterWidth = width;
    built.words = std::move(words);
    return built;
}

// What a column's rows tell of its characters' width: each row's ink per
// character, and its words' lengths and ink.
struct Measures {
    std::vector<double> widths;
    std::vector<Word> words;
};

class Arranger
{
public:
    explicit Arranger(const std::vector<QRect> &dividers)
        : m_dividers(dividers)
    { }

    QList<TextLayout::Row> rows;

    // Adds the set's rows in reading order, each column's first row marked.
    void column(const Pieces &pieces)
    {
        const qsizetype first = rows.size();
        Measures measures;
        arrange(pieces, measures);
        indent(first, measures);
    }

private:
    void arrange(const Pieces &pieces, Measures &measures)
    {
        if (pieces.empty())
            return;
        if (const std::optional<Split> split = columns(pieces, m_dividers, m_made)) {
            // Between the rows that span both columns, each stretch of the
            // two columns is read left column first.
            std::vector<Pieces> across = rowsOf(split->across);
            const auto centre = [](const Pieces &row) {
                QRect box;
                for (const RecognizedLine *piece : row)
                    box = box.united(piece->box);
                return box.center().y();
            };
            std::sort(
                across.begin(), across.end(), [&](const Pieces &a, const Pieces &b) { return centre(a) < centre(b); });
            int from = INT_MIN;
            for (std::size_t stretch = 0; stretch <= across.size(); ++stretch) {
                const int until = stretch < across.size() ? centre(across[stretch]) : INT_MAX;
                const auto within = [&](const Pieces &side) {
                    Pieces part;
                    for (const RecognizedLine *piece : side) {
                        const int y = piece->box.center().y();
                        if (y >= from && y < until)
                            part.push_back(piece);
                    }
                    return part;
                };
                if (stretch == 0)
                    column(within(split->left));
                else
                    startColumn(within(split->left));
                startColumn(within(split->right));
                if (stretch < across.size()) {
                    add(across[stretch], measures);
                    rows.back().afterGap = true;
                }
                from = until;
            }
            return;
        }
        const std::vector<Pieces> parts = bands(pieces);
        if (parts.size() == 1) {
            for (const Pieces &row : rowsOf(pieces))
                add(row, measures);
            return;
        }
        for (const Pieces &part : parts)
            arrange(part, measures);
    }

    void startColumn(const Pieces &pieces)
    {
        const qsizetype first = rows.size();
        column(pieces);
        if (first < rows.size())
            rows[first].afterGap = true;
    }

    void add(const Pieces &row, Measures &measures)
    {
        const Built built = build(row);
        rows.append(built.row);
        m_placed.push_back(false);
        m_words.push_back(built.words);
        if (built.characterWidth > 0)
            measures.widths.push_back(built.characterWidth);
        measures.words.insert(measures.words.end(), built.words.begin(), built.words.end());
    }

    // The column's own rows from `first` on (those of columns inside it are
    // placed already): leading blanks for how far each starts right of the
    // column's left edge, and a gap mark where the space above a row is well
    // over the column's usual line spacing.
    void indent(qsizetype first, const Measures &measures)
    {
        std::vector<qsizetype> own;
        for (qsizetype i = first; i < rows.size(); ++i) {
            if (!m_placed[std::size_t(i)])
                own.push_back(i);
        }
        if (own.empty())
            return;
        int left = rows[own.front()].box.left();
        for (const qsizetype i : own)
            left = std::min(left, rows[i].box.left());
        // Indentation, and the gaps between words, are counted in the
        // font's advance, the same for every row of the column; monospaced
        // text in its cells.
        const std::optional<double> advance = advanceOf(measures.words);
        const double width = advance.value_or(measures.widths.empty() ? 0 : middleOf(measures.widths));
        const std::optional<Grid> grid = monospaceGrid(measures.words, width);
        // Rows that follow each other in this column.
        const auto follows = [&](std::size_t k) { return k > 0 && own[k] == own[k - 1] + 1 && !rows[own[k]].afterGap; };
        std::vector<int> steps;
        for (std::size_t k = 1; k < own.size(); ++k) {
            if (follows(k))
                steps.push_back(rows[own[k]].box.top() - rows[own[k - 1]].box.top());
        }
        std::optional<int> usualStep;
        if (steps.size() >= 2)
            usualStep = middleOf(steps);
        // The cell of the leftmost row.
        long firstCell = LONG_MAX;
        if (grid) {
            for (const qsizetype i : own)
                firstCell = std::min(firstCell, std::lround((rows[i].box.left() - grid->origin) / grid->advance));
        }
        for (std::size_t k = 0; k < own.size(); ++k) {
            TextLayout::Row &row = rows[own[k]];
            if (grid) {
                row.indent = int(std::lround((row.box.left() - grid->origin) / grid->advance) - firstCell);
                row.text = placed(m_words[std::size_t(own[k])], *grid);
            } else {
                if (width > 0)
                    row.indent = int(std::lround((row.box.left() - left) / width));
                if (advance)
                    row.text = joined(m_words[std::size_t(own[k])], *advance);
            }
            if (usualStep && follows(k) && (row.box.top() - rows[own[k - 1]].box.top()) * 5 > *usualStep * 8)
                row.afterGap = true;
            m_placed[std::size_t(own[k])] = true;
        }
    }

    // Per row: its column has set its indentation and gaps.
    std::vector<bool> m_placed;
    // Per row: its words, left to right.
    std::vector<std::vector<Word>> m_words;
    // Pieces cut in two where they cross a gap between columns.
    std::deque<RecognizedLine> m_made;
    const std::vector<QRect> &m_dividers;
};

} // namespace

QList<TextLayout::Row> TextLayout::arrange(const std::vector<RecognizedLine> &lines, const std::vector<QRect> &dividers)
{
    Pieces pieces;
    for (const RecognizedLine &line : lines)
        pieces.push_back(&line);
    Arranger arranger(dividers);
    arranger.column(pieces);
    return arranger.rows;
}

QString TextLayout::text(const QList<Row> &rows)
{
    QStringList lines;
    for (const Row &row : rows) {
        if (row.afterGap && !lines.isEmpty())
            lines.append(QString());
        lines.append(QString(row.indent, u' ') + row.text);
    }
    return lines.join(u'\n');
}

} // namespace framelark
