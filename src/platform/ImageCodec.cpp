#include "platform/ImageCodec.h"

#include "platform/DeflateStreams.h"
#include "platform/PlatformLogging.h"

#include "imaging/ImageMemory.h"
#include "imaging/ParallelRows.h"

#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <libdeflate.h>
#include <turbojpeg.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace framelark {

namespace {

// libdeflate level for PNG data. On screenshots (flat areas, text, some
// photo) level 1 already matches zlib's default size; the higher levels
// shave a few percent for two to three times the work.
constexpr int kPngDeflateLevel = 1;

// Hot loops are built twice, for AVX2 and for any x86-64, and picked when the
// library loads.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FRAMELARK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FRAMELARK_VECTOR_CLONES
#endif

void putBigEndian(uint8_t *at, quint32 value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// Writes bytes one after another into memory that has room for them all.
class ByteWriter
{
public:
    explicit ByteWriter(uint8_t *begin)
        : m_begin(begin)
        , m_at(begin)
    { }
    void append(const void *data, size_t size)
    {
        if (size > 0)
            std::memcpy(m_at, data, size);
        m_at += size;
    }
    void appendBigEndian(quint32 value)
    {
        putBigEndian(m_at, value);
        m_at += 4;
    }
    // Where the next byte goes; `skip` passes over bytes written there by
    // another hand.
    uint8_t *at() const { return m_at; }
    void skip(size_t size) { m_at += size; }
    size_t written() const { return size_t(m_at - m_begin); }

private:
    uint8_t *m_begin;
    uint8_t *m_at;
};

// The bytes a chunk adds to its data: length, type and checksum.
constexpr size_t kChunkFrame = 12;

void appendChunk(ByteWriter &out, const char type[4], const uint8_t *data, size_t size)
{
    out.appendBigEndian(quint32(size));
    out.append(type, 4);
    out.append(data, size);
    quint32 crc = libdeflate_crc32(0, type, 4);
    if (size > 0)
        crc = libdeflate_crc32(crc, data, size);
    out.appendBigEndian(crc);
}

// The density a file should state, in dots per metre: the picture's own
// times its device pixel ratio, since a picture at ratio 2 holds twice the
// pixels of the points it covered (96 dpi for each point by default). A
// viewer then shows the picture at the size it had on screen. None when the
// picture states none.
std::optional<std::pair<quint32, quint32>> fileDensity(const QImage &image)
{
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    const double x = std::round(image.dotsPerMeterX() * ratio);
    const double y = std::round(image.dotsPerMeterY() * ratio);
    constexpr double most = std::numeric_limits<qint32>::max();
    if (!(x > 0 && y > 0 && x <= most && y <= most))
        return std::nullopt;
    return std::pair {quint32(x), quint32(y)};
}

// Makes the JFIF header the encoder wrote state the density in dots per
// inch.
void setJfifDensity(uint8_t *header, size_t size, std::pair<quint32, quint32> dotsPerMeter)
{
    // SOI, APP0 marker, length, "JFIF\0", version, units, X and Y density.
    constexpr size_t unitsAt = 13;
    const QByteArrayView jpeg(header, qsizetype(size));
    if (size < unitsAt + 5 || !jpeg.startsWith("\xFF\xD8\xFF\xE0") || jpeg.sliced(6, 5) != QByteArrayView("JFIF\0", 5))
        return;
    const auto dpi = [](quint32 dpm) { return quint16(std::clamp(std::lround(dpm * 0.0254), 1L, 65535L)); };
    header[unitsAt] = 1; // dots per inch
    qToBigEndian(dpi(dotsPerMeter.first), header + unitsAt + 1);
    qToBigEndian(dpi(dotsPerMeter.second), header + unitsAt + 3);
}

// True when every pixel of a 32-bit image with alpha (ARGB32 or its
// premultiplied form) is fully opaque.
bool allOpaque32(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        quint32 all = 0xff000000u;
        for (int x = 0; x < image.width(); ++x)
            all &= row[x];
        if ((all & 0xff000000u) != 0xff000000u)
            return false;
    }
    return true;
}

// The picture in one of the three layouts the row writer reads: 32-bit
// pixels written as RGB (opaque) or RGBA, or packed RGB bytes.
struct PngSource {
    enum Layout { Rgb32ToRgb, Argb32ToRgba, PackedRgb };
    QImage image;
    Layout layout = Rgb32ToRgb;
    int bytesPerPixel() const { return layout == Argb32ToRgba ? 4 : 3; }
};

PngSource pngSource(const QImage &image)
{
    if (!image.hasAlphaChannel()) {
        if (image.format() == QImage::Format_RGB888)
            return {image, PngSource::PackedRgb};
        if (image.format() == QImage::Format_RGB32)
            return {image, PngSource::Rgb32ToRgb};
        return {image.convertToFormat(QImage::Format_RGB32), PngSource::Rgb32ToRgb};
    }
    QImage argb = image;
    if (argb.format() != QImage::Format_ARGB32 && argb.format() != QImage::Format_ARGB32_Premultiplied)
        argb = argb.convertToFormat(QImage::Format_ARGB32);
    // A picture that only could hold transparency is written as plain RGB.
    if (allOpaque32(argb))
        return {argb, PngSource::Rgb32ToRgb};
    if (argb.format() != QImage::Format_ARGB32)
        argb = argb.convertToFormat(QImage::Format_ARGB32);
    return {argb, PngSource::Argb32ToRgba};
}

#if defined(__x86_64__) && defined(__GNUC__)
#define FRAMELARK_SSSE3_SHUFFLES 1

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Reorders the bytes of four pixels at a time; returns how many pixels it
// did. Stores are 16 bytes wide, so the last few pixels are left to the
// caller rather than writing past the row.
__attribute__((target("ssse3"))) size_t shufflePixels(const QRgb *src, uint8_t *dst, size_t width, bool alpha)
{
    // In memory a QRgb is B, G, R, A.
    const __m128i toRgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m128i toRgba = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t x = 0;
    if (alpha) {
        for (; x + 4 <= width; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 4 * x), _mm_shuffle_epi8(pixels, toRgba));
        }
    } else {
        for (; x + 6 <= width; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 3 * x), _mm_shuffle_epi8(pixels, toRgb));
        }
    }
    return x;
}
#endif

