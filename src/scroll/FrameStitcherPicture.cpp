#include "scroll/FrameStitcher.h"

#include "imaging/ImageMemory.h"
#include "imaging/RegistrationPair.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// The picture as it is kept: strips of rows in memory of their own, and the
// ways it is handed over whole, in parts or scaled down.
namespace framelark {

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 largestPicture = 512 * mebibyte;

// Rows `first` to `first + count` of `rows`, in its own memory: the picture
// handed over keeps that memory alive. Null when the picture's header
// cannot be had.
QImage keptRows(const QImage &rows, int first, int count)
{
    auto *owner = new (std::nothrow) QImage(rows);
    if (!owner)
        return {};
    auto release = [](void *image) { delete static_cast<QImage *>(image); };
    QImage kept(owner->constScanLine(first), owner->width(), count, owner->bytesPerLine(), owner->format(), release,
        owner);
    if (kept.isNull())
        release(owner);
    return kept;
}

// The colour a column that stays is filled with below the first frame: the
// one it shows most between the frame's fixed rows.
QRgb fillOf(const QImage &frame, int x, const VerticalAlignment &alignment)
{
    std::vector<QRgb> column;
    for (int y = alignment.fixedTop; y < frame.height() - alignment.fixedBottom; y += 2)
        column.push_back(reinterpret_cast<const QRgb *>(frame.constScanLine(y))[x]);
    return registration::mostCommon(
        std::move(column), reinterpret_cast<const QRgb *>(frame.constScanLine(frame.height() - 1))[x]);
}

} // namespace

qint64 FrameStitcher::memoryBound()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return largestPicture;
    return std::min(largestPicture, qint64(pages) * pageSize / 16);
}

void FrameStitcher::cut(int rows)
{
    m_committedRows -= rows;
    while (rows > 0 && !m_strips.isEmpty()) {
        Strip &last = m_strips.last();
        if (last.used > rows) {
            last.used -= rows;
            return;
        }
        rows -= last.used;
        m_strips.removeLast();
    }
}

void FrameStitcher::appendRows(const QImage &frame, int from, int to, const VerticalAlignment &alignment)
{
    if (to <= from)
        return;
    // A copy of just these rows: the frame itself is let go with the next
    // one. In memory of their own, which goes back to the system as soon as
    // the rows are cut or handed over: from the heap, a capture's strips
    // stayed in the stitching worker's heap among the frames' passing copies.
    const int width = frame.width();
    QImage rows = allocateImageInSmallPages(QSize(width, to - from), frame.format());
    if (rows.isNull())
        rows = frame.copy(0, from, width, to - from);
    else
        for (int y = 0; y < rows.height(); ++y)
            std::memcpy(rows.scanLine(y), frame.constScanLine(from + y), size_t(width) * 4);
    m_fill.resize(size_t(width));
    m_hasFill.resize(size_t(width), false);
    for (int x = 0; x < width; ++x) {
        const bool stays = x < alignment.fixedLeft || x >= width - alignment.fixedRight;
        if (!stays) {
            m_hasFill[size_t(x)] = false;
            continue;
        }
        if (!m_hasFill[size_t(x)]) {
            m_fill[size_t(x)] = fillOf(frame, x, alignment);
            m_hasFill[size_t(x)] = true;
        }
        for (int y = 0; y < rows.height(); ++y)
            reinterpret_cast<QRgb *>(rows.scanLine(y))[x] = m_fill[size_t(x)];
    }
    m_strips.append({rows, to - from});
    m_committedRows += to - from;
}

void FrameStitcher::setTail(const QImage &frame, int rows)
{
    m_tail = rows > 0 ? frame.copy(0, frame.height() - rows, frame.width(), rows) : QImage();
}

const uchar *FrameStitcher::RowCursor::row(int y)
{
    if (y >= m_stitcher.m_committedRows)
        return m_stitcher.m_tail.constScanLine(y - m_stitcher.m_committedRows);
    const QList<Strip> &strips = m_stitcher.m_strips;
    while (y >= m_top + strips[m_strip].used) {
        m_top += strips[m_strip].used;
        ++m_strip;
    }
    return strips[m_strip].rows.constScanLine(y - m_top);
}

QImage FrameStitcher::image() const
{
    if (isEmpty())
        return {};
    const QSize pixels = size();
    QImage whole = allocateImage(pixels, m_reference.format());
    if (whole.isNull())
        return {};
    const size_t rowBytes = size_t(pixels.width()) * 4;
    int y = 0;
    for (const Strip &strip : m_strips)
        for (int r = 0; r < strip.used; ++r)
            std::memcpy(whole.scanLine(y++), strip.rows.constScanLine(r), rowBytes);
    for (int r = 0; r < m_tail.height(); ++r)
        std::memcpy(whole.scanLine(y++), m_tail.constScanLine(r), rowBytes);
    whole.setDevicePixelRatio(devicePixelRatio());
    return whole;
}

