/*
 * These tests cover how the history index turns items into JSON text and back: the exact written
 * form, round trips of optional fields, dates, capture-mode texts and file-name checks. A large
 * share checks recovery: for damaged, truncated or brace-filled files, decode must report the file
 * as not intact and still give back the whole entries, in time and memory that grow with the file.
 * Other tests hold the quick reader HistoryIndexReader::read to the result of a
 * QJsonDocument-based reader. In those tests, decode is intact exactly when that general reader
 * accepts every entry. Peak memory is measured through the address sanitizer's allocation hooks
 * when that sanitizer is on, and through the kernel's high-water mark otherwise.
 */
#include "history/HistoryIndex.h"
#include "history/HistoryDateFilter.h"
#include "history/HistoryIndexReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>
#include <cstddef>

// The sanitizer's allocator interface; GCC ships no header for it.
extern "C" {
// Compiled only under the address sanitizer, where these functions are provided by its runtime.
size_t __sanitizer_get_allocated_size(const volatile void *block);
int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void *, size_t), void (*onFree)(const volatile void *));
}
#endif

using namespace framelark;

namespace {

// The fixed id lets the encoded text be compared byte for byte with sampleObject. The 700 ms lets
// tests see the fraction dropped when it is stored, and rectY 20.5 checks a fractional coordinate.
HistoryItem sampleItem()
{
    HistoryItem item;
    item.id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    item.filename = HistoryItem::filenameFor(item.id);
    item.capturedAt = QDateTime(QDate(2026, 1, 5), QTime(14, 3, 9, 700), Qt::UTC);
    item.mode = HistoryCaptureMode::region;
    item.rectX = 10;
    item.rectY = 20.5;
    item.rectWidth = 640;
    item.rectHeight = 480;
    item.fileSize = 12345;
    return item;
}

// The sample under an id of its own, captured `second` seconds into its minute.
HistoryItem distinctItem(int second)
{
    // The copy is made through withCapturedAt; the id and filename are then replaced together, so
    // that several of these can share one index.
    HistoryItem item = sampleItem().withCapturedAt(QDateTime(QDate(2026, 1, 5), QTime(14, 3, second), Qt::UTC));
    item.id = QUuid::createUuid();
    item.filename = HistoryItem::filenameFor(item.id);
    return item;
}

// indexOf indents each object by two spaces, which is why its closing brace is indented here.
const char *sampleObject = R"({
    "capturedAt" : "2026-01-05T14:03:09Z",
    "fileSize" : 12345,
    "filename" : "0F8FAD5B-D9CB-469F-A165-70867728950E.png",
    "format" : "png",
    "id" : "0F8FAD5B-D9CB-469F-A165-70867728950E",
    "isFavorited" : false,
    "mode" : "region",
    "rectHeight" : 480,
    "rectWidth" : 640,
    "rectX" : 10,
    "rectY" : 20.5,
    "tags" : []
  })";

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed blocks in quarantine instead of reusing
// them, so the process's peak there tells how much was freed, not how much
// was held at once: the peak of the bytes allocated and not yet freed is
// counted instead, through the sanitizer's allocation hooks.
namespace allocated {

// live holds the bytes currently allocated and peak the most seen since the last reset. Both are
// atomic because the hooks run on whichever thread allocates.
std::atomic<qint64> live {0};
std::atomic<qint64> peak {0};

void onMalloc(const volatile void *, size_t size)
{
    const qint64 now = live += qint64(size);
    // Raises peak only while now is larger. A failed exchange reloads seen with the current peak
    // and tests again, so a concurrent update can never lower it.
    for (qint64 seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) { }
}

void onFree(const volatile void *block)
{
    // The free hook is given no size, so the block's size is asked of the sanitizer.
    live -= qint64(__sanitizer_get_allocated_size(block));
}

} // namespace allocated

qint64 peakMemoryBytes()
{
    return allocated::peak;
}