void rgb32ToRgb(const QRgb *__restrict src, uint8_t *__restrict dst, size_t width)
{
    size_t x = 0;
#ifdef FRAMELARK_SSSE3_SHUFFLES
    if (hasSsse3())
        x = shufflePixels(src, dst, width, false);
#endif
    for (; x < width; ++x) {
        dst[3 * x] = uint8_t(src[x] >> 16);
        dst[3 * x + 1] = uint8_t(src[x] >> 8);
        dst[3 * x + 2] = uint8_t(src[x]);
    }
}

void argb32ToRgba(const QRgb *__restrict src, uint8_t *__restrict dst, size_t width)
{
    size_t x = 0;
#ifdef FRAMELARK_SSSE3_SHUFFLES
    if (hasSsse3())
        x = shufflePixels(src, dst, width, true);
#endif
    for (; x < width; ++x) {
        dst[4 * x] = uint8_t(src[x] >> 16);
        dst[4 * x + 1] = uint8_t(src[x] >> 8);
        dst[4 * x + 2] = uint8_t(src[x]);
        dst[4 * x + 3] = uint8_t(src[x] >> 24);
    }
}

// Bytes read as signed values, summed: the usual estimate of how well a
// filtered row will compress (smaller is better).
inline uint32_t magnitude(uint8_t value)
{
    const int8_t signedValue = int8_t(value);
    return uint8_t(signedValue < 0 ? -signedValue : signedValue);
}

