#include "history/HistoryIndex.h"

#include "history/HistoryIndexReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace framelark {

namespace {

void appendString(QByteArray &out, QStringView text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *p = run; p < end; ++p) {
        const char c = *p;
        const char *escape = nullptr;
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '/':
            // The stored form escapes every slash (paths in "savedTo");
            // every JSON reader undoes it.
            escape = "\\/";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20)
                continue;
        }
        out.append(run, p - run);
        run = p + 1;
        if (escape) {
            out += escape;
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        }
    }
    out.append(run, end - run);
    out += '"';
}

void appendNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        out += QByteArray::number(static_cast<qint64>(value));
    else
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void appendMember(QByteArray &out, const char *key)
{
    out += "    \"";
    out += key;
    out += "\" : ";
}

int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The longest span tried as one entry. An entry the program writes is a few
// hundred bytes plus its names: a file name and a saved-to path are each at
// most 4 KiB, and even written wholly as six-byte escapes that is under
// 50 KiB, with room left for tags. Anything longer is not an entry of ours, and the bound
// keeps one stray brace from costing a read of the rest of the file.
constexpr qsizetype maxEntryBytes = 256 * 1024;

// Objects nested deeper than this inside one span are not tried: entries hold
// no objects of their own, and the quick reader gives up at the same depth.
// It also bounds the total work, since a byte then lies inside at most this
// many tried spans.
constexpr int maxEntryNesting = 64;

// The shortest text an entry can have: its ten required members with the
// shortest values each may take. A shorter object is not tried.
constexpr qsizetype minEntryBytes = 100;

// A whole file longer than this is not read as one JSON document, which would
// take many times its size in memory when it holds many small values; its
// entries are looked for one by one instead. A real index of this size holds
// some ten thousand captures, and is read by the quick reader anyway.
constexpr qsizetype maxDocumentBytes = 4 * 1024 * 1024;

// An open brace of a damaged file, while the scan is inside it.
struct OpenBrace {
    qsizetype at = 0;
    // Deepest nesting of objects closed inside it so far.
    int nesting = 0;
    // Whether an entry could begin here (see opensEntry), and how many
    // damaged entries had been counted when it opened.
    bool opensEntry = false;
    qsizetype damagedBefore = 0;
};

// Follows JSON strings through a byte stream. A raw line break never occurs
// inside a valid JSON string, so it ends any string in progress: a lost quote
// spoils one line, not the rest of the file.
struct StringTracker {
    bool inString = false;
    bool escaped = false;

    // Whether `c` is structural: outside every string, and neither a line
    // break nor the quote that opens a string.
    bool isStructural(char c)
    {
        if (c == '\n') {
            inString = false;
            escaped = false;
            return false;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            return false;
        }
        if (c == '"') {
            inString = true;
            return false;
        }
        return true;
    }
};

// One past the brace that closes the object opening at `start`, reading from
// `start` as if no string were open there, or -1. Used only for a brace the
// forward pass saw inside a string (a damaged line can hide an entry's start
// that way); `budget` is what such reads may still cost in all.
qsizetype objectEndFrom(const QByteArray &data, qsizetype start, qsizetype &budget)
{
    const qsizetype limit = std::min({data.size(), start + maxEntryBytes, start + budget});
    int depth = 0;
    StringTracker strings;
    qsizetype i = start;
    qsizetype end = -1;
    for (; i < limit; ++i) {
        const char c = data[i];
        if (!strings.isStructural(c)) {
            continue;
        } else if (c == '{') {
            if (++depth > maxEntryNesting + 1)
                break;
        } else if (c == '}' && --depth == 0) {
            end = i + 1;
            break;
        }
    }
    budget -= i - start;
    return end;
}

