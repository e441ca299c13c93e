#include "platform/ImageCodec.h"

#include "platform/PlatformLogging.h"

#include <QPainter>

#include <libdeflate.h>
#include <turbojpeg.h>

#include <sys/mman.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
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

void appendChunk(QByteArray &out, const char type[4], const uint8_t *data, size_t size)
{
    uint8_t length[4];
    putBigEndian(length, quint32(size));
    out.append(reinterpret_cast<const char *>(length), 4);
    out.append(type, 4);
    if (size > 0)
        out.append(reinterpret_cast<const char *>(data), qsizetype(size));
    quint32 crc = libdeflate_crc32(0, type, 4);
    if (size > 0)
        crc = libdeflate_crc32(crc, data, size);
    uint8_t crcBytes[4];
    putBigEndian(crcBytes, crc);
    out.append(reinterpret_cast<const char *>(crcBytes), 4);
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

    void filterRow(int y, uint8_t *out)
    {
        std::swap(m_rows[0], m_rows[1]);
        if (y == 0)
            std::fill(m_rows[0].begin(), m_rows[0].end(), 0);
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
};

// A large scratch buffer, backed by huge pages where the kernel gives them:
// a fresh 4K screenshot otherwise costs thousands of page faults.
struct ScratchDeleter {
    void operator()(uint8_t *data) const { std::free(data); }
};
using Scratch = std::unique_ptr<uint8_t[], ScratchDeleter>;

Scratch allocateScratch(size_t size)
{
    constexpr size_t hugePage = size_t(2) << 20;
    if (size < hugePage)
        return Scratch(static_cast<uint8_t *>(std::malloc(std::max<size_t>(size, 1))));
    const size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
    auto *data = static_cast<uint8_t *>(std::aligned_alloc(hugePage, rounded));
#ifdef MADV_HUGEPAGE
    if (data)
        madvise(data, rounded, MADV_HUGEPAGE);
#endif
    return Scratch(data);
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

struct TurboJpegDeleter {
    void operator()(void *handle) const { tjDestroy(handle); }
};

} // namespace

std::optional<QByteArray> encodePng(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const PngSource source = pngSource(image);
    if (source.image.isNull()) {
        qCWarning(lcPlatform) << "PNG encoding failed: could not convert the picture" << image.size();
        return std::nullopt;
    }
    const int height = source.image.height();
    RowFilter rowFilter(source);
    const size_t filteredRow = rowFilter.filteredRowBytes();
    const size_t filteredSize = filteredRow * size_t(height);
    const Scratch filtered = allocateScratch(filteredSize);
    if (!filtered) {
        qCWarning(lcPlatform) << "PNG encoding failed: out of memory for" << image.size();
        return std::nullopt;
    }
    for (int y = 0; y < height; ++y)
        rowFilter.filterRow(y, filtered.get() + size_t(y) * filteredRow);

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kPngDeflateLevel));
    if (!compressor) {
        qCWarning(lcPlatform) << "PNG encoding failed: out of memory";
        return std::nullopt;
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
    const Scratch deflated = allocateScratch(bound);
    if (!deflated) {
        qCWarning(lcPlatform) << "PNG encoding failed: out of memory for" << image.size();
        return std::nullopt;
    }
    const size_t deflatedSize
        = libdeflate_zlib_compress(compressor.get(), filtered.get(), filteredSize, deflated.get(), bound);
    if (deflatedSize == 0 || deflatedSize > size_t(std::numeric_limits<qint32>::max())) {
        qCWarning(lcPlatform) << "PNG encoding failed: compression failed";
        return std::nullopt;
    }

    QByteArray out;
    out.reserve(qsizetype(deflatedSize) + 128);
    out.append("\x89PNG\r\n\x1a\n", 8);

    uint8_t header[13];
    putBigEndian(header, quint32(source.image.width()));
    putBigEndian(header + 4, quint32(height));
    header[8] = 8; // bits per channel
    header[9] = source.layout == PngSource::Argb32ToRgba ? 6 : 2; // RGBA : RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    appendChunk(out, "IHDR", header, sizeof header);

    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        uint8_t physical[9];
        putBigEndian(physical, quint32(image.dotsPerMeterX()));
        putBigEndian(physical + 4, quint32(image.dotsPerMeterY()));
        physical[8] = 1; // per metre
        appendChunk(out, "pHYs", physical, sizeof physical);
    }

    appendChunk(out, "IDAT", deflated.get(), deflatedSize);
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

std::optional<QByteArray> encodeJpeg(const QImage &image, double quality)
{
    if (image.isNull())
        return std::nullopt;
    // The format cannot hold more than 65535 pixels a side.
    if (image.width() > 65535 || image.height() > 65535) {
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
    unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int status = tjCompress2(handle.get(), pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()),
        pixels.height(), pixelFormat, &jpeg, &jpegSize, subsampling, jpegQuality, 0);
    if (status != 0) {
        qCWarning(lcPlatform) << "JPEG encoding failed:" << tjGetErrorStr2(handle.get());
        tjFree(jpeg);
        return std::nullopt;
    }
    QByteArray out(reinterpret_cast<const char *>(jpeg), qsizetype(jpegSize));
    tjFree(jpeg);
    return out;
}

} // namespace framelark
