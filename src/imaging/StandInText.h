#pragma once

#include "imaging/NoiseOverlay.h"
#include "imaging/RedactionNoise.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

namespace framelark {

// What a secure redaction (a pixellation, a secure blur) shows in place of
// the pixels it covers: made-up lines of text, drawn from randomness alone,
// in the colours of the page around the area. Nothing of what lies under the
// area goes into it, so no guess of what it held, however well the guesser
// knows this code, matches the result better than another: two pictures that
// differ only under the area come out the same, pixel for pixel. The look
// stays that of hidden text: cells or a soft blur in the page's background
// and ink colours, darker where the lines run.
class StandInText
{
public:
    // A premultiplied pixel as four numbers, one per byte in memory order
    // (alpha last on a little-endian machine), each 0 to 255.
    using Colour = std::array<float, 4>;

    // The page around an area, read from a ring of pixels just outside it:
    // what the picture shows there anyway.
    class Surroundings
    {
    public:
        // The ring `width` pixels wide around `area` (within `image`, a
        // premultiplied 32-bit picture), leaving out the pixels inside any
        // of `hidden` (other redactions, whose pixels must not show through).
        // The sides' colours are smoothed along each side over about
        // `smoothing` pixels. Without any ring pixel (the area covers the
        // picture), a light page with dark ink.
        static Surroundings around(
            const QImage &image, QRect area, int width, double smoothing, const QList<QRect> &hidden);

        // The ring's most common colour, and the colour of the text on the
        // page: the ring's ink where it has some, else a dark or light shade
        // of the background, whichever stands out from it.
        const Colour &background() const { return m_background; }
        const Colour &ink() const { return m_ink; }
        // The page under (x, y), relative to the area's top-left corner: the
        // four sides' background blended across the area, so that a gradient
        // or a band of another colour carries on through it.
        Colour pageAt(double x, double y) const;
        // pageAt() for the centres of every pixel of row `y` of the area.
        void pageRow(int y, Colour *row) const;

    private:
        Colour m_background {};
        Colour m_ink {};
        int m_width = 0;
        int m_height = 0;
        std::vector<Colour> m_top;
        std::vector<Colour> m_bottom;
        std::vector<Colour> m_left;
        std::vector<Colour> m_right;
    };

    // Made-up text for an area of `size` pixels that is shown at a grain of
    // about `unit` pixels (a cell size, a blur radius): one line for an area
    // up to a few units tall, more for taller ones, every size and place
    // drawn from `random` for `stream`. The same text at another scale (the
    // editor's view of it) has the same lines and words, scaled.
    StandInText(QSize size, double unit, const RedactionNoise &random, std::uint64_t stream);

    // The share of ink (0 to 1) in the pixels [left, right) x [top, bottom)
    // of the area.
    double inkIn(int left, int right, int top, int bottom) const;

    // The text blurred by a Gaussian: each line's ink across and down.
    class Blurred
    {
    public:
        // The ink of the pixels of row `y` of the area.
        void inkRow(int y, float *row) const;

    private:
        friend class StandInText;
        std::vector<std::vector<float>> m_across;
        std::vector<std::vector<float>> m_down;
    };
    Blurred blurred(double sigma) const;

private:
    struct Line {
        std::vector<double> columns; // ink per pixel column
        std::vector<double> rows; // ink per pixel row
        std::vector<double> columnSums; // running sums, one longer
        std::vector<double> rowSums;
    };

    QSize m_size;
    std::vector<Line> m_lines;
};

namespace StandIn {

// Cuts `area` of `image` (RGB32 or ARGB32_Premultiplied) into square cells
// of `cellSize` pixels whose corners lie on the grid through `gridOrigin` (a
// pixel belongs to the cell that holds its centre) and fills each with the
// page's colour mixed with the ink by the made-up text's share of ink in
// the cell, moved a little by a random factor of its own. `grain`, when
// given, is laid over the cells. False when `cellSize` is not a positive
// number, memory runs out or the format is not one of the above; `image` is
// then unchanged.
bool pixellate(QImage &image, QRect area, QPointF gridOrigin, double cellSize, const StandInText::Surroundings &page,
    const RedactionNoise &random, std::uint64_t stream, const NoiseOverlay *grain);

// Fills `area` of `image` with the page's colours and the made-up text
// blurred by `sigma`, with `grain` over it. False as pixellate() is.
bool blur(QImage &image, QRect area, double sigma, const StandInText::Surroundings &page, const RedactionNoise &random,
    std::uint64_t stream, const NoiseOverlay *grain);

} // namespace StandIn

} // namespace framelark
