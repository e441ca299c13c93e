/*
 * Checks raw deflate streams by walking their blocks without inflating them, and joins them into
 * one stream. BitReader serves bits lowest first, and HuffmanCode decodes the canonical codes that
 * skipCompressedData and skipDynamicBlock use to step over symbols and extra bits. findDeflateEnd
 * drives that walk and reports where the final block starts and where the data ends.
 * writeDeflateStream uses that report to clear the final mark and append an empty stored block,
 * and joinDeflateStreams applies both to every stream but the last.
 */
#include "platform/DeflateStreams.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace framelark {

namespace {

// Reads a raw deflate stream, least significant bit first, through a 64-bit
// buffer refilled a word at a time.
class BitReader
{
public:
    BitReader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    { }

    // The next `count` bits (at most 32); bits past the end read as zeros.
    uint32_t peek(int count)
    {
        // Refills only when the buffer holds fewer bits than asked; a refill leaves at least 56,
        // so any peek of up to 32 bits finds them all.
        if (m_count < count)
            refill();
        return uint32_t(m_buffer & ((uint64_t(1) << count) - 1));
    }
    uint32_t read(int count)
    {
        const uint32_t value = peek(count);
        consume(count);
        return value;
    }
    // Skips bits already looked at with peek().
    void consume(int count)
    {
        m_buffer >>= count;
        m_count -= count;
    }
    // Bits already in the buffer are simply dropped. Farther on, the reader restarts at the
    // target's byte and reads off the leftover bits, so a stored body of any length costs one
    // reload. Example: at position 13, skipping 80 gives target 93, which is byte 11 and then 5
    // bits.
    void skip(size_t count)
    {
        if (count <= size_t(m_count)) {
            consume(int(count));
            return;
        }
        const size_t target = position() + count;
        m_next = target / 8;
        m_buffer = 0;
        m_count = 0;
        read(int(target % 8));
    }
    // At position 13 this skips 3 bits to reach 16; at a byte boundary it skips 0.
    void alignToByte() { skip((8 - position() % 8) % 8); }
    // Bits consumed: the bytes loaded times 8, less the bits still waiting in the buffer.
    size_t position() const { return m_next * 8 - size_t(m_count); }
    // Reads past the end yield zeros and keep advancing, so truncated data never faults. Callers
    // ask this after each step to tell that a stream ran out.
    bool overrun() const { return position() > m_size * 8; }

private:
    void refill()
    {
        if (m_next + 8 <= m_size) {
            uint64_t word;
            std::memcpy(&word, m_data + m_next, 8);
            // Bits above m_count may already hold part of these same bytes from the last load, and
            // ORing them in again at the same place leaves them unchanged.
            m_buffer |= qFromLittleEndian(word) << m_count;
            // Only whole bytes that fit are counted, which keeps m_count between 56 and 63. With 5
            // bits held, 7 bytes are taken and the count becomes 61, which is 5 | 56.
            m_next += size_t(63 - m_count) / 8;
            m_count |= 56;
            return;
        }
        // Near the end, bytes come one at a time, with zeros past the data. m_next still advances,
        // so position() can pass the end and overrun() sees it.
        while (m_count <= 56) {
            const uint64_t byte = m_next < m_size ? m_data[m_next] : 0;
            m_buffer |= byte << m_count;
            ++m_next;
            m_count += 8;
        }
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_next = 0; // the next byte to load
    uint64_t m_buffer = 0;
    int m_count = 0; // bits in the buffer
};

// A canonical Huffman code as deflate writes it. Codes up to ten bits (nearly
// all of them) are decoded through a small table; longer ones bit by bit.
class HuffmanCode
{
public:
    // Fails when there are more symbols than m_sorted holds, or when the lengths give more codes
    // than a length allows. An incomplete code is accepted, and its unused patterns decode to -1.
    bool build(const uint8_t *lengths, int count)
    {
        if (count > int(m_sorted.size()))
            return false;
        m_perLength.fill(0);
        for (int i = 0; i < count; ++i)
            ++m_perLength[lengths[i]];
        // Unused symbols take no code, so the first length counted below is the shortest one in
        // use.
        m_perLength[0] = 0;

        std::array<int, 16> offsets {};
        // Sorts symbols by length and, within a length, by value: the order in which decode()'s
        // slow path counts through m_sorted.
        for (int length = 1; length < 15; ++length)
            offsets[length + 1] = offsets[length] + m_perLength[length];
        for (int symbol = 0; symbol < count; ++symbol)
            if (lengths[symbol] != 0)
                m_sorted[size_t(offsets[lengths[symbol]]++)] = uint16_t(symbol);

        std::array<uint32_t, 16> next {};
        uint32_t code = 0;
        for (int length = 1; length <= 15; ++length) {
            // Gives the first canonical code of each length. With lengths {2,1,3,3} for A to D, B
            // gets 0, A gets 10, C gets 110 and D gets 111.
            code = (code + uint32_t(m_perLength[length - 1])) << 1;
            next[length] = code;
        }
        m_table.fill(0);
        for (int symbol = 0; symbol < count; ++symbol) {
            const int length = lengths[symbol];
            if (length == 0)
                continue;
            const uint32_t value = next[length]++;
            if (value >= (uint32_t(1) << length))
                return false; // more codes than the lengths allow
            if (length > kTableBits)
                continue;
            // Deflate sends a Huffman code from its first bit, while the reader puts the earliest
            // bit lowest, so the table is indexed by the code reversed.
            uint32_t reversed = 0;
            for (int bit = 0; bit < length; ++bit)
                reversed |= ((value >> bit) & 1) << (length - 1 - bit);
            // Every slot whose low bits are this code gets the entry, whatever bits follow, so a
            // 7-bit code fills 8 of the 1024 slots. An entry packs the symbol and the length, and
            // is never 0 because a length is at least 1.
            for (size_t index = reversed; index < m_table.size(); index += size_t(1) << length)
                m_table[index] = uint16_t(symbol << 4 | length);
        }
        return true;
    }