// The signed sums of the row filtered by "up" (minus the row above) and by
// "sub" (minus the pixel to the left).
FRAMELARK_VECTOR_CLONES
void filterSums(const uint8_t *__restrict cur, const uint8_t *__restrict left, const uint8_t *__restrict prev, size_t n,
    uint32_t *upSum, uint32_t *subSum)
{
    uint32_t up = 0;
    uint32_t sub = 0;
    for (size_t i = 0; i < n; ++i) {
        up += magnitude(uint8_t(cur[i] - prev[i]));
        sub += magnitude(uint8_t(cur[i] - left[i]));
    }
    *upSum = up;
    *subSum = sub;
}

FRAMELARK_VECTOR_CLONES
void subtractRow(const uint8_t *__restrict cur, const uint8_t *__restrict reference, uint8_t *__restrict out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(cur[i] - reference[i]);
}

// Turns the picture into PNG's filtered rows: a filter byte, then the row.
// Each row takes "up" or "sub", whichever has the smaller signed sum. On
// screenshots the other three filters rarely win, and where the estimate
// picks them the file mostly grows; checking only these two halves the work.
class RowFilter
{
public:
    explicit RowFilter(const PngSource &source)
        : m_source(source)
        , m_bpp(size_t(source.bytesPerPixel()))
        , m_rowBytes(size_t(source.image.width()) * m_bpp)
    {
        // Rows are kept with one pixel of zeros in front: the row shifted by
        // one pixel is then the "left" of every pixel, the first one included.
        for (auto &row : m_rows)
            row.assign(m_bpp + m_rowBytes, 0);
    }

    size_t filteredRowBytes() const { return m_rowBytes + 1; }

    // Rows are filtered in order, starting at any row.
    void filterRow(int y, uint8_t *out)
    {
        if (y != m_nextRow) {
            if (y == 0)
                std::fill(m_rows[1].begin(), m_rows[1].end(), 0);
            else
                readRow(y - 1, m_rows[1].data() + m_bpp);
        }
        m_nextRow = y + 1;
        std::swap(m_rows[0], m_rows[1]);
        uint8_t *padded = m_rows[1].data();
        const uint8_t *cur = padded + m_bpp;
        const uint8_t *prev = m_rows[0].data() + m_bpp;
        readRow(y, padded + m_bpp);

        uint32_t upSum = 0;
        uint32_t subSum = 0;
        filterSums(cur, padded, prev, m_rowBytes, &upSum, &subSum);
        const bool up = upSum <= subSum;
        out[0] = up ? 2 : 1;
        subtractRow(cur, up ? prev : padded, out + 1, m_rowBytes);
    }

private:
    void readRow(int y, uint8_t *dst) const
    {
        const uchar *src = m_source.image.constScanLine(y);
        const size_t width = size_t(m_source.image.width());
        switch (m_source.layout) {
        case PngSource::Rgb32ToRgb:
            rgb32ToRgb(reinterpret_cast<const QRgb *>(src), dst, width);
            break;
        case PngSource::Argb32ToRgba:
            argb32ToRgba(reinterpret_cast<const QRgb *>(src), dst, width);
            break;
        case PngSource::PackedRgb:
            std::memcpy(dst, src, m_rowBytes);
            break;
        }
    }

    const PngSource &m_source;
    size_t m_bpp;
    size_t m_rowBytes;
    std::array<std::vector<uint8_t>, 2> m_rows;
    int m_nextRow = -1;
};

// Working memory of one encoding. From a quarter of a megabyte on it is a
// mapping of its own (see ScratchBuffer), backed by huge pages where the
// kernel gives them, and unmapped when the encoding is done: taken from the
// heap of the thread that encodes, it stayed there after the program went
// idle, a huge page kept resident in each thread's heap.
class Scratch
{
public:
    Scratch() = default;
    explicit Scratch(size_t size)
    {
        try {
            m_buffer.emplace(std::max<size_t>(size, 1));
        } catch (const std::bad_alloc &) { }
    }
    uint8_t *get() const { return m_buffer ? static_cast<uint8_t *>(m_buffer->data()) : nullptr; }
    explicit operator bool() const { return m_buffer.has_value(); }

private:
    std::optional<ScratchBuffer> m_buffer;
};

