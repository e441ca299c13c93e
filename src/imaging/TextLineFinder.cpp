#include "imaging/TextLineFinder.h"

#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace framelark {

namespace {

// Glyph strokes are thin: anything narrower than this window stands out
// from what lies around it, while wider shapes (panels, buttons, pictures,
// the edge between a dark sidebar and a light page) are background. Strokes
// of text up to about 60 px fit.
constexpr int strokeWindow = 11;
// How far a stroke must stand out to be ink: low enough for grey hint text.
constexpr int inkContrast = 32;
// Whether ink is dark or light is decided per tile, small enough to follow
// a button or a sidebar's edge, large enough that text never fills half of
// one.
constexpr int tileSize = 16;

uchar medianGray(const QImage &gray, const QRect &area)
{
    std::array<int, 256> histogram {};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            ++histogram[line[x]];
    }
    const int half = int(area.width()) * int(area.height()) / 2;
    int seen = 0;
    for (int value = 0; value < 256; ++value) {
        seen += histogram[std::size_t(value)];
        if (seen > half)
            return uchar(value);
    }
    return 255;
}

const auto least = [](uchar a, uchar b) { return std::min(a, b); };
const auto most = [](uchar a, uchar b) { return std::max(a, b); };

// Per pixel, how far it stands out as a stroke: below its surroundings with
// dark strokes taken out where the tile holds dark ink, above them with
// light strokes taken out where it holds light ink. (Both at once would
// count the light gaps between dark lines of text as light strokes.) A
// stroke is taken out by the largest grey of the window around each pixel,
// then the smallest of those (or the other way round), edges repeated
// outward. Worked out a band of rows at a time, in buffers that stay in the
// cache: fresh picture-sized memory costs more here than the filtering.
class Strokes
{
public:
    static constexpr int bandRows = 64;

    explicit Strokes(const QImage &gray)
        : m_gray(gray)
        , m_width(gray.width())
        , m_height(gray.height())
        , m_columns((m_width + tileSize - 1) / tileSize)
        , m_padded(std::size_t(m_width + 2 * radius))
    {
        const int rows = (m_height + tileSize - 1) / tileSize;
        m_tileInk.resize(std::size_t(m_columns) * std::size_t(rows));
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < m_columns; ++tx)
                m_tileInk[std::size_t(ty * m_columns + tx)] = inkOf(
                    gray, QRect(tx * tileSize, ty * tileSize, tileSize, tileSize).intersected(gray.rect()));
        const std::size_t bandBytes = std::size_t(bandRows + 4 * radius) * std::size_t(m_width);
        for (auto *buffer : {&m_acrossMost, &m_acrossLeast, &m_dilated, &m_eroded, &m_closedAcross,
                 &m_openedAcross, &m_strength})
            buffer->resize(bandBytes);
    }

    // Works out rows [first, last), first a multiple of bandRows.
    void computeBand(int first, int last)
    {
        m_first = first;
        const int sourceFirst = std::max(0, first - 2 * radius);
        const int sourceLast = std::min(m_height, last + 2 * radius);
        for (int y = sourceFirst; y < sourceLast; ++y) {
            across(m_gray.constScanLine(y), row(m_acrossMost, y - sourceFirst), most);
            across(m_gray.constScanLine(y), row(m_acrossLeast, y - sourceFirst), least);
        }
        const int innerFirst = std::max(0, first - radius);
        const int innerLast = std::min(m_height, last + radius);
        for (int y = innerFirst; y < innerLast; ++y) {
            down(m_acrossMost, sourceFirst, y, row(m_dilated, y - innerFirst), most);
            down(m_acrossLeast, sourceFirst, y, row(m_eroded, y - innerFirst), least);
            across(row(m_dilated, y - innerFirst), row(m_closedAcross, y - innerFirst), least);
            across(row(m_eroded, y - innerFirst), row(m_openedAcross, y - innerFirst), most);
        }
        std::vector<uchar> closed(static_cast<std::size_t>(m_width));
        std::vector<uchar> opened(static_cast<std::size_t>(m_width));
        const int w = m_width;
        for (int y = first; y < last; ++y) {
            down(m_closedAcross, innerFirst, y, closed.data(), least);
            down(m_openedAcross, innerFirst, y, opened.data(), most);
            const uchar *__restrict p = m_gray.constScanLine(y);
            const uchar *__restrict withoutLight = opened.data();
            const uchar *__restrict withoutDark = closed.data();
            uchar *__restrict out = row(m_strength, y - first);
            for (int tileLeft = 0; tileLeft < w; tileLeft += tileSize) {
                const int tileRight = std::min(w, tileLeft + tileSize);
                const Ink ink = inkAt(tileLeft, y);
                if (ink == Ink::none) {
                    std::fill(out + tileLeft, out + tileRight, uchar(0));
                } else if (ink == Ink::light) {
                    for (int x = tileLeft; x < tileRight; ++x)
                        out[x] = uchar(p[x] - withoutLight[x]);
                } else {
                    for (int x = tileLeft; x < tileRight; ++x)
                        out[x] = uchar(withoutDark[x] - p[x]);
                }
            }
        }
    }

    const uchar *strength(int y) const { return m_strength.data() + std::size_t(y - m_first) * std::size_t(m_width); }
    bool isLight(int x, int y) const { return inkAt(x, y) == Ink::light; }

