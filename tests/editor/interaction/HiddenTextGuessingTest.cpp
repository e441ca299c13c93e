// Guessing what a redaction hides, as an attacker who reads our source
// would: they list what the line may have held (a four-digit code, a word
// from a list), render every candidate as the line was rendered, and rank
// the candidates by how well each explains the redacted picture. Two
// attackers:
//
// - The cell-by-cell one: the grain over a pixellation is a fixed pattern
//   of the program, so they take it off exactly and read each cell's level;
//   then, for every candidate, they add up the probability of each cell's
//   level given that candidate's pixels under the cell, taking a cell to be
//   its pixels' average moved by a normal value times twice their spread
//   (reflected at the ends of the range) -- the strongest model of a
//   pixellation that carries anything of its pixels, and the one this
//   program once drew its cells with.
// - The one who knows everything but the secret: the seed and the key the
//   picture was drawn with included. They redact every candidate exactly as
//   the program did and keep those that give the same pixels; for Redact
//   they also weigh how likely each candidate's line is to have given the
//   region its size, by the program's own rule for how far a region reaches.
//
// Each attacker is scored by how often the true secret comes first and
// within the first five, counting a tie as the share of the places it could
// take. A program that hides the secret leaves both at chance.

#include "editor/interaction/AutoRedaction.h"
#include "editor/rendering/FilterManager.h"
#include "editor/rendering/SeededGenerator.h"
#include "imaging/LineCover.h"
#include "imaging/NoiseOverlay.h"
#include "support/CodeGuessing.h"
#include "support/HiddenText.h"
#include "support/UiTextCorpus.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>

using namespace framelark;
using namespace framelark::test;