// Whether an entry could begin at `at`: after "[", "," or "}" or at the start.
bool opensEntry(const QByteArray &data, qsizetype at)
{
    for (qsizetype i = at - 1; i >= 0; --i) {
        const char c = data[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        return c == '[' || c == ',' || c == '}';
    }
    return true;
}

// A member every entry has: its text, or nothing when it is missing or not a
// string.
std::optional<QString> stringMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A member that may be left out: missing and null mean the same.
bool isAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

// The whole entries of a damaged file, in one forward pass. Every object
// is tried as an entry when it closes, so that damage inside one entry (even
// an extra brace) cannot hide the entries after it; an entry found replaces
// whatever was found inside it. Only objects that can be entries are parsed
// (short enough, long enough, not nested too deeply), at most a few times
// the file's size in all, and the scan keeps only the innermost open braces:
// time and memory grow with the file's size whatever it holds.
void findEntries(const QByteArray &data, HistoryIndex::Decoded &result)
{
    struct Found {
        qsizetype at;
        qsizetype end;
        HistoryItem item;
    };
    std::vector<Found> found;
    // The innermost open braces; a "}" with none of them left closes one
    // that was dropped, or none, and is passed over.
    std::deque<OpenBrace> open;
    // Bytes the JSON reader may still be given.
    qsizetype budget = 4 * data.size() + maxEntryBytes;

    auto tryEntry = [&](qsizetype at, qsizetype end) -> bool {
        if (end - at < minEntryBytes || end - at > maxEntryBytes || budget <= 0)
            return false;
        budget -= end - at;
        QJsonParseError error;
        const QJsonDocument single = QJsonDocument::fromJson(data.mid(at, end - at), &error);
        if (error.error != QJsonParseError::NoError || !single.isObject())
            return false;
        std::optional<HistoryItem> item = HistoryIndex::decodeItem(single.object());
        if (!item)
            return false;
        while (!found.empty() && found.back().at > at)
            found.pop_back();
        found.push_back({at, end, std::move(*item)});
        return true;
    };
    auto insideFound = [&](qsizetype at) { return !found.empty() && at > found.back().at && at < found.back().end; };

    StringTracker strings;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (!strings.isStructural(c)) {
            // A brace inside a string as read from the start of its line: a
            // damaged line can hide an entry's start that way.
            if (c == '{' && budget > 0 && !insideFound(i)) {
                const qsizetype end = objectEndFrom(data, i, budget);
                if (!(end > 0 && tryEntry(i, end)) && opensEntry(data, i))
                    ++result.damagedEntries;
            }
        } else if (c == '{') {
            open.push_back({i, 0, opensEntry(data, i), result.damagedEntries});
            // One nested deeper than any entry may be is never tried: the
            // outermost kept brace can be dropped, and with it its memory.
            if (open.size() > std::size_t(maxEntryNesting) + 2)
                open.pop_front();
        } else if (c == '}') {
            if (open.empty())
                continue;
            const OpenBrace closed = open.back();
            open.pop_back();
            if (!open.empty())
                open.back().nesting = std::max(open.back().nesting, closed.nesting + 1);
            if (insideFound(closed.at))
                continue;
            if (closed.nesting <= maxEntryNesting && tryEntry(closed.at, i + 1))
                result.damagedEntries = closed.damagedBefore;
            else if (closed.opensEntry)
                ++result.damagedEntries;
        }
    }
    for (const OpenBrace &brace : open) {
        if (brace.opensEntry)
            ++result.damagedEntries;
    }
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.at < b.at; });
    result.items.reserve(qsizetype(found.size()));
    for (Found &entry : found)
        result.items.append(std::move(entry.item));
}

} // namespace

QByteArray HistoryIndex::formatDate(const QDateTime &time)
{
    // Whole seconds, rounded down also before 1970.
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const QDate date = utc.date();
    const QTime clock = utc.time();
    if (date.year() < 0 || date.year() > 9999)
        return utc.toString(Qt::ISODate).toLatin1();
    char text[21];
    auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = 'T';
    put(11, clock.hour(), 2);
    text[13] = ':';
    put(14, clock.minute(), 2);
    text[16] = ':';
    put(17, clock.second(), 2);
    text[19] = 'Z';
    return QByteArray(text, 20);
}