private:
    // What a tile's ink is: none when nothing in it stands out (the edge of
    // a highlighted row alone would otherwise pass for a stroke).
    enum class Ink : uchar { none, light, dark };

    Ink inkAt(int x, int y) const
    {
        return m_tileInk[std::size_t((y / tileSize) * m_columns + x / tileSize)];
    }

    static constexpr int radius = strokeWindow / 2;

    uchar *row(std::vector<uchar> &buffer, int index)
    {
        return buffer.data() + std::size_t(index) * std::size_t(m_width);
    }

    // Along a row: each pixel becomes op over the window centred on it.
    // (Widths are copied to locals and pointers marked unshared: bytes may
    // alias anything, and the loops only vectorise when they cannot.)
    template<typename Op> void across(const uchar *in, uchar *__restrict out, Op op)
    {
        const int w = m_width;
        uchar *__restrict padded = m_padded.data();
        std::copy_n(in, w, padded + radius);
        std::fill_n(padded, radius, in[0]);
        std::fill_n(padded + radius + w, radius, in[w - 1]);
        std::copy_n(padded, w, out);
        for (int k = 1; k <= 2 * radius; ++k) {
            const uchar *__restrict shifted = padded + k;
            for (int x = 0; x < w; ++x)
                out[x] = op(out[x], shifted[x]);
        }
    }

    // Down a column: row y of the output from the rows of `band` around it,
    // `band` holding the picture's rows from `bandFirst` on.
    template<typename Op> void down(std::vector<uchar> &band, int bandFirst, int y, uchar *__restrict out, Op op)
    {
        const int w = m_width;
        const int h = m_height;
        std::copy_n(row(band, std::clamp(y - radius, 0, h - 1) - bandFirst), w, out);
        for (int k = -radius + 1; k <= radius; ++k) {
            const uchar *__restrict in = row(band, std::clamp(y + k, 0, h - 1) - bandFirst);
            for (int x = 0; x < w; ++x)
                out[x] = op(out[x], in[x]);
        }
    }

    // Light when more pixels stand well above the tile's middle grey than
    // well below it, dark when fewer, none when none stands out. A tile
    // across the edge of a highlighted row holds two backgrounds, and
    // against one middle grey the smaller one would count as ink and outvote
    // the text (or, with no text, make strokes of the edge). So a pixel
    // counts only when it also stands out from the background of its own
    // row of the tile, which lies on one of them.
    static Ink inkOf(const QImage &gray, const QRect &tile)
    {
        const int middle = medianGray(gray, tile);
        int lighter = 0;
        int darker = 0;
        std::array<uchar, tileSize> row {};
        const std::size_t width = std::size_t(tile.width());
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            const uchar *line = gray.constScanLine(y) + tile.left();
            std::copy_n(line, width, row.begin());
            const int background = rowBackground(row.data(), width);
            const int above = std::max(middle, background) + inkContrast;
            const int below = std::min(middle, background) - inkContrast;
            for (std::size_t x = 0; x < width; ++x) {
                lighter += line[x] > above ? 1 : 0;
                darker += line[x] < below ? 1 : 0;
            }
        }
        if (lighter == 0 && darker == 0)
            return Ink::none;
        return lighter > darker ? Ink::light : Ink::dark;
    }

    // The grey a row segment is drawn on: its most frequent value. Small text
    // may cover more than half of a row, but its smoothed edges take many
    // values, the flat background one. (The middle value where nothing
    // repeats, as on a gradient.)
    static int rowBackground(uchar *values, std::size_t count)
    {
        // Insertion sort: a row of a tile is short.
        for (std::size_t i = 1; i < count; ++i) {
            const uchar v = values[i];
            std::size_t j = i;
            for (; j > 0 && values[j - 1] > v; --j)
                values[j] = values[j - 1];
            values[j] = v;
        }
        int best = values[count / 2];
        std::size_t bestRun = 2;
        for (std::size_t i = 0; i < count;) {
            std::size_t j = i;
            while (j < count && values[j] == values[i])
                ++j;
            if (j - i > bestRun) {
                best = values[i];
                bestRun = j - i;
            }
            i = j;
        }
        return best;
    }

    const QImage &m_gray;
    int m_width;
    int m_height;
    int m_columns;
    std::vector<Ink> m_tileInk;
    std::vector<uchar> m_padded;
    std::vector<uchar> m_acrossMost;
    std::vector<uchar> m_acrossLeast;
    std::vector<uchar> m_dilated;
    std::vector<uchar> m_eroded;
    std::vector<uchar> m_closedAcross;
    std::vector<uchar> m_openedAcross;
    std::vector<uchar> m_strength;
    int m_first = 0;
};