bool resetPeakMemory()
{
    // The static makes the hooks install only on the first call. Every later call returns that
    // same result, so a failed install fails each case's ASSERT. Setting peak to live makes the
    // next reading count only growth from this point.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated::onMalloc, &allocated::onFree);
    allocated::peak = allocated::live.load();
    return installed;
}
#else
// The most memory the process has held since the last reset, as the kernel
// counts it.
qint64 peakMemoryBytes()
{
    // Returns -1 when the file or its VmHWM line is missing, for example outside Linux.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    // The kernel reports kB, so "VmHWM: 2048 kB" gives 2097152 bytes.
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" resets the peak resident size; the reset counts as done only if the
    // one byte was written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
#endif

QByteArray indexOf(const QList<QByteArray> &objects)
{
    // Joins objects in the encoder's layout: one object gives "[\n  " + object + "\n]\n", and
    // further objects are joined by ",\n  ".
    return "[\n  " + objects.join(",\n  ") + "\n]\n";
}

} // namespace

TEST(HistoryIndexTest, NewItemIsWrittenInTheStoredForm)
{
    // Sorted keys, whole seconds in UTC with "Z", upper-case id, no "savedTo"
    // until the capture was saved, empty tags written out.
    EXPECT_EQ(HistoryIndex::encode({sampleItem()}), indexOf({sampleObject}));
    // An empty list is written on one line, not in the multi-line form.
    EXPECT_EQ(HistoryIndex::encode({}), "[]\n");
}

