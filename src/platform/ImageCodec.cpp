#include "platform/ImageCodec.h"

#include "platform/DeflateStreams.h"
#include "platform/PlatformLogging.h"

#include "imaging/ImageMemory.h"

#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <libdeflate.h>
#include <turbojpeg.h>

#include <sched.h>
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

Scratch allocateScratch(size_t size)
{
    return Scratch(size);
}

// Bands of rows of at least this many bytes are worth a thread of their own.
constexpr size_t kMinimumBandBytes = size_t(1) << 20;
constexpr int kMaximumBands = 8;

// The cores this process may run on (fewer than the machine has under a
// restricted affinity, as in containers).
int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return CPU_COUNT(&cores);
    return int(std::thread::hardware_concurrency());
}

// One horizontal band of the picture, filtered and compressed on its own.
struct Band {
    int firstRow = 0;
    int rowCount = 0;
    Scratch compressed;
    size_t compressedSize = 0;
    std::optional<DeflateEnd> end;
    bool ok = false;
};

struct CompressorDeleter {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

// Filters the picture's rows into `filtered` and compresses them into one
// zlib stream, written where `room(bytes)` says (memory for at most that
// many bytes; null when there is none); gives the stream's size. A large
// picture is cut into bands of rows, each filtered and compressed on a
// thread of its own; the bands' deflate streams are then joined into one:
// every stream but the last loses its final-block mark and gains an empty
// stored block, which brings the next one to a byte boundary.
std::optional<size_t> compressRows(
    const PngSource &source, uint8_t *filtered, size_t filteredRow, const std::function<uint8_t *(size_t)> &room)
{
    const int height = source.image.height();
    const size_t filteredSize = filteredRow * size_t(height);
    const int threads = std::clamp(usableCores(), 1, kMaximumBands);
    const int bandCount
        = int(std::clamp<size_t>(filteredSize / kMinimumBandBytes, 1, size_t(std::min(threads, height))));
    const int rowsPerBand = (height + bandCount - 1) / bandCount;
    std::vector<Band> bands;
    for (int first = 0; first < height; first += rowsPerBand)
        bands.push_back(Band {first, std::min(rowsPerBand, height - first)});
    const bool parallel = bands.size() > 1;

    const auto runBand = [&](Band &band, bool last) {
        RowFilter filter(source);
        for (int y = band.firstRow; y < band.firstRow + band.rowCount; ++y)
            filter.filterRow(y, filtered + size_t(y) * filteredRow);
        if (!parallel)
            return;
        const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
            libdeflate_alloc_compressor(kPngDeflateLevel));
        if (!compressor)
            return;
        const uint8_t *input = filtered + size_t(band.firstRow) * filteredRow;
        const size_t inputSize = size_t(band.rowCount) * filteredRow;
        const size_t bound = libdeflate_deflate_compress_bound(compressor.get(), inputSize);
        band.compressed = allocateScratch(bound);
        if (!band.compressed)
            return;
        band.compressedSize
            = libdeflate_deflate_compress(compressor.get(), input, inputSize, band.compressed.get(), bound);
        if (band.compressedSize == 0)
            return;
        if (!last) {
            band.end = findDeflateEnd(band.compressed.get(), band.compressedSize);
            if (!band.end)
                return;
        }
        band.ok = true;
    };

    std::vector<std::thread> workers;
    for (size_t i = 1; i < bands.size(); ++i) {
        const bool last = i + 1 == bands.size();
        try {
            workers.emplace_back(runBand, std::ref(bands[i]), last);
        } catch (const std::system_error &) {
            runBand(bands[i], last);
        }
    }
    runBand(bands[0], bands.size() == 1);
    for (std::thread &worker : workers)
        worker.join();

    const bool joinable = parallel && std::all_of(bands.begin(), bands.end(), [](const Band &b) { return b.ok; });
    if (parallel && !joinable)
        qCWarning(lcPlatform) << "PNG bands could not be joined; compressing in one piece";

    if (joinable) {
        size_t most = 2 + 4;
        for (const Band &band : bands)
            most += band.compressedSize + deflateJoinBytes;
        uint8_t *const into = room(most);
        if (!into)
            return std::nullopt;
        ByteWriter stream(into);
        stream.append("\x78\x01", 2); // deflate, 32 KiB window, fastest
        for (size_t i = 0; i < bands.size(); ++i) {
            const bool last = i + 1 == bands.size();
            stream.skip(writeDeflateStream(
                stream.at(), bands[i].compressed.get(), bands[i].compressedSize, last ? std::nullopt : bands[i].end));
        }
        stream.appendBigEndian(libdeflate_adler32(1, filtered, filteredSize));
        return stream.written();
    }

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kPngDeflateLevel));
    if (!compressor)
        return std::nullopt;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
    uint8_t *const into = room(bound);
    if (!into)
        return std::nullopt;
    const size_t size = libdeflate_zlib_compress(compressor.get(), filtered, filteredSize, into, bound);
    if (size == 0)
        return std::nullopt;
    return size;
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
    const PngSource source = pngSource(image);
    if (source.image.isNull()) {
        qCWarning(lcPlatform) << "PNG encoding failed: could not convert the picture" << image.size();
        return std::nullopt;
    }
    const int height = source.image.height();
    const size_t filteredRow = size_t(source.image.width()) * size_t(source.bytesPerPixel()) + 1;
    const Scratch filtered = allocateScratch(filteredRow * size_t(height));
    if (!filtered) {
        qCWarning(lcPlatform) << "PNG encoding failed: out of memory for" << image.size();
        return std::nullopt;
    }
    const std::optional<std::pair<quint32, quint32>> density = fileDensity(image);
    constexpr size_t signatureBytes = 8;
    constexpr size_t headerBytes = 13;
    constexpr size_t densityBytes = 9;
    // The IDAT chunk's data, the stream, is compressed into its place in the
    // file: the chunks before it are written first, its frame around it
    // once its size is known.
    const size_t beforeIdat
        = signatureBytes + kChunkFrame + headerBytes + (density ? kChunkFrame + densityBytes : 0) + 8;
    const size_t afterIdat = 4 + kChunkFrame;
    std::shared_ptr<ScratchBuffer> file;
    const std::optional<size_t> idatSize
        = compressRows(source, filtered.get(), filteredRow, [&](size_t most) -> uint8_t * {
              try {
                  file = std::make_shared<ScratchBuffer>(beforeIdat + most + afterIdat);
              } catch (const std::bad_alloc &) {
                  return nullptr;
              }
              return static_cast<uint8_t *>(file->data()) + beforeIdat;
          });
    if (!idatSize || *idatSize > size_t(std::numeric_limits<qint32>::max())) {
        qCWarning(lcPlatform) << "PNG encoding failed: compression failed for" << image.size();
        return std::nullopt;
    }

    ByteWriter out(static_cast<uint8_t *>(file->data()));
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

    out.appendBigEndian(quint32(*idatSize));
    out.append("IDAT", 4);
    const uint8_t *const idat = out.at();
    out.skip(*idatSize);
    out.appendBigEndian(libdeflate_crc32(libdeflate_crc32(0, "IDAT", 4), idat, *idatSize));
    appendChunk(out, "IEND", nullptr, 0);
    return EncodedImage(std::move(file), qsizetype(out.written()));
}

std::optional<EncodedImage> encodeJpeg(const QImage &image, double quality)
{
    if (image.isNull())
        return std::nullopt;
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