// A run of ink pixels in one row; runs that touch (diagonals included) belong
// to one glyph.
struct Run {
    int y;
    int left;
    int right; // inclusive
    int lighter; // pixels lighter than their background
    int parent;
};

int findRoot(std::vector<Run> &runs, int i)
{
    while (runs[std::size_t(i)].parent != i) {
        runs[std::size_t(i)].parent = runs[std::size_t(runs[std::size_t(i)].parent)].parent;
        i = runs[std::size_t(i)].parent;
    }
    return i;
}

void unite(std::vector<Run> &runs, int a, int b)
{
    a = findRoot(runs, a);
    b = findRoot(runs, b);
    if (a != b)
        runs[std::size_t(std::max(a, b))].parent = std::min(a, b);
}

struct Glyph {
    QRect box;
    int pixels = 0;
    int lighter = 0;
};

std::vector<Glyph> findGlyphs(const QImage &gray)
{
    Strokes strokes(gray);
    const int width = gray.width();
    const int height = gray.height();
    std::vector<Run> runs;
    std::vector<int> rowStarts;
    rowStarts.reserve(std::size_t(height) + 1);
    for (int first = 0; first < height; first += Strokes::bandRows) {
        const int last = std::min(height, first + Strokes::bandRows);
        strokes.computeBand(first, last);
        for (int y = first; y < last; ++y) {
            rowStarts.push_back(int(runs.size()));
            const uchar *strength = strokes.strength(y);
            int x = 0;
            while (x < width) {
                if (strength[x] <= inkContrast) {
                    ++x;
                    continue;
                }
                Run run {y, x, x, 0, int(runs.size())};
                while (x < width && strength[x] > inkContrast) {
                    run.lighter += strokes.isLight(x, y) ? 1 : 0;
                    run.right = x;
                    ++x;
                }
                runs.push_back(run);
            }
        }
    }
    rowStarts.push_back(int(runs.size()));

    // Each run joins the runs of the row above that it touches.
    for (int y = 1; y < height; ++y) {
        int above = rowStarts[std::size_t(y - 1)];
        const int aboveEnd = rowStarts[std::size_t(y)];
        for (int i = rowStarts[std::size_t(y)]; i < rowStarts[std::size_t(y + 1)]; ++i) {
            const Run &run = runs[std::size_t(i)];
            while (above < aboveEnd && runs[std::size_t(above)].right < run.left - 1)
                ++above;
            for (int j = above; j < aboveEnd && runs[std::size_t(j)].left <= run.right + 1; ++j)
                unite(runs, i, j);
        }
    }

    std::vector<int> glyphOfRoot(runs.size(), -1);
    std::vector<Glyph> glyphs;
    for (int i = 0; i < int(runs.size()); ++i) {
        const int root = findRoot(runs, i);
        int &index = glyphOfRoot[std::size_t(root)];
        if (index < 0) {
            index = int(glyphs.size());
            glyphs.emplace_back();
        }
        Glyph &glyph = glyphs[std::size_t(index)];
        const Run &run = runs[std::size_t(i)];
        const QRect box(QPoint(run.left, run.y), QPoint(run.right, run.y));
        glyph.box = glyph.box.isNull() ? box : glyph.box.united(box);
        glyph.pixels += run.right - run.left + 1;
        glyph.lighter += run.lighter;
    }
    return glyphs;
}

int medianHeight(const std::vector<Glyph> &glyphs)
{
    std::vector<int> heights;
    for (const Glyph &g : glyphs) {
        if (g.box.height() >= 3 && g.pixels >= 4)
            heights.push_back(g.box.height());
    }
    if (heights.empty())
        return 0;
    const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    return *middle;
}

