#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace framelark {

// Raw deflate streams joined into one, as the PNG encoder does with the bands
// it compresses in parallel.

// Where a complete raw deflate stream's last block starts and where that
// block ends, in bits from the stream's start.
struct DeflateEnd {
    size_t finalBlockBit = 0;
    size_t endBit = 0;
};

// Walks the blocks of a raw deflate stream up to its final block. None when
// the stream is damaged or does not end exactly at its last byte.
std::optional<DeflateEnd> findDeflateEnd(const uint8_t *data, size_t size);

// The most bytes writeDeflateStream adds to a stream.
constexpr size_t deflateJoinBytes = 5;

// Writes a whole raw deflate stream at `into`, which has room for its size
// and deflateJoinBytes more; gives the bytes written. Unless it is the last
// one (`end` is none), it is turned into the front part of a longer stream:
// its final block loses the final mark, and an empty stored block follows,
// which brings the next stream to a byte boundary.
size_t writeDeflateStream(uint8_t *into, const uint8_t *data, size_t size, const std::optional<DeflateEnd> &end);

namespace detail {
// Joins whole raw deflate streams into one that inflates to their contents
// in order; none when a stream before the last is damaged.
std::optional<QByteArray> joinDeflateStreams(const QList<QByteArray> &streams);
} // namespace detail

} // namespace framelark