namespace {

// The grain over a pixellation, as the program lays it.
constexpr double pixellateGrain = 0.02;

enum class Cover { redact, pixelate, blurSecure };

struct Redaction {
    const char *name;
    Cover cover;
    double intensity;
};

const Redaction redactions[] = {
    {"Redact", Cover::redact, AutoRedaction::pixelSize},
    {"Pixelate 20", Cover::pixelate, 20},
    {"Pixelate 8", Cover::pixelate, 8},
    {"Blur (Secure) 25", Cover::blurSecure, 25},
    {"Blur (Secure) 15", Cover::blurSecure, 15},
};

// The secrets and the attacker's candidates: a trial's candidate lines and
// which of them is the secret.
struct Secrets {
    const char *name;
    std::size_t candidates;
    std::function<std::pair<QStringList, std::size_t>(std::mt19937_64 &)> draw;
    // How wide the page is, in ems (see hiddenLine).
    int pageWidth = 16;
};

// Every 100th code and the ten that share all but the last digit with one
// of them; the secret is any of the 111, so that nothing in how the list is
// made points at it (the ten neighbours, which differ in one digit only,
// are the hardest to tell apart).
const Secrets secretCodes {"4-digit codes", 111, [](std::mt19937_64 &random) {
                               const std::vector<int> codes = candidateCodes(int(random() % 10000));
                               QStringList lines;
                               for (int code : codes)
                                   lines.append(codeText(code));
                               return std::pair {lines, std::size_t(random() % codes.size())};
                           }};

const Secrets secretWords {"six-letter words", 1000, [](std::mt19937_64 &random) {
                               QStringList lines;
                               for (const QString &word : sixLetterWords())
                                   lines.append(nameText(word));
                               return std::pair {lines, std::size_t(random() % 1000)};
                           }};

// Lines of any length on a wide page with nothing beside them: e-mail
// addresses whose name is a word of 4 to 12 letters, and names of two
// such words; the attacker knows where lines start.
const Secrets secretEmails {"e-mails on a wide page", 200,
    [](std::mt19937_64 &random) {
        static const QStringList names = syllableWords(200, 4, 12, 0x2545F4914F6CDD1DULL);
        QStringList lines;
        for (const QString &name : names)
            lines.append(QStringLiteral("Mail: ") + name + QStringLiteral("@example.com"));
        return std::pair {lines, std::size_t(random() % 200)};
    },
    60};

const Secrets secretNames {"names on a wide page", 200,
    [](std::mt19937_64 &random) {
        static const QStringList first = syllableWords(200, 3, 8, 0x9E3779B97F4A7C15ULL);
        static const QStringList last = syllableWords(200, 4, 10, 0xD1B54A32D192ED03ULL);
        QStringList lines;
        for (int i = 0; i < 200; ++i) {
            QString name = first[i] + u' ' + last[i];
            name[0] = name[0].toUpper();
            lines.append(QStringLiteral("Signed by ") + name);
        }
        return std::pair {lines, std::size_t(random() % 200)};
    },
    60};

// The first count that an attacker at chance (each of `trials` tries a hit
// with probability `p`) reaches with probability below 1e-6: a sound
// program fails one of this test's forty figures less than once in 25,000
// runs, while a cover that lets the true secret come first a few times in a
// hundred tries more often than chance (the pixellation this program once
// drew, 4 to 60 times in 100) fails it.
double chanceBound(int trials, double p)
{
    // Summed from the top in logarithms: P(X = 0) alone is below the
    // smallest double for tens of thousands of trials.
    const auto logTerm = [&](int k) {
        return std::lgamma(trials + 1.0) - std::lgamma(k + 1.0) - std::lgamma(trials - k + 1.0) + k * std::log(p)
            + (trials - k) * std::log1p(-p);
    };
    double tail = 0; // P(X >= k)
    for (int k = trials; k >= 0; --k) {
        tail += std::exp(logTerm(k));
        if (tail >= 1e-6)
            return k + 1;
    }
    return 0;
}

struct Score {
    double first = 0;
    double topFive = 0;
};

// Adds the true candidate's chance of coming first and within five, given
// every candidate's score (higher is likelier), ties shared out.
void rank(Score &score, const std::vector<double> &scores, std::size_t truth)
{
    const double own = scores[truth];
    int better = 0;
    int tied = 0;
    for (double s : scores) {
        if (s > own + 1e-9 * std::abs(own))
            ++better;
        else if (s >= own - 1e-9 * std::abs(own))
            ++tied;
    }
    for (int place = better + 1; place <= better + tied; ++place) {
        score.first += place == 1 ? 1.0 / tied : 0;
        score.topFive += place <= 5 ? 1.0 / tied : 0;
    }
}

// The cell grid of a pixellation, as the program places it.
struct Span {
    int first, end;
};

std::vector<Span> spansAlong(int start, int count, double origin, double cellSize)
{
    std::vector<Span> spans;
    double current = std::nan("");
    for (int i = 0; i < count; ++i) {
        const double cell = std::floor((start + i + 0.5 - origin) / cellSize);
        if (spans.empty() || cell != current)
            spans.push_back({start + i, start + i + 1});
        else
            spans.back().end = start + i + 1;
        current = cell;
    }
    return spans;
}

QPointF gridOrigin(const EffectAnnotation &effect, QSize size)
{
    const double scale = *effect.style.intensity;
    const QRectF r = effect.rect.toQRectF().normalized() & QRectF(QPointF(0, 0), QSizeF(size));
    SeededGenerator generator(*effect.style.seed);
    const double jitterX = generator.uniform(-scale / 2, scale / 2);
    const double jitterY = generator.uniform(-scale / 2, scale / 2);
    // Placed bottom-up: up is minus in rows.
    return {r.center().x() + jitterX, r.center().y() - jitterY};
}

struct Cell {
    Span column, row;
    int low[3], high[3]; // the levels the grain can have left, per colour
};

// The cells' levels under the grain, taken off exactly: every level that,
// with the grain laid over it, gives every pixel of the cell.
std::vector<Cell> cellsUnderTheGrain(const QImage &picture, const EffectAnnotation &effect)
{
    const NoiseOverlay grain(pixellateGrain);
    const QRect area = FilterManager::effectArea(effect.rect, picture.size());
    const QPointF origin = gridOrigin(effect, picture.size());
    const double scale = *effect.style.intensity;
    std::vector<Cell> cells;
    std::vector<std::uint32_t> row;
    for (const Span &r : spansAlong(area.y(), area.height(), origin.y(), scale))
        for (const Span &c : spansAlong(area.x(), area.width(), origin.x(), scale)) {
            Cell cell {c, r, {256, 256, 256}, {-1, -1, -1}};
            for (int v = 0; v < 256; ++v) {
                bool fits[3] = {true, true, true};
                for (int y = r.first; y < r.end; ++y) {
                    row.assign(std::size_t(c.end - c.first), 0xFF000000u | (v << 16) | (v << 8) | v);
                    grain.apply(row.data(), c.first, y, c.end - c.first);
                    const auto *seen = reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y));
                    for (int x = c.first; x < c.end; ++x)
                        for (int k = 0; k < 3; ++k)
                            fits[k] = fits[k] && ((row[std::size_t(x - c.first)] >> (8 * k)) & 0xFF) == ((seen[x] >> (8 * k)) & 0xFF);
                }
                for (int k = 0; k < 3; ++k)
                    if (fits[k]) {
                        cell.low[k] = std::min(cell.low[k], v);
                        cell.high[k] = std::max(cell.high[k], v);
                    }
            }
            cells.push_back(cell);
        }
    return cells;
}