// Rules, separators, solid blocks and panel edges are not text.
bool isTextLike(const Glyph &g, int typical)
{
    const int w = g.box.width();
    const int h = g.box.height();
    if (g.pixels < 2)
        return false;
    if (h > std::max(12 * typical, 150))
        return false;
    if (h <= std::max(2, typical / 4) && w > 4 * typical)
        return false;
    if (w <= 2 && h > 4 * typical)
        return false;
    const double density = double(g.pixels) / (double(w) * double(h));
    if (density > 0.9 && w > typical && h > typical)
        return false;
    // The thin outline of a button or a text field around its text.
    return !(density < 0.15 && w > 2 * typical && h > 3 * typical / 2);
}

struct Group {
    QRect box;
    int pixels = 0;
    int lighter = 0;

    void add(const Glyph &g)
    {
        box = box.isNull() ? g.box : box.united(g.box);
        pixels += g.pixels;
        lighter += g.lighter;
    }
    void add(const Group &other)
    {
        box = box.united(other.box);
        pixels += other.pixels;
        lighter += other.lighter;
    }
};

int verticalOverlap(const QRect &a, const QRect &b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

int horizontalGap(const QRect &a, const QRect &b)
{
    return std::max(a.left(), b.left()) - std::min(a.right(), b.right()) - 1;
}

// The widest gap between two glyphs of one line: about two line heights, so
// that word gaps and tabs stay inside a line and panels and columns do not.
int widestGap(const QRect &line, const QRect &glyph, int typical)
{
    const int height = std::min(std::max(line.height(), glyph.height()), 3 * typical);
    return std::max(2 * typical + 2, height * 3 / 2 + 2);
}

// A picture beside text (a photo, an avatar) has strokes enough to pass for
// one large glyph, and the lines level with it would join it into one line
// many times their height, which the reader cannot make out. Shapes whose
// heights differ more than threefold, the taller above three heights of the
// page's text, are never one line.
bool comparableHeights(const QRect &a, const QRect &b, int typical)
{
    const int taller = std::max(a.height(), b.height());
    return taller <= 3 * std::min(a.height(), b.height()) || taller <= 3 * typical;
}

bool sameLine(const QRect &a, const QRect &b, int typical)
{
    const int overlap = verticalOverlap(a, b);
    return overlap * 2 >= std::min(a.height(), b.height()) && horizontalGap(a, b) <= widestGap(a, b, typical)
        && comparableHeights(a, b, typical);
}

} // namespace