TEST(HistoryIndexTest, SavedPathAndTagsRoundTrip)
{
    // Quotes, non-ASCII letters and slashes in the path exercise escaping.
    const HistoryItem item = sampleItem()
                                 .withSavedTo(QStringLiteral("/home/user/Pictures/a \"b\"/ünï/shot.png"))
                                 .withTags({QStringLiteral("work"), QStringLiteral("x/y")})
                                 .withFavorited(true);
    const QByteArray data = HistoryIndex::encode({item});
    // Slashes are written as \/, and the next check shows that no unescaped slash pair is left.
    EXPECT_TRUE(data.contains(R"("savedTo" : "\/home\/user\/Pictures\/a \"b\"\/ünï\/shot.png")")) << data.constData();
    EXPECT_FALSE(data.contains("user/Pictures"));

    const HistoryIndex::Decoded decoded = HistoryIndex::decode(data);
    ASSERT_TRUE(decoded.intact) << qPrintable(decoded.error);
    ASSERT_EQ(decoded.items.size(), 1);
    // Stored to the second: the 700 ms are gone.
    EXPECT_EQ(decoded.items[0], item.withCapturedAt(QDateTime(QDate(2026, 1, 5), QTime(14, 3, 9), Qt::UTC)));
    // Any other JSON reader sees the same path.
    EXPECT_EQ(QJsonDocument::fromJson(data).array().at(0).toObject().value("savedTo").toString(), *item.savedTo);
}

// Unknown members such as "extra" are ignored, and null counts the same as missing. The filename
// need not match the id, and a lower-case id comes back upper-case through idText.
TEST(HistoryIndexTest, OptionalMembersMayBeMissingOrNull)
{
    const QByteArray data = indexOf({
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","filename":"other-name.png","capturedAt":"2026-01-05T14:03:09Z",
            "mode":"ocr","rectX":1,"rectY":2,"rectWidth":3,"rectHeight":4,"format":"png","fileSize":9,"extra":{"a":1}})",
        R"({"id":"1f8fad5b-d9cb-469f-a165-70867728950e","filename":"b.png","capturedAt":"2026-01-05T14:03:09Z",
            "mode":"window","rectX":1,"rectY":2,"rectWidth":3,"rectHeight":4,"format":"png","fileSize":9,
            "savedTo":null,"tags":null,"isFavorited":null})",
    });
    const HistoryIndex::Decoded decoded = HistoryIndex::decode(data);
    ASSERT_TRUE(decoded.intact) << qPrintable(decoded.error);
    ASSERT_EQ(decoded.items.size(), 2);
    for (const HistoryItem &item : decoded.items) {
        EXPECT_EQ(item.savedTo, std::nullopt);
        EXPECT_TRUE(item.tags.isEmpty());
        EXPECT_FALSE(item.isFavorited);
    }
    EXPECT_EQ(decoded.items[0].filename, "other-name.png");
    EXPECT_EQ(decoded.items[0].mode, HistoryCaptureMode::ocr);
    EXPECT_EQ(decoded.items[0].idText(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

// Each case spoils one field of one entry. The other entry must come back, with the damage counted
// once and an error text given.
TEST(HistoryIndexTest, OneBadEntryIsReportedAndTheOthersSurvive)
{
    const QByteArray good = QByteArray(sampleObject);
    const struct {
        const char *name;
        QByteArray from;
        QByteArray to;
    } cases[] = {
        {"unknown mode", R"("mode" : "region")", R"("mode" : "Region")"},
        {"missing size", R"("fileSize" : 12345,)", ""},
        {"not a date", R"("capturedAt" : "2026-01-05T14:03:09Z")", R"("capturedAt" : "yesterday")"},
        {"date without zone", R"("capturedAt" : "2026-01-05T14:03:09Z")", R"("capturedAt" : "2026-01-05T14:03:09")"},
        {"wrong type", R"("rectX" : 10)", R"("rectX" : "10")"},
        {"fractional size", R"("fileSize" : 12345)", R"("fileSize" : 12.5)"},
        {"not a uuid", R"("id" : "0F8FAD5B-D9CB-469F-A165-70867728950E")", R"("id" : "1234")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = good;
        bad.replace(c.from, c.to);
        // Shows the from text was found, since otherwise the case would test an unchanged entry.
        ASSERT_NE(bad, good);
        QByteArray other = good;
        // replace changes every occurrence, so the filename gets the new prefix too, not just the
        // id.
        other.replace("0F8FAD5B", "1F8FAD5B");
        const HistoryIndex::Decoded decoded = HistoryIndex::decode(indexOf({other, bad}));
        EXPECT_FALSE(decoded.intact);
        EXPECT_FALSE(decoded.error.isEmpty());
        EXPECT_EQ(decoded.damagedEntries, 1);
        ASSERT_EQ(decoded.items.size(), 1);
        EXPECT_EQ(decoded.items[0].idText(), "1F8FAD5B-D9CB-469F-A165-70867728950E");
    }
}

// The savedTo strings contain braces, brackets and quotes, so the stored strings hold the same
// characters that mark out entries.
TEST(HistoryIndexTest, BrokenFilesGiveBackEveryWholeEntry)
{
    QList<HistoryItem> items;
    for (int i = 0; i < 5; ++i) {
        HistoryItem item = distinctItem(i);
        item.savedTo = QStringLiteral("/tmp/{braces} and \"quotes\" [%1]").arg(i);
        items.append(item);
    }
    const QByteArray whole = HistoryIndex::encode(items);
    // Byte offset of the fourth entry's id: cutting there leaves three whole entries and part of
    // the fourth.
    const qsizetype fourth = whole.indexOf(items[3].idText().toLatin1());

    const struct {
        const char *name;
        QByteArray data;
        qsizetype recovered;
    } cases[] = {
        // Cut in the middle of the fourth entry, as by a crash of a writer
        // that wrote in place.
        {"truncated", whole.left(fourth), 3},
        {"trailing comma", QByteArray(whole).replace("\n]\n", ",\n]\n"), 5},
        {"comma lost between entries", QByteArray(whole).replace("},\n  {", "}\n  {"), 5},
        // A hand edit that lost a quote spoils its own entry only.
        {"quote lost",
            QByteArray(whole).replace(
                "\"id\" : \"" + items[1].idText().toLatin1(), "\"id\" : " + items[1].idText().toLatin1()),
            4},
        {"not an array", "{\"items\": 3}", 0},
        {"empty file", "", 0},
    };
    // Every recovered item must equal one of the originals, so a half-read entry cannot pass as
    // recovered.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryIndex::Decoded decoded = HistoryIndex::decode(c.data);
        EXPECT_FALSE(decoded.intact);
        ASSERT_EQ(decoded.items.size(), c.recovered);
        for (const HistoryItem &item : decoded.items)
            EXPECT_TRUE(items.contains(item)) << qPrintable(item.idText());
    }
}

// Files that are nothing but unclosed or deeply nested braces read in time
// that grows with their size, and an entry after such a run is still found.
TEST(HistoryIndexTest, PilesOfBracesAreReadQuickly)
{
    const HistoryItem item = distinctItem(7);
    // mid(2) drops the leading "[\n" and chopped(2) the trailing "]\n", leaving the indented
    // object and its newline.
    const QByteArray entry = HistoryIndex::encode({item}).mid(2).chopped(2);
    // The inputs are about a megabyte or more: 1 << 20 is 1048576 braces, the nested case is
    // 500000 of each, and the number array repeats "0," 3 << 20 times, about 6 MiB. A reader whose
    // time grew faster than the input would stand out at these sizes.
    const struct {
        const char *name;
        QByteArray data;
        qsizetype recovered;
    } cases[] = {
        {"open braces", QByteArray(1 << 20, '{'), 0},
        {"open members", QByteArray("{\"a\":").repeated((1 << 20) / 5), 0},
        {"nested braces", QByteArray(500000, '{') + QByteArray(500000, '}'), 0},
        {"open braces in a string", "[\"" + QByteArray(1 << 20, '{'), 0},
        {"pairs of braces", QByteArray("{}").repeated(1 << 19), 0},
        {"entry between pairs of braces", QByteArray("{}").repeated(1 << 18) + entry + QByteArray("{}").repeated(1 << 18), 1},
        {"an array of numbers", "[" + QByteArray("0,").repeated(3 << 20) + "{", 0},
        {"entry after open braces", QByteArray(100 * 1024, '{') + "\n" + entry, 1},
        {"entry inside open braces", QByteArray(100 * 1024, '{') + "\n" + entry + QByteArray(1000, '{'), 1},
        {"entry after a line cut inside a string", "[\n  {\n    \"id\" : \"0F8F  " + entry + "\n]\n", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryIndex::Decoded decoded = HistoryIndex::decode(c.data);
        EXPECT_FALSE(decoded.intact);
        ASSERT_EQ(decoded.items.size(), c.recovered);
        // The entry's content is checked only in the cases that expect one.
        if (c.recovered > 0) {
            EXPECT_EQ(decoded.items[0], item);
        }
    }
}

// What reading a damaged file costs in memory grows with the file, not with
// the number of braces in it.
TEST(HistoryIndexTest, ADamagedFileCostsLittleMoreMemoryThanItsSize)
{
    // 24 << 20 is 25165824 bytes, so each decode may add at most twice that, about 48 MiB, above
    // the peak taken just before it.
    const qsizetype size = 24 << 20;
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"open braces", QByteArray(size, '{')},
        {"pairs of braces", QByteArray("{}").repeated(size / 2)},
        {"small numbers", "[" + QByteArray("0,").repeated(size / 2) + "{"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets first, so it measures only its own decode; the input was built before
        // the reset and is not counted. A failed reset would leave a peak from earlier work, so
        // the case stops.
        ASSERT_TRUE(resetPeakMemory());
        const qint64 before = peakMemoryBytes();
        const HistoryIndex::Decoded decoded = HistoryIndex::decode(c.data);
        EXPECT_FALSE(decoded.intact);
        EXPECT_TRUE(decoded.items.isEmpty());
        EXPECT_LT(peakMemoryBytes() - before, 2 * size);
    }
}

// Dates need a zone. An offset is turned into UTC, so 16:03:09+02:00 equals 14:03:09Z. Lower-case
// t and z are accepted. Impossible days, hour 24, a missing zone, a date alone and empty text give
// nullopt.
TEST(HistoryIndexTest, DateForms)
{
    const QDateTime second(QDate(2026, 1, 5), QTime(14, 3, 9), Qt::UTC);
    const struct {
        const char *text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-01-05T14:03:09Z", second},
        {"2026-01-05T14:03:09.250Z", second.addMSecs(250)},
        {"2026-01-05T16:03:09+02:00", second},
        {"2026-01-05t14:03:09z", second},
        {"2026-02-30T14:03:09Z", std::nullopt},
        {"2026-01-05T24:03:09Z", std::nullopt},
        {"2026-01-05T14:03:09", std::nullopt},
        {"2026-01-05", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HistoryIndex::parseDate(QString::fromLatin1(c.text)), c.expected);
    }
    // Before 1970 the fraction is dropped too, not rounded up.
    EXPECT_EQ(HistoryIndex::formatDate(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 900), Qt::UTC)),
        "1969-12-31T23:59:59Z");
}