// One encoding at a time, of whatever kind, in the whole process: a
// capture's history record and its card's save used to encode at once, each
// with every core, and needed twice the memory just when a tall picture
// left little of it.
std::mutex &encodingTurn()
{
    static std::mutex turn;
    return turn;
}

// A band of rows is filtered and compressed on its own, and the bands'
// deflate streams are joined into one: every stream but the last loses its
// final-block mark and gains an empty stored block, which brings the next
// one to a byte boundary. Bands hold 1 to 4 MiB of filtered rows, enough to
// keep the cores busy on a screen-sized picture; a taller one goes through
// in rounds of bands, so that what an encoding holds besides the picture
// and its file stays the same whatever the picture's height.
constexpr size_t kSmallestBandBytes = size_t(1) << 20;
constexpr size_t kLargestBandBytes = size_t(4) << 20;
constexpr int kMaximumBands = 8;

struct CompressorDeleter {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

// The memory one band is worked in, kept from round to round.
struct BandWorker {
    Scratch filtered;
    Scratch compressed;
    size_t compressedBound = 0;
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    // The band of this round.
    int firstRow = 0;
    int rowCount = 0;
    bool last = false;
    size_t compressedSize = 0;
    std::optional<DeflateEnd> end;
    bool ok = false;
    bool outOfMemory = false;

    // Null when the memory for bands of `rows` rows cannot be had.
    static std::unique_ptr<BandWorker> make(int rows, size_t filteredRow)
    {
        auto worker = std::make_unique<BandWorker>();
        worker->compressor.reset(libdeflate_alloc_compressor(kPngDeflateLevel));
        if (!worker->compressor)
            return nullptr;
        const size_t bytes = size_t(rows) * filteredRow;
        worker->filtered = Scratch(bytes);
        worker->compressedBound = libdeflate_deflate_compress_bound(worker->compressor.get(), bytes);
        worker->compressed = Scratch(worker->compressedBound);
        if (!worker->filtered || !worker->compressed)
            return nullptr;
        return worker;
    }

    // Runs on a worker thread: nothing may escape it, memory that cannot be
    // had included, which fails the band instead.
    void run(const PngSource &source, size_t filteredRow) noexcept
    {
        ok = false;
        outOfMemory = false;
        try {
            compress(source, filteredRow);
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
        }
    }

private:
    void compress(const PngSource &source, size_t filteredRow)
    {
        RowFilter filter(source);
        for (int y = 0; y < rowCount; ++y)
            filter.filterRow(firstRow + y, filtered.get() + size_t(y) * filteredRow);
        compressedSize = libdeflate_deflate_compress(
            compressor.get(), filtered.get(), size_t(rowCount) * filteredRow, compressed.get(), compressedBound);
        if (compressedSize == 0)
            return;
        end.reset();
        if (!last) {
            end = findDeflateEnd(compressed.get(), compressedSize);
            if (!end)
                return;
        }
        ok = true;
    }
};

// The file as it is written: it grows as the bands come, moved rather than
// copied when it must.
class GrowingFile
{
public:
    // Null when not even a small start can be had.
    static std::optional<GrowingFile> make(size_t wanted)
    {
        for (size_t capacity : {wanted, std::min<size_t>(wanted, size_t(1) << 20)}) {
            try {
                return GrowingFile(capacity);
            } catch (const std::bad_alloc &) { }
        }
        return std::nullopt;
    }

    // Room for `bytes` more at at(); false when the memory cannot be had.
    bool reserve(size_t bytes)
    {
        if (m_size + bytes <= m_capacity)
            return true;
        for (size_t capacity : {std::max(m_size + bytes, m_capacity + m_capacity / 2), m_size + bytes}) {
            try {
                m_buffer->grow(capacity);
                m_capacity = capacity;
                return true;
            } catch (const std::bad_alloc &) { }
        }
        return false;
    }
    uint8_t *begin() const { return static_cast<uint8_t *>(m_buffer->data()); }
    uint8_t *at() const { return begin() + m_size; }
    size_t size() const { return m_size; }
    void advance(size_t bytes) { m_size += bytes; }
    std::shared_ptr<ScratchBuffer> take() { return std::move(m_buffer); }

private:
    explicit GrowingFile(size_t capacity)
        : m_buffer(std::make_shared<ScratchBuffer>(capacity))
        , m_capacity(capacity)
    { }