double normalBelow(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// The log-probability of the cells' levels given a candidate's pixels: one
// normal value moves the cell's three colours alike, by twice each one's
// spread, reflected at 0 and 255, then rounded.
double cellLikelihood(const QImage &candidate, const std::vector<Cell> &cells)
{
    double total = 0;
    for (const Cell &cell : cells) {
        double sums[3] = {}, squares[3] = {};
        const double n = double(cell.column.end - cell.column.first) * (cell.row.end - cell.row.first);
        for (int y = cell.row.first; y < cell.row.end; ++y) {
            const auto *line = reinterpret_cast<const std::uint32_t *>(candidate.constScanLine(y));
            for (int x = cell.column.first; x < cell.column.end; ++x)
                for (int k = 0; k < 3; ++k) {
                    const double v = (line[x] >> (8 * k)) & 0xFF;
                    sums[k] += v;
                    squares[k] += v * v;
                }
        }
        std::vector<std::pair<double, double>> z {{-40, 40}};
        bool possible = true;
        for (int k = 0; k < 3 && possible; ++k) {
            if (cell.low[k] > cell.high[k]) {
                possible = false;
                break;
            }
            const double mean = sums[k] / n;
            const double spread = 2 * std::sqrt(std::max(0.0, squares[k] / n - mean * mean));
            const double lo = cell.low[k] - 0.5, hi = cell.high[k] + 0.5;
            if (spread < 1e-9) {
                possible = mean >= lo && mean < hi;
                continue;
            }
            std::vector<std::pair<double, double>> within;
            for (const auto &[a, b] : {std::pair {lo, hi}, std::pair {-hi, -lo}, std::pair {510 - hi, 510 - lo}})
                for (const auto &[zl, zh] : z) {
                    const double from = std::max(zl, (a - mean) / spread), to = std::min(zh, (b - mean) / spread);
                    if (from < to)
                        within.push_back({from, to});
                }
            z = within;
        }
        double p = 0;
        if (possible)
            for (const auto &[from, to] : z)
                p += normalBelow(to) - normalBelow(from);
        total += std::log(std::max(p, 1e-300));
    }
    return total;
}

// A candidate line, and what Redact's rule fixes for a region over it
// whatever chance draws: the rows the region takes, and the sides that run
// on to the next thing on the page.
struct Candidate : HiddenLine {
    QRect rows;
    LineCover::Walls walls;
};

Candidate candidate(const QString &text, int pixelSize, int pageWidth, const QString &family = QStringLiteral("DejaVu Sans"),
    bool dark = false, const Neighbours &around = {})
{
    Candidate c {hiddenLine(text, pixelSize, pageWidth, family, dark, around), {}, {}};
    RedactionRegion region;
    region.rect = Rect::fromQRectF(QRectF(c.ink));
    const AutoRedaction::Cover fixed = AutoRedaction::fixedCover(region, c.image);
    c.rows = fixed.rows;
    c.walls = LineCover::walls(c.image, fixed.rows, fixed.fill, AutoRedaction::gapToOtherText);
    return c;
}

// How likely Redact's rule makes the region's size for a candidate line:
// the left and right sides run on to the next thing on the page, and the
// top and bottom reach a whole number of pixels below their most, each
// number alike, on a blank page.
double reachLikelihood(const Rect &region, const Candidate &line)
{
    static const double unit = AutoRedaction::reachUnit(QImage(1, 1, QImage::Format_RGB32));
    static const double across = std::floor(AutoRedaction::reachAcross * unit);
    static const double acrossOne = -std::log(std::max(across, 1.0));
    const QRectF rows(line.rows);
    const struct {
        double reached;
        double most;
        double likelihood;
        std::optional<int> wall;
    } sides[4] = {{rows.left() - region.minX(), 0, 0, line.walls.left.value_or(0)},
        {region.maxX() - rows.right(), 0, 0, line.walls.right.value_or(0)},
        {rows.top() - region.minY(), across, acrossOne, std::nullopt},
        {region.maxY() - rows.bottom(), across, acrossOne, std::nullopt}};
    double total = 0;
    for (const auto &side : sides) {
        if (side.wall) {
            if (std::abs(side.reached - *side.wall) > 1e-9)
                return -1e300;
            continue;
        }
        if (side.reached < -1e-9 || side.reached > std::max(side.most - 1, 0.0) + 1e-9)
            return -1e300;
        total += side.likelihood;
    }
    return total;
}

struct Figures {
    Score cells;
    int cellTrials = 0;
    Score everything;
    int everythingTrials = 0;
};

// Trials per figure: a hundred for the cell-by-cell attacker, as many as
// a few thousand redactions of candidates allow for the one who redacts
// every candidate.
constexpr int trials = 100;
constexpr int redactionsPerFigure = 4000;

Figures attack(const Redaction &redaction, const Secrets &secrets, int pixelSize, std::mt19937_64 &random)
{
    std::map<QString, Candidate> drawn;
    const auto lineOf = [&](const QString &text) -> const Candidate & {
        auto it = drawn.find(text);
        if (it == drawn.end())
            it = drawn.emplace(text, candidate(text, pixelSize, secrets.pageWidth)).first;
        return it->second;
    };
    const int everythingTrials = std::clamp(redactionsPerFigure / int(secrets.candidates), 4, trials);
    Figures figures;
    for (int trial = 0; trial < trials; ++trial) {
        const auto [texts, truth] = secrets.draw(random);
        std::vector<const Candidate *> lines;
        // A box a user draws over the line: one that holds any candidate.
        QRect box;
        for (const QString &text : texts) {
            lines.push_back(&lineOf(text));
            box |= lines.back()->ink;
        }
        box.adjust(-2, -2, 2, 2);
        const Candidate &secret = *lines[truth];
        EffectAnnotation effect;
        if (redaction.cover == Cover::redact) {
            RedactionRegion region;
            region.rect = Rect::fromQRectF(QRectF(secret.ink));
            effect = AutoRedaction::effect(region, secret.image);
        } else {
            effect.rect = Rect::fromQRectF(QRectF(box));
            effect.style.mode = redaction.cover == Cover::pixelate ? ObfuscateMode::pixelate : ObfuscateMode::blurSecure;
            effect.style.intensity = redaction.intensity;
            effect.style.seed = random() | 1;
        }
        const RedactionNoise key(RedactionNoise::Key {random(), random()});
        const QImage seen = FilterManager().applyingEffects(secret.image, {effect}, key);

        // The candidates are weighed on every core at once.
        const auto scored = [&](auto &&score) {
            std::vector<double> scores(lines.size());
            std::vector<std::size_t> order(lines.size());
            std::iota(order.begin(), order.end(), std::size_t(0));
            QtConcurrent::blockingMap(order, [&](std::size_t i) { scores[i] = score(*lines[i]); });
            return scores;
        };
        if (effect.style.mode == ObfuscateMode::pixelate) {
            const std::vector<Cell> cells = cellsUnderTheGrain(seen, effect);
            rank(figures.cells, scored([&](const Candidate &c) { return cellLikelihood(c.image, cells); }), truth);
            ++figures.cellTrials;
        }
        if (trial < everythingTrials) {
            rank(figures.everything, scored([&](const Candidate &c) {
                if (FilterManager().applyingEffects(c.image, {effect}, key) != seen)
                    return -1e300;
                return redaction.cover == Cover::redact ? reachLikelihood(effect.rect, c) : 0.0;
            }),
                truth);
            ++figures.everythingTrials;
        }
    }
    return figures;
}

void expectChance(const char *attacker, const Score &score, int trials, std::size_t candidates, const std::string &what)
{
    const double first = chanceBound(trials, 1.0 / double(candidates));
    const double topFive = chanceBound(trials, 5.0 / double(candidates));
    std::printf("%-50s %-13s first %5.1f (chance %4.1f, bound %2.0f), top five %5.1f (chance %4.1f, bound %2.0f) of %d\n",
        what.c_str(), attacker, score.first, trials / double(candidates), first, score.topFive,
        5 * trials / double(candidates), topFive, trials);
    EXPECT_LT(score.first, first) << what << ", " << attacker;
    EXPECT_LT(score.topFive, topFive) << what << ", " << attacker;
}

} // namespace