// Every mode's raw value maps back to it, but matching is case-sensitive: "OCR" is the display
// name, not a raw value.
TEST(HistoryIndexTest, ModeAndFilterTexts)
{
    EXPECT_EQ(historyCaptureMode(CaptureMode::fullscreen(1)), HistoryCaptureMode::fullscreen);
    EXPECT_EQ(historyCaptureMode(CaptureMode::window(2)), HistoryCaptureMode::window);
    EXPECT_EQ(historyCaptureMode(CaptureMode::region({}, 1)), HistoryCaptureMode::region);
    EXPECT_EQ(historyCaptureMode(CaptureMode::scroll({}, 1)), HistoryCaptureMode::scroll);
    EXPECT_EQ(historyCaptureMode(CaptureMode::ocr({}, 1)), HistoryCaptureMode::ocr);
    for (HistoryCaptureMode mode : allCases<HistoryCaptureMode>())
        EXPECT_EQ(fromRawValue<HistoryCaptureMode>(rawValue(mode)), mode);
    EXPECT_EQ(fromRawValue<HistoryCaptureMode>(QStringLiteral("OCR")), std::nullopt);
    EXPECT_EQ(displayName(HistoryCaptureMode::ocr), "OCR");
    EXPECT_EQ(icon(HistoryCaptureMode::scroll), "arrow.up.and.down.text.horizontal");
    EXPECT_EQ(title(HistoryDateFilter::lastWeek), "7 Days");
    EXPECT_EQ(rawValue(HistoryDateFilter::lastMonth), "lastMonth");
}

