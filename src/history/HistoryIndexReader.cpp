/*
 * A strict single-pass reader for the index file's JSON array of item objects. It walks the bytes
 * with a pointer and fills each HistoryItem directly, without building a JSON tree. Any departure
 * from the expected shape gives no value at all, and HistoryIndex::decode then falls back to the
 * general JSON reader. Strings without escapes are viewed in place, while escaped ones are
 * unescaped into one shared scratch buffer. Because of that buffer, a member's name is matched
 * before its value is read.
 */
#include "history/HistoryIndexReader.h"

#include "history/HistoryIndex.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace framelark {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Encodes one code point as one to four UTF-8 bytes, chosen by its range; for example U+00E9 gives
// 0xC3 0xA9. Callers pass only non-surrogate values or a combined pair, so the value is at most
// 0x10FFFF.
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// Returns false when the bytes are not valid UTF-8, so the whole quick read gives up. The flag
// keeps a leading byte order mark as a character instead of dropping it.
bool decodeUtf8(QByteArrayView bytes, QString &out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

class Reader
{
public:
    // `p` and `end` point into the caller's data, so that data must outlive the Reader.
    explicit Reader(QByteArrayView data)
        : p(data.data())
        , end(data.data() + data.size())
    { }

    // Accepts only "[", objects separated by commas, "]", then nothing but whitespace; "[]" gives
    // an empty list. A trailing comma fails, because object() then finds no "{".
    std::optional<QList<HistoryItem>> index()
    {
        QList<HistoryItem> items;
        if (!eat('['))
            return std::nullopt;
        if (!eat(']')) {
            do {
                HistoryItem item;
                if (!object(item))
                    return std::nullopt;
                items.append(std::move(item));
            } while (eat(','));
            if (!eat(']'))
                return std::nullopt;
        }
        skipSpace();
        if (p != end)
            return std::nullopt;
        return items;
    }

private:
    // One bit per member every entry must have. `required` is 1023, the low ten bits; savedTo,
    // tags and isFavorited are optional and have no bit.
    enum Member : unsigned {
        idSeen = 1 << 0,
        filenameSeen = 1 << 1,
        capturedAtSeen = 1 << 2,
        modeSeen = 1 << 3,
        rectXSeen = 1 << 4,
        rectYSeen = 1 << 5,
        rectWidthSeen = 1 << 6,
        rectHeightSeen = 1 << 7,
        formatSeen = 1 << 8,
        fileSizeSeen = 1 << 9,
        required = (1 << 10) - 1,
    };

    enum class MemberKey {
        id,
        filename,
        capturedAt,
        mode,
        rectX,
        rectY,
        rectWidth,
        rectHeight,
        format,
        fileSize,
        savedTo,
        tags,
        isFavorited,
        other,
    };

    // A linear, case-sensitive byte match over thirteen names. Any other name gives `other`, and
    // its value is skipped.
    static MemberKey memberKey(QByteArrayView name)
    {
        static const struct {
            QByteArrayView name;
            MemberKey key;
        } keys[] = {
            {"id", MemberKey::id},
            {"filename", MemberKey::filename},
            {"capturedAt", MemberKey::capturedAt},
            {"mode", MemberKey::mode},
            {"rectX", MemberKey::rectX},
            {"rectY", MemberKey::rectY},
            {"rectWidth", MemberKey::rectWidth},
            {"rectHeight", MemberKey::rectHeight},
            {"format", MemberKey::format},
            {"fileSize", MemberKey::fileSize},
            {"savedTo", MemberKey::savedTo},
            {"tags", MemberKey::tags},
            {"isFavorited", MemberKey::isFavorited},
        };
        for (const auto &k : keys) {
            if (k.name == name)
                return k.key;
        }
        return MemberKey::other;
    }

    void skipSpace()
    {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }
    bool eat(char c)
    {
        skipSpace();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // Matches a prefix only: after "trueX" the reader stands on "X", and the following eat(',') or
    // eat('}') fails.
    bool literal(QByteArrayView word)
    {
        skipSpace();
        if (end - p < word.size() || QByteArrayView(p, word.size()) != word)
            return false;
        p += word.size();
        return true;
    }
    // Reads exactly four hex digits of either case and advances past them; for example "00e9"
    // gives 0xE9.
    bool hex4(char32_t &value)
    {
        if (end - p < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i, ++p) {
            const char c = *p;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= char32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // The bytes of a string without escapes are used in place; otherwise they
    // are unescaped into `scratch`. Either way `bytes` is the UTF-8 text.
    bool stringBytes(QByteArrayView &bytes, bool &ascii)
    {
        skipSpace();
        if (p >= end || *p != '"')
            return false;
        // First pass: a string with no backslash ends at its closing quote and is returned as a
        // view into the data, with nothing copied. Raw control bytes below 0x20 reject the string,
        // and any byte of 0x80 or above marks it as not ASCII.
        const char *start = ++p;
        ascii = true;
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                bytes = QByteArrayView(start, p - start);
                ++p;
                return true;
            }
            if (c == '\\')
                break;
            if (c < 0x20)
                return false;
            if (c >= 0x80)
                ascii = false;
            ++p;
        }
        // At the first backslash, the plain prefix is copied into `scratch` and unescaping
        // continues there. This invalidates any earlier view that pointed into `scratch`.
        scratch.clear();
        scratch.append(start, p - start);
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                ++p;
                bytes = scratch;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80)
                ascii = false;
            ++p;
            if (c != '\\') {
                scratch += char(c);
                continue;
            }
            if (p >= end)
                return false;
            switch (*p++) {
            case '"':
                scratch += '"';
                break;
            case '\\':
                scratch += '\\';
                break;
            case '/':
                scratch += '/';
                break;
            case 'b':
                scratch += '\b';
                break;
            case 'f':
                scratch += '\f';
                break;
            case 'n':
                scratch += '\n';
                break;
            case 'r':
                scratch += '\r';
                break;
            case 't':
                scratch += '\t';
                break;
            case 'u': {
                char32_t cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xd800 && cp <= 0xdbff) {
                    char32_t low = 0;
                    if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                        return false;
                    p += 2;
                    if (!hex4(low) || low < 0xdc00 || low > 0xdfff)
                        return false;
                    cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                } else if (cp >= 0xdc00 && cp <= 0xdfff) {
                    // A lone surrogate: left to the general reader.
                    return false;
                }
                if (cp >= 0x80)
                    ascii = false;
                appendUtf8(scratch, cp);
                break;
            }
            default:
                return false;
            }
        }
        // Reaching the end of the data before a closing quote fails.
        return false;
    }

    bool string(QString &out)
    {
        QByteArrayView bytes;
        bool ascii = true;
        if (!stringBytes(bytes, ascii))
            return false;
        // ASCII bytes mean the same in Latin-1, so the cheaper conversion is used; anything else
        // goes through the strict UTF-8 decoder.
        if (ascii) {
            out = QString::fromLatin1(bytes.data(), bytes.size());
            return true;
        }
        return decodeUtf8(bytes, out);
    }

    // Member names are compared as bytes; `key` stays valid until the next
    // string is read.
    bool key(QByteArrayView &out)
    {
        bool ascii = true;
        if (!stringBytes(out, ascii))
            return false;
        // A non-ASCII name is decoded only to check that it is valid UTF-8; it is still matched as
        // raw bytes.
        if (!ascii) {
            QString ignored;
            return decodeUtf8(out, ignored);
        }
        return true;
    }

    // Follows the JSON number grammar. "012" reads only "0", leaving the caller's next eat() to
    // fail on "1". A fraction or exponent needs at least one digit, and either one clears
    // `integral`. An out-of-range value such as 1e400 makes from_chars report an error, and the
    // read fails.
    bool number(double &value, bool &integral)
    {
        skipSpace();
        const char *start = p;
        if (p < end && *p == '-')
            ++p;
        if (p >= end)
            return false;
        if (*p == '0') {
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            while (p < end && isDigit(*p))
                ++p;
        } else {
            return false;
        }
        integral = true;
        if (p < end && *p == '.') {
            integral = false;
            ++p;
            if (p >= end || !isDigit(*p))
                return false;
            while (p < end && isDigit(*p))
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= end || !isDigit(*p))
                return false;
            while (p < end && isDigit(*p))
                ++p;
        }
        // Kept so that integer() can parse the same text exactly, without going through the
        // double.
        numberText = QByteArrayView(start, p - start);
        const auto [next, error] = std::from_chars(start, p, value);
        return error == std::errc() && next == p;
    }

    bool number(double &value)
    {
        bool integral = false;
        return number(value, integral);
    }

    bool integer(qint64 &value)
    {
        double d = 0;
        bool integral = false;
        if (!number(d, integral))
            return false;
        // At most 18 characters always fit in qint64, so such a number is parsed as an integer
        // with no double rounding. Longer text, or text with a fraction or exponent such as
        // "2.5e3" (2500), must be whole and at most 9e18 in size.
        if (integral && numberText.size() <= 18) {
            const auto [next, error] = std::from_chars(numberText.begin(), numberText.end(), value);
            return error == std::errc() && next == numberText.end();
        }
        // Written as a fraction or an exponent, it still counts when whole.
        if (d != std::floor(d) || std::fabs(d) > 9.0e18)
            return false;
        value = static_cast<qint64>(d);
        return true;
    }

    // Checks and steps over the value of an unknown member, nested at most 64 deep; anything
    // deeper fails and is left to the general reader. Strings go through key(), so invalid UTF-8
    // there fails too.
    bool skipValue(int depth = 0)
    {
        if (depth > 64)
            return false;
        skipSpace();
        if (p >= end)
            return false;
        switch (*p) {
        case '"': {
            QByteArrayView ignored;
            return key(ignored);
        }
        case '{':
            ++p;
            if (eat('}'))
                return true;
            do {
                QByteArrayView name;
                if (!key(name) || !eat(':') || !skipValue(depth + 1))
                    return false;
            } while (eat(','));
            return eat('}');
        case '[':
            ++p;
            if (eat(']'))
                return true;
            do {
                if (!skipValue(depth + 1))
                    return false;
            } while (eat(','));
            return eat(']');
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default: {
            double ignored = 0;
            return number(ignored);
        }
        }
    }

    bool boolean(bool &value)
    {
        if (literal("true"))
            value = true;
        else if (literal("false"))
            value = false;
        else
            return false;
        return true;
    }

    // Members may come in any order, and a repeated member overwrites the earlier one. An empty
    // object fails because it lacks the required members. The object counts only when it closes
    // with "}" and all ten required bits are set.
    bool object(HistoryItem &item)
    {
        if (!eat('{'))
            return false;
        unsigned seen = 0;
        if (eat('}'))
            return false;
        QString text;
        do {
            QByteArrayView name;
            if (!key(name) || !eat(':'))
                return false;
            // Matched before the value is read: `name` may point into
            // `scratch`, which the value reuses.
            const MemberKey member = memberKey(name);
            if (member == MemberKey::id) {
                if (!string(text))
                    return false;
                item.id = QUuid::fromString(text);
                if (item.id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
                    return false;
                seen |= idSeen;
            } else if (member == MemberKey::filename) {
                if (!string(item.filename))
                    return false;
                seen |= filenameSeen;
            } else if (member == MemberKey::capturedAt) {
                if (!string(text))
                    return false;
                const std::optional<QDateTime> time = HistoryIndex::parseDate(text);
                if (!time)
                    return false;
                item.capturedAt = *time;
                seen |= capturedAtSeen;
            } else if (member == MemberKey::mode) {
                if (!string(text))
                    return false;
                const std::optional<HistoryCaptureMode> mode = fromRawValue<HistoryCaptureMode>(text);
                if (!mode)
                    return false;
                item.mode = *mode;
                seen |= modeSeen;
            } else if (member == MemberKey::rectX) {
                if (!number(item.rectX))
                    return false;
                seen |= rectXSeen;
            } else if (member == MemberKey::rectY) {
                if (!number(item.rectY))
                    return false;
                seen |= rectYSeen;
            } else if (member == MemberKey::rectWidth) {
                if (!number(item.rectWidth))
                    return false;
                seen |= rectWidthSeen;
            } else if (member == MemberKey::rectHeight) {
                if (!number(item.rectHeight))
                    return false;
                seen |= rectHeightSeen;
            } else if (member == MemberKey::format) {
                if (!string(item.format))
                    return false;
                seen |= formatSeen;
            } else if (member == MemberKey::fileSize) {
                if (!integer(item.fileSize))
                    return false;
                seen |= fileSizeSeen;
            } else if (member == MemberKey::savedTo) {
                // A null savedTo clears it, a null tags leaves the list empty, and a null
                // isFavorited means false.
                if (literal("null")) {
                    item.savedTo.reset();
                } else {
                    if (!string(text))
                        return false;
                    item.savedTo = text;
                }
            } else if (member == MemberKey::tags) {
                // Cleared first, so a repeated "tags" member replaces the list instead of adding
                // to it.
                item.tags.clear();
                if (!literal("null")) {
                    if (!eat('['))
                        return false;
                    if (!eat(']')) {
                        do {
                            if (!string(text))
                                return false;
                            item.tags.append(text);
                        } while (eat(','));
                        if (!eat(']'))
                            return false;
                    }
                }
            } else if (member == MemberKey::isFavorited) {
                if (literal("null"))
                    item.isFavorited = false;
                else if (!boolean(item.isFavorited))
                    return false;
            } else if (!skipValue()) {
                return false;
            }
        } while (eat(','));
        return eat('}') && (seen & required) == required;
    }

    const char *p;
    const char *end;
    // Holds the unescaped bytes of the latest string that had escapes; each such string overwrites
    // it.
    QByteArray scratch;
    QByteArrayView numberText;
};

} // namespace

// Runs one Reader over the whole view; no value means the data was not in the shape this reader
// accepts.
std::optional<QList<HistoryItem>> HistoryIndexReader::read(QByteArrayView data)
{
    return Reader(data).index();
}

} // namespace framelark