// The size of Redact's region alone, as the attacker who knows the rule
// for how far a region reaches weighs it: each candidate by the likelihood
// of the region's size given its line. It costs next to nothing, so it runs
// often enough to tell a region that follows the ink of a few letters (a
// descender, an ascender, a wide or a narrow letter) from one that does
// not: about one bit, which a hundred trials would not show. The lines lie
// near the picture's edges, as a line in a cell, a field or a captured
// region does, or start at the left of a wide page with nothing beside
// them, where a region that ends a way past the line would tell its length.
// The attacker weighs each candidate by the exact likelihood of
// the region's size under the program's rule: no weighing of the size does
// better.
TEST(HiddenTextGuessingTest, TheRegionsSizeTellsNothingOfTheText)
{
    constexpr int boxTrials = 20000;
    std::mt19937_64 random(20261217);
    for (const Secrets *secrets : {&secretCodes, &secretWords, &secretEmails, &secretNames})
        for (int pixelSize : {14, 24}) {
            // Each trial as the candidates' places in one list of lines, and
            // the secret's place among them.
            QStringList texts;
            QHash<QString, int> places;
            std::vector<std::shared_ptr<const std::vector<int>>> trials;
            std::vector<std::size_t> truths;
            for (int trial = 0; trial < boxTrials; ++trial) {
                const auto [lines, truth] = secrets->draw(random);
                std::vector<int> candidates;
                for (const QString &text : lines) {
                    auto place = places.find(text);
                    if (place == places.end()) {
                        place = places.insert(text, int(texts.size()));
                        texts.append(text);
                    }
                    candidates.push_back(*place);
                }
                if (trials.empty() || *trials.back() != candidates)
                    trials.push_back(std::make_shared<const std::vector<int>>(std::move(candidates)));
                else
                    trials.push_back(trials.back());
                truths.push_back(truth);
            }
            // Drawn, measured and redacted on every core at once.
            const std::vector<Candidate> drawn = QtConcurrent::blockingMapped<std::vector<Candidate>>(
                texts, [&](const QString &text) { return candidate(text, pixelSize, secrets->pageWidth); });
            std::vector<int> order(static_cast<std::size_t>(boxTrials));
            std::iota(order.begin(), order.end(), 0);
            const std::vector<Rect> seen = QtConcurrent::blockingMapped<std::vector<Rect>>(order, [&](int t) {
                const Candidate &secret = drawn[std::size_t((*trials[std::size_t(t)])[truths[std::size_t(t)]])];
                RedactionRegion region;
                region.rect = Rect::fromQRectF(QRectF(secret.ink));
                const Rect r = AutoRedaction::effect(region, secret.image).rect;
                return r;
            });
            Score score;
            std::vector<double> scores;
            for (std::size_t t = 0; t < seen.size(); ++t) {
                scores.clear();
                for (int place : *trials[t])
                    scores.push_back(reachLikelihood(seen[t], drawn[std::size_t(place)]));
                rank(score, scores, truths[t]);
            }
            expectChance("region size", score, boxTrials, secrets->candidates,
                std::string("Redact, ") + secrets->name + ", " + std::to_string(pixelSize) + " px");
        }
}