QList<QImage> FrameStitcher::takePicture()
{
    if (isEmpty())
        return {};
    // Only the picture's rows are needed from here on, and each strip goes
    // as soon as its rows are in the picture: the memory held stays near one
    // picture's rather than two.
    m_unconfirmed.reset();
    m_kept.reset();
    const QSize pixels = size();
    if (QImage whole = allocateImage(pixels, m_reference.format()); !whole.isNull()) {
        const size_t rowBytes = size_t(pixels.width()) * 4;
        int y = 0;
        while (!m_strips.isEmpty()) {
            const Strip strip = m_strips.takeFirst();
            for (int r = 0; r < strip.used; ++r)
                std::memcpy(whole.scanLine(y++), strip.rows.constScanLine(r), rowBytes);
        }
        for (int r = 0; r < m_tail.height(); ++r)
            std::memcpy(whole.scanLine(y++), m_tail.constScanLine(r), rowBytes);
        whole.setDevicePixelRatio(devicePixelRatio());
        reset();
        return {whole};
    }
    // Each part's rows leave the stitcher as the part takes them, so the
    // memory they held is there for the next part.
    constexpr int fewestRows = 256;
    const int width = m_reference.width();
    const size_t rowBytes = size_t(width) * 4;
    QList<QImage> parts;
    int remaining = size().height();
    int partRows = (remaining + 1) / 2;
    int skip = 0;
    int tailRow = 0;
    bool heapTried = false;
    // Once rows are handed over where they are stored, nothing is freed any
    // more for a new part to use: the rest go the same way.
    bool keepingAsStored = false;
    while (remaining > 0) {
        const QSize partSize(width, std::min(partRows, remaining));
        QImage part = keepingAsStored ? QImage() : allocateImage(partSize, m_reference.format());
        if (part.isNull() && !keepingAsStored && !std::exchange(heapTried, true)) {
            // The rows given back so far went to the heap, which keeps them
            // for the process: a part from there can reuse them where a
            // mapping of its own finds no room.
            malloc_trim(0);
            part = QImage(partSize, m_reference.format());
        }
        if (part.isNull()) {
            if (!keepingAsStored && partRows > fewestRows) {
                partRows = (partRows + 1) / 2;
                heapTried = false;
                continue;
            }
            // No memory for even a small part: the rows left are handed
            // over in the memory that holds them, a part for each strip.
            const QImage &rows = m_strips.isEmpty() ? m_tail : m_strips.first().rows;
            const int first = m_strips.isEmpty() ? tailRow : skip;
            const int count = m_strips.isEmpty() ? m_tail.height() - tailRow : m_strips.first().used - skip;
            QImage kept = keptRows(rows, first, count);
            if (kept.isNull())
                break;
            kept.setDevicePixelRatio(devicePixelRatio());
            parts.append(kept);
            remaining -= count;
            if (m_strips.isEmpty())
                tailRow += count;
            else
                m_strips.removeFirst();
            skip = 0;
            keepingAsStored = true;
            continue;
        }
        for (int y = 0; y < part.height(); ++y) {
            if (m_strips.isEmpty()) {
                std::memcpy(part.scanLine(y), m_tail.constScanLine(tailRow++), rowBytes);
                continue;
            }
            std::memcpy(part.scanLine(y), m_strips.first().rows.constScanLine(skip), rowBytes);
            if (++skip == m_strips.first().used) {
                m_strips.removeFirst();
                skip = 0;
            }
        }
        remaining -= part.height();
        part.setDevicePixelRatio(devicePixelRatio());
        parts.append(part);
    }
    reset();
    return parts;
}

QImage FrameStitcher::preview(QSize bound) const
{
    if (isEmpty() || bound.isEmpty())
        return {};
    const QSize pixels = size();
    const double scale = std::min({1.0, double(bound.width()) / pixels.width(), double(bound.height()) / pixels.height()});
    const int width = std::max(1, int(std::lround(pixels.width() * scale)));
    const int height = std::max(1, int(std::lround(pixels.height() * scale)));
    QImage small(width, height, QImage::Format_RGB32);
    // Two sample positions across each output pixel, in both directions.
    std::vector<int> columns(size_t(width) * 2);
    for (int x = 0; x < width; ++x)
        for (int s = 0; s < 2; ++s)
            columns[size_t(x) * 2 + size_t(s)]
                = std::min(pixels.width() - 1, int((x + 0.25 + 0.5 * s) * pixels.width() / double(width)));
    RowCursor cursor(*this);
    for (int y = 0; y < height; ++y) {
        const int y0 = std::min(pixels.height() - 1, int((y + 0.25) * pixels.height() / double(height)));
        const int y1 = std::min(pixels.height() - 1, int((y + 0.75) * pixels.height() / double(height)));
        const auto *a = reinterpret_cast<const QRgb *>(cursor.row(y0));
        const auto *b = reinterpret_cast<const QRgb *>(cursor.row(y1));
        auto *out = reinterpret_cast<QRgb *>(small.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p[4] = {a[columns[size_t(x) * 2]], a[columns[size_t(x) * 2 + 1]], b[columns[size_t(x) * 2]],
                b[columns[size_t(x) * 2 + 1]]};
            int red = 0;
            int green = 0;
            int blue = 0;
            for (const QRgb c : p) {
                red += qRed(c);
                green += qGreen(c);
                blue += qBlue(c);
            }
            out[x] = qRgb((red + 2) / 4, (green + 2) / 4, (blue + 2) / 4);
        }
    }
    return small;
}

} // namespace framelark