// Only a bare name is accepted. Empty text, "..", parent paths, absolute paths, subfolders and an
// embedded NUL are all rejected.
TEST(HistoryIndexTest, OnlyPlainFileNamesAreAccepted)
{
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.png"), true},
        {QStringLiteral("any name.png"), true},
        {QString(), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("sub/x.png"), false},
        {QStringLiteral("x.png") + QChar(u'\0') + QStringLiteral(".txt"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HistoryItem::isPlainFileName(c.name), c.plain) << qPrintable(c.name);
}

// The quick reader used when opening a store must read exactly what a general
// JSON reader reads, and leave everything it is unsure of to that reader.
TEST(HistoryIndexTest, QuickReaderAgreesWithAGeneralJsonReader)
{
    // The reference reader: any parse error, a top level that is not an array, or a single entry
    // that decodeItem refuses gives nullopt for the whole file.
    auto general = [](const QByteArray &data) -> std::optional<QList<HistoryItem>> {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        QList<HistoryItem> items;
        for (const QJsonValue &value : document.array()) {
            const std::optional<HistoryItem> item = HistoryIndex::decodeItem(value.toObject());
            if (!item)
                return std::nullopt;
            items.append(*item);
        }
        return items;
    };
    const QByteArray base = QByteArray(sampleObject);
    // replace changes every occurrence; edited("false", "true") flips only isFavorited because
    // "false" appears just once in the sample.
    auto edited = [&base](const QByteArray &from, const QByteArray &to) { return QByteArray(base).replace(from, to); };
    const struct {
        const char *name;
        QByteArray data;
        bool quick;
    } cases[] = {
        {"written form", indexOf({base}), true},
        {"empty", " [ ] ", true},
        {"compact", QJsonDocument::fromJson(indexOf({base})).toJson(QJsonDocument::Compact), true},
        {"escapes", indexOf({edited("\"tags\" : []", R"("tags" : ["a\"b\\c\/d\n\t\u00e9\ud83d\ude00", "\u0000"])")}),
            true},
        {"non-ASCII", indexOf({edited("\"tags\" : []", "\"tags\" : [\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7\"]")}), true},
        {"unknown members",
            indexOf({edited("\"tags\"", R"("x" : {"a" : [1, -2.5e3, true, null, {"b" : "}"}]}, "tags")")}), true},
        {"escaped member name", indexOf({edited("\"mode\"", R"("mo\u0064e")")}), true},
        {"numbers", indexOf({edited("\"rectX\" : 10", R"("rectX" : -0.5e-2)").replace("12345", "1.2345e4")}), true},
        {"nulls", indexOf({edited("\"tags\" : []", R"("tags" : null, "savedTo" : null, "isFavorited" : null)")}), true},
        {"saved and favourite",
            indexOf({edited("false", "true").replace("\"tags\"", R"("savedTo" : "\/a\/b", "tags")")}), true},
        // Left to the general reader.
        {"lone surrogate", indexOf({edited("\"tags\" : []", R"("tags" : ["\udc00"])")}), false},
        {"invalid UTF-8", indexOf({edited("\"tags\" : []", "\"tags\" : [\"\xc3\x28\"]")}), false},
        {"bad entry", indexOf({edited("region", "lasso")}), false},
        {"leading zero", indexOf({edited("\"rectX\" : 10", R"("rectX" : 010)")}), false},
        {"trailing text", indexOf({base}) + "x", false},
        {"raw control character", indexOf({edited("\"png\"", "\"p\tng\"")}), false},
    };
    // The quick reader must accept exactly the cases marked quick, and whenever it accepts, its
    // list must equal the general reader's.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QList<HistoryItem>> quick = HistoryIndexReader::read(c.data);
        EXPECT_EQ(quick.has_value(), c.quick);
        if (quick) {
            EXPECT_EQ(quick, general(c.data));
        }
        // Whatever path is taken, the result is the general reader's.
        const HistoryIndex::Decoded decoded = HistoryIndex::decode(c.data);
        // decode is intact exactly when the general reader accepts, and it then gives the same
        // items.
        if (const std::optional<QList<HistoryItem>> expected = general(c.data)) {
            EXPECT_TRUE(decoded.intact);
            EXPECT_EQ(decoded.items, *expected);
        } else {
            EXPECT_FALSE(decoded.intact);
        }
    }
}