std::optional<QDateTime> HistoryIndex::parseDate(QStringView text)
{
    // The writer's own form, read without the general parser: opening a large
    // store reads thousands of these.
    if (text.size() == 20 && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' && text[13] == u':'
        && text[16] == u':' && text[19] == u'Z') {
        const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
        const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
        const QDate date(year, month, day);
        const QTime clock(hour, minute, second);
        if (year < 0 || !date.isValid() || !clock.isValid())
            return std::nullopt;
        return QDateTime(date, clock, Qt::UTC);
    }
    // Other internet date-times: a date, "T", a time and a zone designator.
    if (text.size() < 20 || (text[10] != u'T' && text[10] != u't'))
        return std::nullopt;
    const QChar last = text.back();
    const bool zulu = last == u'Z' || last == u'z';
    const bool offset = text.size() >= 25 && (text[text.size() - 6] == u'+' || text[text.size() - 6] == u'-')
        && text[text.size() - 3] == u':';
    if (!zulu && !offset)
        return std::nullopt;
    QString normalised = text.toString();
    normalised[10] = u'T';
    if (zulu)
        normalised.back() = u'Z';
    const QDateTime parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

QByteArray HistoryIndex::encode(const QList<HistoryItem> &items)
{
    QByteArray out;
    out.reserve(64 + items.size() * 420);
    out += "[";
    bool first = true;
    for (const HistoryItem &item : items) {
        out += first ? "\n  {\n" : ",\n  {\n";
        first = false;
        // Members sorted by key.
        appendMember(out, "capturedAt");
        out += '"' + formatDate(item.capturedAt) + "\",\n";
        appendMember(out, "fileSize");
        out += QByteArray::number(item.fileSize) + ",\n";
        appendMember(out, "filename");
        appendString(out, item.filename);
        out += ",\n";
        appendMember(out, "format");
        appendString(out, item.format);
        out += ",\n";
        appendMember(out, "id");
        appendString(out, item.idText());
        out += ",\n";
        appendMember(out, "isFavorited");
        out += item.isFavorited ? "true,\n" : "false,\n";
        appendMember(out, "mode");
        appendString(out, rawValue(item.mode));
        out += ",\n";
        appendMember(out, "rectHeight");
        appendNumber(out, item.rectHeight);
        out += ",\n";
        appendMember(out, "rectWidth");
        appendNumber(out, item.rectWidth);
        out += ",\n";
        appendMember(out, "rectX");
        appendNumber(out, item.rectX);
        out += ",\n";
        appendMember(out, "rectY");
        appendNumber(out, item.rectY);
        out += ",\n";
        if (item.savedTo) {
            appendMember(out, "savedTo");
            appendString(out, *item.savedTo);
            out += ",\n";
        }
        appendMember(out, "tags");
        if (item.tags.isEmpty()) {
            out += "[]\n";
        } else {
            out += "[\n";
            for (qsizetype i = 0; i < item.tags.size(); ++i) {
                out += "      ";
                appendString(out, item.tags[i]);
                out += i + 1 < item.tags.size() ? ",\n" : "\n";
            }
            out += "    ]\n";
        }
        out += "  }";
    }
    out += first ? "]\n" : "\n]\n";
    return out;
}

std::optional<HistoryItem> HistoryIndex::decodeItem(const QJsonObject &object, QString *error)
{
    auto fail = [error](const QString &what) -> std::optional<HistoryItem> {
        if (error)
            *error = what;
        return std::nullopt;
    };
    auto missing = [&fail](const char *key) {
        return fail(QStringLiteral("missing or invalid \"%1\"").arg(QLatin1String(key)));
    };
    auto invalid = [&fail](const char *key) { return fail(QStringLiteral("invalid \"%1\"").arg(QLatin1String(key))); };
    HistoryItem item;

    const std::optional<QString> id = stringMember(object, "id");
    if (!id)
        return missing("id");
    item.id = QUuid::fromString(*id);
    if (item.id.isNull() && *id != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return fail("\"id\" is not a UUID");

    const std::optional<QString> filename = stringMember(object, "filename");
    if (!filename)
        return missing("filename");
    item.filename = *filename;

    const std::optional<QString> capturedAt = stringMember(object, "capturedAt");
    if (!capturedAt)
        return missing("capturedAt");
    const std::optional<QDateTime> time = parseDate(*capturedAt);
    if (!time)
        return fail("\"capturedAt\" is not a date");
    item.capturedAt = *time;

    const std::optional<QString> mode = stringMember(object, "mode");
    if (!mode)
        return missing("mode");
    const std::optional<HistoryCaptureMode> captureMode = fromRawValue<HistoryCaptureMode>(*mode);
    if (!captureMode)
        return fail("unknown \"mode\"");
    item.mode = *captureMode;

    const struct {
        const char *key;
        double *field;
    } numbers[] = {
        {"rectX", &item.rectX},
        {"rectY", &item.rectY},
        {"rectWidth", &item.rectWidth},
        {"rectHeight", &item.rectHeight},
    };
    for (const auto &number : numbers) {
        const QJsonValue value = object.value(QLatin1String(number.key));
        if (!value.isDouble())
            return fail("missing or invalid rectangle");
        *number.field = value.toDouble();
    }

    const std::optional<QString> format = stringMember(object, "format");
    if (!format)
        return missing("format");
    item.format = *format;

    const QJsonValue fileSize = object.value(QLatin1String("fileSize"));
    if (!fileSize.isDouble())
        return missing("fileSize");
    const double size = fileSize.toDouble();
    if (size != std::floor(size) || std::fabs(size) > 9.0e18)
        return fail("\"fileSize\" is not an integer");
    item.fileSize = fileSize.toInteger();
    if (item.fileSize == 0 && size != 0)
        item.fileSize = static_cast<qint64>(size);

    const QJsonValue savedTo = object.value(QLatin1String("savedTo"));
    if (savedTo.isString())
        item.savedTo = savedTo.toString();
    else if (!isAbsent(savedTo))
        return invalid("savedTo");

    const QJsonValue tags = object.value(QLatin1String("tags"));
    if (tags.isArray()) {
        const QJsonArray array = tags.toArray();
        for (const QJsonValue &tag : array) {
            if (!tag.isString())
                return invalid("tags");
            item.tags.append(tag.toString());
        }
    } else if (!isAbsent(tags)) {
        return invalid("tags");
    }

    const QJsonValue favorited = object.value(QLatin1String("isFavorited"));
    if (favorited.isBool())
        item.isFavorited = favorited.toBool();
    else if (!isAbsent(favorited))
        return invalid("isFavorited");

    return item;
}

HistoryIndex::Decoded HistoryIndex::decode(const QByteArray &data)
{
    Decoded result;
    auto noteDamage = [&result](const QString &error) {
        ++result.damagedEntries;
        if (result.intact) {
            result.intact = false;
            result.error = error;
        }
    };

    if (std::optional<QList<HistoryItem>> items = HistoryIndexReader::read(data)) {
        result.items = std::move(*items);
        return result;
    }

    QJsonParseError parseError {};
    QJsonDocument document;
    if (data.size() <= maxDocumentBytes)
        document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isArray()) {
        const QJsonArray array = document.array();
        result.items.reserve(array.size());
        qsizetype index = 0;
        for (const QJsonValue &value : array) {
            QString error;
            std::optional<HistoryItem> item;
            if (value.isObject())
                item = decodeItem(value.toObject(), &error);
            else
                error = QStringLiteral("not an object");
            if (item)
                result.items.append(std::move(*item));
            else
                noteDamage(QStringLiteral("entry %1: %2").arg(index).arg(error));
            ++index;
        }
        return result;
    }

    result.intact = false;
    if (data.size() > maxDocumentBytes)
        result.error = QStringLiteral("not a valid index of %1 bytes").arg(data.size());
    else if (parseError.error != QJsonParseError::NoError)
        result.error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
    else
        result.error = QStringLiteral("the top level is not an array");
    findEntries(data, result);
    return result;
}

} // namespace framelark