    std::shared_ptr<ScratchBuffer> m_buffer;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

// Workers for bands of `bandRows` rows, as many as wanted and the memory
// allows; with none to be had, bands of fewer rows. Empty when not even one
// row fits.
std::vector<std::unique_ptr<BandWorker>> bandWorkers(int wanted, int &bandRows, size_t filteredRow)
{
    std::vector<std::unique_ptr<BandWorker>> workers;
    for (;;) {
        while (int(workers.size()) < wanted) {
            std::unique_ptr<BandWorker> worker = BandWorker::make(bandRows, filteredRow);
            if (!worker)
                break;
            workers.push_back(std::move(worker));
        }
        if (!workers.empty() || bandRows == 1)
            return workers;
        bandRows = (bandRows + 1) / 2;
    }
}

struct TurboJpegDeleter {
    void operator()(void *handle) const { tjDestroy(handle); }
};

} // namespace

EncodedImage::EncodedImage(std::shared_ptr<const ScratchBuffer> memory, qsizetype size)
    : m_memory(std::move(memory))
    , m_size(size)
{ }

const char *EncodedImage::data() const
{
    return m_memory ? static_cast<const char *>(m_memory->data()) : nullptr;
}

std::optional<EncodedImage> encodePng(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const std::lock_guard turn(encodingTurn());
    const PngSource source = pngSource(image);
    if (source.image.isNull()) {
        qCWarning(lcPlatform) << "PNG encoding failed: could not convert the picture" << image.size();
        return std::nullopt;
    }
    const int height = source.image.height();
    const size_t filteredRow = size_t(source.image.width()) * size_t(source.bytesPerPixel()) + 1;
    const size_t filteredSize = filteredRow * size_t(height);

    const std::optional<std::pair<quint32, quint32>> density = fileDensity(image);
    constexpr size_t signatureBytes = 8;
    constexpr size_t headerBytes = 13;
    constexpr size_t densityBytes = 9;
    // The chunks before the IDAT chunk are written at the end, in room left
    // for them, once the stream's size is known; the stream goes into its
    // place in the file as its bands come. The file comes first: without it
    // there is nothing to encode into. Screenshots mostly compress to a
    // tenth or less.
    const size_t beforeIdat
        = signatureBytes + kChunkFrame + headerBytes + (density ? kChunkFrame + densityBytes : 0) + 8;
    const size_t afterIdat = 4 + kChunkFrame;
    std::optional<GrowingFile> file = GrowingFile::make(beforeIdat + 2 + filteredSize / 8 + afterIdat);
    if (!file) {
        qCWarning(lcPlatform) << "PNG encoding failed: out of memory for the file of" << image.size();
        return std::nullopt;
    }
    file->advance(beforeIdat);
    std::memcpy(file->at(), "\x78\x01", 2); // deflate, 32 KiB window, fastest
    file->advance(2);

    // As many bands as cores for a screen-sized picture, bands as large as
    // allowed for a taller one, and as many workers as the memory allows.
    // One core is left to the main thread and the display server where
    // there are more than two: an encoding often starts just as a window
    // closes or changes (a save dialog confirmed, a card going), and the
    // window must not wait for a core while it is drawn.
    const int cores = std::clamp(usableCores() > 2 ? usableCores() - 1 : usableCores(), 1, kMaximumBands);
    const size_t bandBytes = std::clamp(filteredSize / size_t(cores), kSmallestBandBytes, kLargestBandBytes);
    int bandRows = int(std::clamp<size_t>(bandBytes / filteredRow, 1, size_t(height)));
    const int wanted = std::min(cores, (height + bandRows - 1) / bandRows);
    std::vector<std::unique_ptr<BandWorker>> workers = bandWorkers(wanted, bandRows, filteredRow);

    quint32 adler = 1;
    quint32 idatCrc = libdeflate_crc32(0, "IDAT", 4);
    for (int nextRow = 0; nextRow < height;) {
        if (workers.empty()) {
            qCWarning(lcPlatform) << "PNG encoding failed: out of memory for" << image.size();
            return std::nullopt;
        }
        size_t used = 0;
        for (; used < workers.size() && nextRow < height; ++used) {
            BandWorker &worker = *workers[used];
            worker.firstRow = nextRow;
            worker.rowCount = std::min(bandRows, height - nextRow);
            nextRow += worker.rowCount;
            worker.last = nextRow >= height;
        }
        std::vector<std::thread> helpers;
        for (size_t i = 1; i < used; ++i) {
            try {
                helpers.emplace_back([&, i] { workers[i]->run(source, filteredRow); });
            } catch (const std::system_error &) {
                // No thread to be had, or no memory for one: this one does
                // the band itself.
                workers[i]->run(source, filteredRow);
            } catch (const std::bad_alloc &) {
                workers[i]->run(source, filteredRow);
            }
        }
        workers[0]->run(source, filteredRow);
        for (std::thread &helper : helpers)
            helper.join();
        for (size_t i = 0; i < used; ++i) {
            const BandWorker &band = *workers[i];
            if (band.outOfMemory) {
                qCWarning(lcPlatform) << "PNG encoding failed: out of memory for" << image.size();
                return std::nullopt;
            }
            if (!band.ok) {
                qCWarning(lcPlatform) << "PNG encoding failed: compression failed for" << image.size();
                return std::nullopt;
            }
            const size_t needed = band.compressedSize + deflateJoinBytes + 4 + afterIdat;
            if (!file->reserve(needed)) {
                // The file before speed: the workers done with this round
                // give their memory back, and fewer go on.
                for (size_t done = 0; done < i; ++done)
                    workers[done].reset();
                if (!file->reserve(needed)) {
                    qCWarning(lcPlatform) << "PNG encoding failed: out of memory for the file of" << image.size();
                    return std::nullopt;
                }
            }
            const size_t written = writeDeflateStream(
                file->at(), band.compressed.get(), band.compressedSize, band.last ? std::nullopt : band.end);
            file->advance(written);
            adler = libdeflate_adler32(adler, band.filtered.get(), size_t(band.rowCount) * filteredRow);
        }
        std::erase(workers, nullptr);
    }
    {
        ByteWriter tail(file->at());
        tail.appendBigEndian(adler);
        file->advance(tail.written());
    }
    const size_t idatSize = file->size() - beforeIdat;
    if (idatSize > size_t(std::numeric_limits<qint32>::max())) {
        qCWarning(lcPlatform) << "PNG encoding failed: the picture's data is too large for PNG" << image.size();
        return std::nullopt;
    }
    uint8_t *const idat = file->begin() + beforeIdat;
    idatCrc = libdeflate_crc32(idatCrc, idat, idatSize);
    {
        ByteWriter tail(file->at());
        tail.appendBigEndian(idatCrc);
        appendChunk(tail, "IEND", nullptr, 0);
        file->advance(tail.written());
    }

    ByteWriter out(file->begin());
    out.append("\x89PNG\r\n\x1a\n", signatureBytes);

    uint8_t header[headerBytes];
    putBigEndian(header, quint32(source.image.width()));
    putBigEndian(header + 4, quint32(height));
    header[8] = 8; // bits per channel
    header[9] = source.layout == PngSource::Argb32ToRgba ? 6 : 2; // RGBA : RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    appendChunk(out, "IHDR", header, sizeof header);

    if (density) {
        uint8_t physical[densityBytes];
        putBigEndian(physical, density->first);
        putBigEndian(physical + 4, density->second);
        physical[8] = 1; // per metre
        appendChunk(out, "pHYs", physical, sizeof physical);
    }
    out.appendBigEndian(quint32(idatSize));
    out.append("IDAT", 4);
    const size_t size = file->size();
    return EncodedImage(file->take(), qsizetype(size));
}

std::optional<EncodedImage> encodeJpeg(const QImage &image, double quality)
{
    if (image.isNull())
        return std::nullopt;
    const std::lock_guard turn(encodingTurn());
    if (image.width() > jpegMaximumSide || image.height() > jpegMaximumSide) {
        qCWarning(lcPlatform) << "JPEG encoding failed: picture too large" << image.size();
        return std::nullopt;
    }

    // JPEG has no transparency: transparent parts show white, as on a page.
    QImage pixels = image;
    int pixelFormat = TJPF_BGRX;
    switch (pixels.format()) {
    case QImage::Format_RGB32:
        break;
    case QImage::Format_RGB888:
        pixelFormat = TJPF_RGB;
        break;
    case QImage::Format_RGBX8888:
        pixelFormat = TJPF_RGBX;
        break;
    case QImage::Format_Grayscale8:
        pixelFormat = TJPF_GRAY;
        break;
    default:
        if (pixels.hasAlphaChannel()) {
            if (pixels.format() != QImage::Format_ARGB32 && pixels.format() != QImage::Format_ARGB32_Premultiplied)
                pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (!allOpaque32(pixels)) {
                QImage flat(pixels.size(), QImage::Format_RGB32);
                flat.fill(Qt::white);
                QPainter painter(&flat);
                painter.drawImage(0, 0, pixels);
                painter.end();
                pixels = flat;
            }
        } else {
            pixels = pixels.convertToFormat(QImage::Format_RGB32);
        }
        break;
    }
    if (pixels.isNull()) {
        qCWarning(lcPlatform) << "JPEG encoding failed: could not convert the picture";
        return std::nullopt;
    }
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    if (pixelFormat == TJPF_BGRX)
        pixelFormat = TJPF_XRGB;
#endif

    if (!std::isfinite(quality))
        quality = 0.9;
    const int jpegQuality = std::clamp(int(std::lround(quality * 100)), 1, 100);
    // The usual 2x2 chroma subsampling: full-resolution chroma makes files
    // about a fifth larger and encoding slower.
    const int subsampling = pixelFormat == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_420;

    const std::unique_ptr<void, TurboJpegDeleter> handle(tjInitCompress());
    if (!handle) {
        qCWarning(lcPlatform) << "JPEG encoding failed:" << tjGetErrorStr();
        return std::nullopt;
    }
    // The file is written into memory of its own, of the largest size it
    // can have; only the pages written become resident.
    const unsigned long most = tjBufSize(pixels.width(), pixels.height(), subsampling);
    std::shared_ptr<ScratchBuffer> file;
    try {
        if (most == static_cast<unsigned long>(-1))
            throw std::bad_alloc();
        file = std::make_shared<ScratchBuffer>(size_t(most));
    } catch (const std::bad_alloc &) {
        qCWarning(lcPlatform) << "JPEG encoding failed: out of memory for" << pixels.size();
        return std::nullopt;
    }
    auto *jpeg = static_cast<unsigned char *>(file->data());
    unsigned long jpegSize = most;
    const int status = tjCompress2(handle.get(), pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()),
        pixels.height(), pixelFormat, &jpeg, &jpegSize, subsampling, jpegQuality, TJFLAG_NOREALLOC);
    if (status != 0) {
        qCWarning(lcPlatform) << "JPEG encoding failed:" << tjGetErrorStr2(handle.get());
        return std::nullopt;
    }
    if (const auto density = fileDensity(image))
        setJfifDensity(jpeg, size_t(jpegSize), *density);
    return EncodedImage(std::move(file), qsizetype(jpegSize));
}

void allowLargestPictures()
{
    QImageReader::setAllocationLimit(largestPictureMegabytes);
}

} // namespace framelark