// Lines of digits and capitals alone (a phone number, a key, an invoice's
// number) against lines with small letters (a name, an address), in every
// face of the test pages, at 11 to 24 pixels, light and dark: alone on a
// wide page, and between the lines of a paragraph at the font's own line
// spacing and at a looser one, under a line with descenders and over one
// with capitals, or under and over lines with neither. Each trial the
// attacker has one of each and knows the page as well as the program: the
// lines around, where the line stood, the rule for the region's size, and
// on some trials the seed and the key the picture was drawn with too, so
// that they redact both candidates exactly as the program did and keep the
// one whose pixels match the redacted picture, region's place, width and
// height included. A region whose rows follow the letters (the height a
// guess of small letters' gives a line of capitals, or a neighbour's
// descender taken for the line's own above a long line and not above a
// short one) lets them pick the code from the word more often than half
// the time.
TEST(HiddenTextGuessingTest, TheRegionTellsACodeFromAWordNoMoreThanChance)
{
    ASSERT_EQ(UiTextCorpus::missingFontPackages().join(u' ').toStdString(), "") << "install these";
    constexpr int pixelTrials = 8;
    constexpr int pageWidth = 24;
    std::mt19937_64 random(20261218);
    const auto digitsOf = [&](int count) {
        QString digits;
        for (int i = 0; i < count; ++i)
            digits += QChar(u'0' + int(random() % 10));
        return digits;
    };
    QStringList codes;
    for (int i = 0; i < 15; ++i) {
        codes.append(QStringLiteral("+44 %1 %2 %3").arg(digitsOf(2), digitsOf(4), digitsOf(4)));
        codes.append(QStringLiteral("INV-%1-%2").arg(digitsOf(4), digitsOf(4)));
        QString key = QStringLiteral("AKIA");
        while (key.size() < 16)
            key += QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random() % 36]);
        codes.append(key);
    }
    QStringList words;
    const QStringList names = syllableWords(45, 4, 10, 0x2545F4914F6CDD1DULL);
    for (int i = 0; i < 15; ++i) {
        QString name = names[i * 3] + u' ' + names[i * 3 + 1];
        name[0] = name[0].toUpper();
        words.append(name);
        words.append(names[i * 3 + 2] + QStringLiteral("@example.com"));
        words.append(QStringLiteral("Sent by ") + names[i * 3 + 1]);
    }

    // Between other lines the rows are the page's wherever the gap between
    // the lines is, so fewer sizes and trials find a leak there: a region
    // that follows the letters lets the attacker pick right three times in
    // four or more.
    struct Place {
        const char *name;
        QString above;
        QString below;
        // The pitch in the font's line spacing.
        double pitch;
        std::vector<int> sizes;
        int trials;
    };
    const Place places[] = {
        {"alone", {}, {}, 0, {11, 12, 16, 24, 32}, 1500},
        {"at its spacing", QStringLiteral("Quiet joy in a big jigsaw"), QStringLiteral("[10:03] Tom: Version 2.4.1"), 1,
            {11, 12, 16, 24}, 500},
        {"loosely", QStringLiteral("sent to ann on a warm noon"), QStringLiteral("room oven area mesa"), 1.5, {12, 24},
            500},
    };

    Score pixelScore;
    int pixelCount = 0;
    for (const UiTextCorpus::Setup &font : UiTextCorpus::fonts())
        for (const Place &place : places)
            for (const int pixelSize : place.sizes)
                for (const bool dark : {false, true}) {
                    const int sizeTrials = place.trials;
                    const std::string what = font.family.toStdString() + " " + std::to_string(pixelSize)
                        + (dark ? " px dark, " : " px light, ") + place.name;
                    QFont face(font.family);
                    face.setPixelSize(pixelSize);
                    const Neighbours around {
                        place.above, place.below, int(std::lround(place.pitch * QFontMetrics(face).lineSpacing()))};
                    const QStringList texts = codes + words;
                    const std::vector<Candidate> drawn = QtConcurrent::blockingMapped<std::vector<Candidate>>(
                        texts, [&](const QString &text) {
                            return candidate(text, pixelSize, pageWidth, font.family, dark, around);
                        });
                    struct Trial {
                        std::size_t pair[2];
                        std::size_t truth;
                    };
                    std::vector<Trial> trials;
                    for (int t = 0; t < sizeTrials; ++t)
                        trials.push_back({{std::size_t(random() % std::size_t(codes.size())),
                                              std::size_t(codes.size()) + std::size_t(random() % std::size_t(words.size()))},
                            std::size_t(random() % 2)});
                    const std::vector<EffectAnnotation> effects
                        = QtConcurrent::blockingMapped<std::vector<EffectAnnotation>>(trials, [&](const Trial &t) {
                              RedactionRegion region;
                              region.rect = Rect::fromQRectF(QRectF(drawn[t.pair[t.truth]].ink));
                              return AutoRedaction::effect(region, drawn[t.pair[t.truth]].image);
                          });
                    Score sizeScore;
                    for (std::size_t t = 0; t < trials.size(); ++t) {
                        const Trial &trial = trials[t];
                        rank(sizeScore,
                            {reachLikelihood(effects[t].rect, drawn[trial.pair[0]]),
                                reachLikelihood(effects[t].rect, drawn[trial.pair[1]])},
                            trial.truth);
                        if (int(t) >= pixelTrials)
                            continue;
                        const RedactionNoise key(RedactionNoise::Key {random(), random()});
                        const QImage seen
                            = FilterManager().applyingEffects(drawn[trial.pair[trial.truth]].image, {effects[t]}, key);
                        std::vector<double> scores;
                        for (const std::size_t c : trial.pair)
                            scores.push_back(FilterManager().applyingEffects(drawn[c].image, {effects[t]}, key) == seen
                                    ? reachLikelihood(effects[t].rect, drawn[c])
                                    : -1e300);
                        rank(pixelScore, scores, trial.truth);
                        ++pixelCount;
                    }
                    const double bound = chanceBound(sizeTrials, 0.5);
                    std::printf("%-44s region's place and size: code or word right %6.1f of %d (chance %d, bound %.0f)\n",
                        what.c_str(), sizeScore.first, sizeTrials, sizeTrials / 2, bound);
                    EXPECT_LT(sizeScore.first, bound) << what;
                }
    const double bound = chanceBound(pixelCount, 0.5);
    std::printf("%-44s redacted pixels: code or word right %6.1f of %d (chance %.0f, bound %.0f)\n", "every face",
        pixelScore.first, pixelCount, pixelCount / 2.0, bound);
    EXPECT_LT(pixelScore.first, bound);
}

TEST(HiddenTextGuessingTest, AttackersWhoReadTheSourceStayAtChance)
{
    std::mt19937_64 random(20261216);
    for (const Redaction &redaction : redactions)
        for (const Secrets *secrets : {&secretCodes, &secretWords})
            for (int pixelSize : {14, 24}) {
                const Figures figures = attack(redaction, *secrets, pixelSize, random);
                const std::string what = std::string(redaction.name) + ", " + secrets->name + ", " + std::to_string(pixelSize)
                    + " px";
                if (figures.cellTrials > 0)
                    expectChance("cell by cell", figures.cells, figures.cellTrials, secrets->candidates, what);
                expectChance("knowing all", figures.everything, figures.everythingTrials, secrets->candidates, what);
            }
}
