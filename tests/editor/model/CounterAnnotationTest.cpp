/*
 * Checks the counter annotation model: the label text produced for a number in each counter
 * format, the raw-value names and declared order of the formats, and value equality of annotations
 * and of the interaction modes that carry them. Each test builds its values directly and compares
 * them, so no state is shared and no call order matters.
 */
#include "editor/model/CounterAnnotation.h"
#include "editor/model/CounterInteractionMode.h"

#include <gtest/gtest.h>

#include <limits>

using namespace framelark;

TEST(CounterAnnotationTest, LabelsInEveryFormat)
{
    // Each row pairs a format and a number with the exact expected text. Letters cover only 1 to
    // 26 and Roman numerals only 1 to 3999; anything outside those ranges gives "?", while arabic
    // prints any value, down to the smallest qint64 in full.
    const struct {
        CounterFormat format;
        qint64 number;
        const char *label;
    } cases[] = {
        {CounterFormat::arabic, 0, "0"},
        {CounterFormat::arabic, 12, "12"},
        {CounterFormat::arabic, -3, "-3"},
        {CounterFormat::arabic, std::numeric_limits<qint64>::min(), "-9223372036854775808"},
        {CounterFormat::upperLetter, 1, "A"},
        {CounterFormat::upperLetter, 26, "Z"},
        {CounterFormat::upperLetter, 27, "?"},
        {CounterFormat::upperLetter, 0, "?"},
        {CounterFormat::lowerLetter, 3, "c"},
        {CounterFormat::lowerLetter, 26, "z"},
        {CounterFormat::lowerLetter, -1, "?"},
        {CounterFormat::roman, 1, "I"},
        {CounterFormat::roman, 4, "IV"},
        {CounterFormat::roman, 9, "IX"},
        {CounterFormat::roman, 14, "XIV"},
        {CounterFormat::roman, 40, "XL"},
        {CounterFormat::roman, 1994, "MCMXCIV"},
        {CounterFormat::roman, 3888, "MMMDCCCLXXXVIII"},
        {CounterFormat::roman, 3999, "MMMCMXCIX"},
        {CounterFormat::roman, 0, "?"},
        {CounterFormat::roman, 4000, "?"},
        {CounterFormat::roman, std::numeric_limits<qint64>::max(), "?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(label(c.format, c.number), QString::fromLatin1(c.label))
            << rawValue(c.format).toStdString() << " " << c.number;
}

TEST(CounterAnnotationTest, FormatRawValuesInOrder)
{
    // The order puts roman before lowerLetter, so code that indexes formats by position depends on
    // this sequence.
    EXPECT_EQ(allCases<CounterFormat>(),
        (std::array {
            CounterFormat::arabic, CounterFormat::upperLetter, CounterFormat::roman, CounterFormat::lowerLetter}));
    EXPECT_EQ(fromRawValue<CounterFormat>(QStringLiteral("upperLetter")), CounterFormat::upperLetter);
    // Raw-value lookup is case-sensitive, so "Roman" finds no format.
    EXPECT_EQ(fromRawValue<CounterFormat>(QStringLiteral("Roman")), std::nullopt);
}

TEST(CounterAnnotationTest, EqualityIncludesCreationTime)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    const CounterAnnotation a {QUuid::createUuid(), {5, 5}, 3, CounterFormat::roman, {}, when};
    CounterAnnotation b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.label(), QStringLiteral("III"));
    // A one-millisecond change in createdAt alone breaks equality.
    b.createdAt = when.addMSecs(1);
    EXPECT_NE(a, b);
    b = a;
    b.format = CounterFormat::arabic;
    EXPECT_NE(a, b);

    EXPECT_EQ(CounterInteractionMode::moving(a.id, {1, 1}, a), CounterInteractionMode::moving(a.id, {1, 1}, a));
    // The moving mode carries a snapshot of the annotation, so two modes differ when only the
    // snapshot's format differs.
    EXPECT_NE(CounterInteractionMode::moving(a.id, {1, 1}, a), CounterInteractionMode::moving(a.id, {1, 1}, b));
    EXPECT_NE(CounterInteractionMode::moving(a.id, {1, 1}, a), CounterInteractionMode::idle());
}