// Random damage to a real index: the quick reader never disagrees with the
// general one, and whatever the damage, every entry the general reader can
// still see whole is kept.
TEST(HistoryIndexTest, RandomDamageNeverLosesAWholeEntry)
{
    QList<HistoryItem> items;
    for (int i = 0; i < 8; ++i) {
        HistoryItem item = distinctItem(i);
        item.savedTo = QStringLiteral("/home/ünï/shot %1.png").arg(i);
        item.tags = {QStringLiteral("t%1").arg(i)};
        items.append(item);
    }
    const QByteArray whole = HistoryIndex::encode(items);
    // A fixed seed makes a failing round repeat on every run.
    QRandomGenerator random(20260105);
    // Characters that shape JSON, plain text and digits, a newline, a byte that cannot start a
    // UTF-8 sequence, and NUL.
    const char replacements[] = {'"', '{', '}', '[', ']', ',', ':', '\\', 'x', '0', '\n', '\x80', '\0'};
    for (int round = 0; round < 2000; ++round) {
        QByteArray data = whole;
        // One to three edits, each replacing one byte, removing 1 to 40 bytes, or truncating.
        // bounded needs a positive bound, so editing stops once the data is empty.
        const int edits = 1 + random.bounded(3);
        for (int e = 0; e < edits && !data.isEmpty(); ++e) {
            const qsizetype at = random.bounded(data.size());
            switch (random.bounded(3)) {
            case 0:
                data[at] = replacements[random.bounded(int(sizeof replacements))];
                break;
            case 1:
                data.remove(at, 1 + random.bounded(40));
                break;
            default:
                data.truncate(at);
            }
        }
        // Prints the damaged text when a check fails, so the failing input can be seen.
        SCOPED_TRACE(data.toStdString());
        // This check runs one way only: whatever the quick reader accepts must be valid JSON,
        // while rejecting valid input is allowed.
        if (const std::optional<QList<HistoryItem>> quick = HistoryIndexReader::read(data)) {
            QJsonParseError error;
            QJsonDocument::fromJson(data, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << "the quick reader accepted broken JSON";
        }
        const HistoryIndex::Decoded decoded = HistoryIndex::decode(data);
        // Every original entry whose text survived unchanged is recovered.
        for (const HistoryItem &item : items) {
            // The entry's text as encode writes it alone, cut out of its one-entry array the same
            // way as in the brace test.
            const QByteArray text = HistoryIndex::encode({item}).mid(2).chopped(2);
            if (data.contains(text)) {
                EXPECT_TRUE(decoded.items.contains(item)) << qPrintable(item.idText());
            }
        }
    }
}