    // The next symbol, or -1 for a bit pattern the code does not have.
    int decode(BitReader &bits) const
    {
        const uint16_t entry = m_table[bits.peek(kTableBits)];
        if (entry != 0) {
            bits.consume(entry & 15);
            return entry >> 4;
        }
        // Canonical decoding one bit at a time: `first` is the first code of the current length
        // and `index` the number of shorter symbols in m_sorted. A code below first plus this
        // length's count belongs to this length.
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= 15; ++length) {
            code |= int(bits.read(1));
            const int count = m_perLength[length];
            if (code - count < first)
                return m_sorted[size_t(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    static constexpr int kTableBits = 10;
    std::array<uint16_t, 1 << kTableBits> m_table {};
    std::array<int, 16> m_perLength {};
    // Deflate's largest alphabet, the literals and lengths of a fixed code,
    // is 288 symbols; kept here, a code is built with no allocation.
    std::array<uint16_t, 288> m_sorted {};
};

// Steps over one Huffman-coded block up to its end symbol 256, discarding the extra bits of each
// length and distance. Nothing is copied, so distances are not checked against earlier data. It
// fails on a pattern the codes lack, on symbols 286 and 287, on distances above 29, or on reading
// past the end. The caller's reader is left where decoding stopped either way.
bool skipCompressedData(BitReader &stream, const HuffmanCode &literals, const HuffmanCode &distances)
{
    static constexpr uint8_t lengthExtra[29]
        = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr uint8_t distanceExtra[30]
        = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // A copy of the reader stays in registers through the loop.
    BitReader bits = stream;
    bool ok = false;
    for (;;) {
        const int symbol = literals.decode(bits);
        if (symbol < 0 || symbol > 285 || bits.overrun())
            break;
        if (symbol == 256) {
            ok = true;
            break;
        }
        if (symbol < 256)
            continue;
        // Length symbols 257 to 285 index lengthExtra from 0: symbol 269 takes 2 extra bits and
        // 285 takes none.
        bits.read(lengthExtra[symbol - 257]);
        const int distance = distances.decode(bits);
        if (distance < 0 || distance > 29)
            break;
        // Distance symbol 4 takes 1 extra bit, and symbol 29 takes 13.
        bits.read(distanceExtra[distance]);
    }
    stream = bits;
    return ok;
}

// Reads a dynamic block's header: the counts of literal/length and distance codes, then the
// lengths of the 19-symbol code-length code in deflate's fixed order. It uses that code to read
// both alphabets' lengths, then builds the two codes and skips the data.
bool skipDynamicBlock(BitReader &bits)
{
    static constexpr uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = int(bits.read(5)) + 257;
    const int distanceCount = int(bits.read(5)) + 1;
    const int lengthCodeCount = int(bits.read(4)) + 4;
    // Deflate defines 286 literal/length and 30 distance symbols, though the five-bit fields could
    // say up to 288 and 32.
    if (literalCount > 286 || distanceCount > 30)
        return false;
    uint8_t lengthCodeLengths[19] = {};
    for (int i = 0; i < lengthCodeCount; ++i)
        lengthCodeLengths[order[i]] = uint8_t(bits.read(3));
    HuffmanCode lengthCode;
    if (!lengthCode.build(lengthCodeLengths, 19))
        return false;

    // Both alphabets' lengths are read as one run, so a repeat may cross from the literal lengths
    // into the distance lengths.
    uint8_t lengths[286 + 30] = {};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = lengthCode.decode(bits);
        if (symbol < 0 || bits.overrun())
            return false;
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat = 0;
        // Symbol 16 repeats the previous length 3 to 6 times, 17 gives 3 to 10 zeros, and 18 gives
        // 11 to 138 zeros. For example, 18 with extra bits 127 gives 138 zeros.
        if (symbol == 16) {
            if (i == 0)
                return false;
            value = lengths[i - 1];
            repeat = 3 + int(bits.read(2));
        } else if (symbol == 17) {
            repeat = 3 + int(bits.read(3));
        } else {
            repeat = 11 + int(bits.read(7));
        }
        // A repeat that runs past the declared total means a damaged header; it is not clipped.
        if (i + repeat > total)
            return false;
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    // Without a code for end-of-block (256), the block could never end.
    if (lengths[256] == 0)
        return false;
    HuffmanCode literals;
    HuffmanCode distances;
    if (!literals.build(lengths, literalCount) || !distances.build(lengths + literalCount, distanceCount))
        return false;
    return skipCompressedData(bits, literals, distances);
}

} // namespace

std::optional<DeflateEnd> findDeflateEnd(const uint8_t *data, size_t size)
{
    // The fixed block codes are built once, on the first call, and every later call shares them.
    static const auto fixedCodes = [] {
        std::pair<HuffmanCode, HuffmanCode> codes;
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        codes.first.build(lengths, 288);
        uint8_t distanceLengths[30];
        std::fill(distanceLengths, distanceLengths + 30, 5);
        codes.second.build(distanceLengths, 30);
        return codes;
    }();

    BitReader bits(data, size);
    for (;;) {
        // Kept so that the final block's start, which holds its final bit, can be returned.
        const size_t blockStart = bits.position();
        const bool final = bits.read(1) != 0;
        const uint32_t type = bits.read(2);
        bool ok = false;
        // Stored block: the rest of the header's byte is skipped, then LEN and its ones'
        // complement are read, then the LEN bytes are stepped over. Type 3 is reserved and leaves
        // ok false.
        if (type == 0) {
            bits.alignToByte();
            const uint32_t length = bits.read(16);
            const uint32_t check = bits.read(16);
            ok = (length ^ 0xffff) == check;
            bits.skip(size_t(length) * 8);
        } else if (type == 1) {
            ok = skipCompressedData(bits, fixedCodes.first, fixedCodes.second);
        } else if (type == 2) {
            ok = skipDynamicBlock(bits);
        }
        if (!ok || bits.overrun())
            return std::nullopt;
        if (final) {
            // libdeflate pads the last byte with zero bits.
            const size_t end = bits.position();
            // The final block must end in the very last byte, with that byte's unused high bits
            // zero. With 20 bytes and the end at bit 157, (157+7)/8 is 20, and data[19] shifted
            // right by 5 must be 0.
            if ((end + 7) / 8 != size || (end % 8 != 0 && (data[size - 1] >> (end % 8)) != 0))
                return std::nullopt;
            return DeflateEnd {blockStart, bits.position()};
        }
    }
}

size_t writeDeflateStream(uint8_t *into, const uint8_t *data, size_t size, const std::optional<DeflateEnd> &end)
{
    if (size > 0)
        std::memcpy(into, data, size);
    // The last stream is copied unchanged, final mark included.
    if (!end)
        return size;
    // Clears the final-block bit, bit finalBlockBit % 8 of byte finalBlockBit / 8, since deflate
    // packs bits from the lowest.
    into[end->finalBlockBit / 8] &= uint8_t(~(1u << (end->finalBlockBit % 8)));
    // Example: a 20-byte stream ending at bit 158 leaves only 2 padding bits. (158+10)/8 is 21,
    // which exceeds 20, so a zero byte is added. Ending at bit 155, the header fits in bits 155 to
    // 157.
    size_t written = size;
    // The stored block's three header bits (all zero) follow the last block
    // in the zero padding; they may spill into a byte of their own.
    if ((end->endBit + 3 + 7) / 8 > size)
        into[written++] = 0;
    // The stored block's data starts at the next byte, so these four bytes close it empty. The
    // next stream then starts byte-aligned, as it would from its own first byte. At most 1 + 4
    // bytes are added, which is deflateJoinBytes.
    std::memcpy(into + written, "\x00\x00\xff\xff", 4); // length 0 and its complement
    return written + 4;
}

namespace detail {

std::optional<QByteArray> joinDeflateStreams(const QList<QByteArray> &streams)
{
    // An upper bound that counts deflateJoinBytes for every stream, the last included; truncate
    // later cuts off the unused tail.
    qsizetype most = 0;
    for (const QByteArray &stream : streams)
        most += stream.size() + qsizetype(deflateJoinBytes);
    QByteArray out(most, Qt::Uninitialized);
    size_t written = 0;
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const auto *data = reinterpret_cast<const uint8_t *>(streams[i].constData());
        const auto size = size_t(streams[i].size());
        std::optional<DeflateEnd> end;
        // Only streams before the last are walked and changed. The last keeps its final block and
        // is copied unchecked, and an empty list gives an empty array.
        if (i + 1 < streams.size()) {
            end = findDeflateEnd(data, size);
            if (!end)
                return std::nullopt;
        }
        written += writeDeflateStream(reinterpret_cast<uint8_t *>(out.data()) + written, data, size, end);
    }
    out.truncate(qsizetype(written));
    return out;
}

} // namespace detail

} // namespace framelark