QImage TextLineFinder::grayImage(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    // Transparent pixels count as the white they would be shown on.
    if (image.hasAlphaChannel()) {
        QImage flattened(image.size(), QImage::Format_RGB32);
        flattened.fill(Qt::white);
        QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(flattened.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const int a = qAlpha(in[x]);
                out[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
            }
        }
        return flattened.convertToFormat(QImage::Format_Grayscale8);
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

std::vector<TextLineFinder::Line> TextLineFinder::findLines(const QImage &gray)
{
    if (gray.isNull() || gray.format() != QImage::Format_Grayscale8)
        return {};
    std::vector<Glyph> glyphs = findGlyphs(gray);
    const int typical = medianHeight(glyphs);
    if (typical == 0)
        return {};
    std::erase_if(glyphs, [typical](const Glyph &g) { return !isTextLike(g, typical); });

    // Letters first, left to right, each joining the line it overlaps most;
    // then the marks too small to say which line they sit on by themselves
    // (dots, commas, accents) join the nearest line.
    const auto isMark = [typical](const Glyph &g) { return g.box.height() * 5 <= typical * 2; };
    std::vector<const Glyph *> letters;
    std::vector<const Glyph *> marks;
    for (const Glyph &g : glyphs)
        (isMark(g) ? marks : letters).push_back(&g);
    std::sort(letters.begin(), letters.end(), [](const Glyph *a, const Glyph *b) {
        return std::pair(a->box.left(), a->box.top()) < std::pair(b->box.left(), b->box.top());
    });

    // Only lines that end within reach of the next letter can take it.
    const int reach = widestGap(QRect(0, 0, 1, 3 * typical), QRect(), typical);
    std::vector<Group> groups;
    std::vector<int> open;
    for (const Glyph *g : letters) {
        std::erase_if(open, [&](int i) { return groups[std::size_t(i)].box.right() + reach < g->box.left(); });
        int best = -1;
        double bestOverlap = 0;
        int bestGap = 0;
        for (int i : open) {
            const QRect &line = groups[std::size_t(i)].box;
            const int gap = g->box.left() - line.right() - 1;
            if (gap > widestGap(line, g->box, typical) || !comparableHeights(line, g->box, typical))
                continue;
            const double overlap
                = double(verticalOverlap(line, g->box)) / double(std::min(line.height(), g->box.height()));
            if (overlap < 0.5)
                continue;
            if (best < 0 || overlap > bestOverlap || (overlap == bestOverlap && gap < bestGap)) {
                best = i;
                bestOverlap = overlap;
                bestGap = gap;
            }
        }
        if (best < 0) {
            best = int(groups.size());
            groups.emplace_back();
            open.push_back(best);
        }
        groups[std::size_t(best)].add(*g);
    }

    const auto byTop = [](const Group &a, const Group &b) { return a.box.top() < b.box.top(); };
    std::sort(groups.begin(), groups.end(), byTop);
    int tallest = 0;
    for (const Group &group : groups)
        tallest = std::max(tallest, group.box.height());
    for (const Glyph *g : marks) {
        const QPoint centre = g->box.center();
        // Lines whose reach (half a line above, a third below) holds the mark.
        Group probe;
        probe.box = QRect(0, centre.y() - 2 * tallest, 1, 1);
        auto i = std::lower_bound(groups.begin(), groups.end(), probe, byTop);
        Group *best = nullptr;
        int bestDistance = 0;
        for (; i != groups.end() && i->box.top() <= centre.y() + tallest; ++i) {
            const QRect &line = i->box;
            const int h = line.height();
            if (centre.y() < line.top() - h / 2 || centre.y() > line.bottom() + h / 3)
                continue;
            const int gap = std::max(0, horizontalGap(line, g->box));
            if (gap > widestGap(line, g->box, typical))
                continue;
            const int distance = gap + std::abs(centre.y() - line.center().y());
            if (!best || distance < bestDistance) {
                best = &*i;
                bestDistance = distance;
            }
        }
        if (best) {
            best->add(*g);
        } else {
            Group alone;
            alone.add(*g);
            groups.insert(std::upper_bound(groups.begin(), groups.end(), alone, byTop), alone);
            tallest = std::max(tallest, alone.box.height());
        }
    }

    // Pieces of one line that met only through later glyphs (the dot of an
    // "i" seen before its stem) become one. Sorted by top, a piece can only
    // meet those that start above its bottom.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = i + 1; j < groups.size() && groups[j].box.top() <= groups[i].box.bottom();) {
            if (sameLine(groups[i].box, groups[j].box, typical)) {
                groups[i].add(groups[j]);
                groups.erase(groups.begin() + std::ptrdiff_t(j));
                j = i + 1;
            } else {
                ++j;
            }
        }
    }

    std::vector<Line> lines;
    for (const Group &group : groups) {
        // Specks, dots and dashes alone, and the strip of a dark button
        // between a light page and its light text, say nothing.
        if (group.box.height() * 5 <= typical * 2)
            continue;
        lines.push_back({group.box, group.lighter * 2 > group.pixels});
    }
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::pair(a.box.top(), a.box.left()) < std::pair(b.box.top(), b.box.left());
    });
    return lines;
}

QImage TextLineFinder::lineImage(
    const QImage &gray, const std::vector<Line> &lines, std::size_t index, bool darkOnLight, int *left)
{
    const Line &line = lines.at(index);
    const int margin = std::max(3, line.box.height() / 4);
    const QRect area = line.box.adjusted(-margin, -margin, margin, margin).intersected(gray.rect());
    if (left)
        *left = area.left();
    const uchar background = medianGray(gray, area);

    // The line reader scales a line to the height of its network from the
    // glyphs' box and a few pixels above and below, cut off where the
    // picture ends: a tight picture blows the glyphs up, and the network then
    // runs over half as many more columns for the same text. A flat band of
    // the line's background above and below keeps them at the size it reads
    // best at. (Sideways, more room only makes it see marks before the first
    // letter.)
    const int border = (line.box.height() + 1) / 2;
    QImage image(area.size() + QSize(0, 2 * border), QImage::Format_Grayscale8);
    image.fill(background);
    for (int y = 0; y < area.height(); ++y)
        std::copy_n(gray.constScanLine(area.top() + y) + area.left(), area.width(), image.scanLine(border + y));

    QRegion others;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != index && lines[i].box.intersects(area))
            others += lines[i].box.intersected(area);
    }
    others -= line.box;
    for (const QRect &r : others) {
        const QRect local = r.translated(QPoint(0, border) - area.topLeft());
        for (int y = local.top(); y <= local.bottom(); ++y)
            std::fill_n(image.scanLine(y) + local.left(), local.width(), background);
    }

    if (darkOnLight && line.lightOnDark)
        image.invertPixels();
    return image;
}

} // namespace framelark
