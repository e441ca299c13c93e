// How a failed assertion shows Qt's strings: as text, not as the bytes of a
// container.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(QtStringPrinters, textIsQuotedWithWhatCannotBeSeenEscaped)
{
    // Each case pairs a QString with the exact text gtest's printer must produce, quotes included.
    struct Case {
        QString text;
        std::string shown;
    };
    // A null QString prints as an empty quoted string. Letters past ASCII stay as UTF-8 text.
    // Newline, tab, quote and backslash get C escapes, and NUL and DEL become upper-case \x
    // escapes.
    const Case cases[] = {
        {QString(), R"("")"},
        {QStringLiteral("/home/user/Pictures"), R"("/home/user/Pictures")"},
        {QStringLiteral("Straße 7, Zürich"), "\"Straße 7, Zürich\""},
        {QStringLiteral("two\nlines\tand a \"quote\" \\"), R"("two\nlines\tand a \"quote\" \\")"},
        {QString(QChar(u'\0')) + QStringLiteral("a\x7f"), R"("\x00a\x7F")"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(testing::PrintToString(c.text), c.shown) << c.shown;
}

TEST(QtStringPrinters, bytesPastAsciiAreEscapedInAByteArray)
{
    // The explicit lengths keep every byte, so the escaping of control bytes and of bytes above
    // 0x7F is what is checked.
    EXPECT_EQ(testing::PrintToString(QByteArray("PNG\r\n\x1a\n", 7)), R"("PNG\r\n\x1A\n")");
    EXPECT_EQ(testing::PrintToString(QByteArray("\xff\xd8 ok", 5)), R"("\xFF\xD8 ok")");
    EXPECT_EQ(testing::PrintToString(QByteArray()), R"("")");
}

TEST(QtStringPrinters, aListShowsEachStringInOrder)
{
    // An empty list prints as {}, and the items are spaced inside the braces.
    EXPECT_EQ(testing::PrintToString(QStringList()), "{}");
    EXPECT_EQ(testing::PrintToString(QStringList {QStringLiteral("eng"), QStringLiteral("deu")}), R"({ "eng", "deu" })");
}
