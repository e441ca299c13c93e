/*
 * Pins the ten ToolType cases in allCases order, each with its raw string, display name and
 * one-letter shortcut. It checks that raw values round-trip, that no two shortcuts repeat and that
 * parsing needs an exact match.
 */
#include "editor/model/ToolType.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace framelark;

TEST(ToolTypeTest, TenToolsWithNamesAndShortcuts)
{
    const struct {
        ToolType tool;
        const char *raw;
        const char *display;
        char key;
    } table[] = {
        {ToolType::select, "select", "Select", 'v'},
        {ToolType::obfuscate, "obfuscate", "Obfuscate", 'o'},
        {ToolType::highlight, "highlight", "Highlight", 'h'},
        {ToolType::spotlight, "spotlight", "Spotlight", 's'},
        {ToolType::arrow, "arrow", "Arrow", 'a'},
        {ToolType::rectangle, "rectangle", "Rectangle", 'r'},
        {ToolType::ellipse, "ellipse", "Ellipse", 'e'},
        {ToolType::line, "line", "Line", 'l'},
        {ToolType::counter, "counter", "Counter", 'n'},
        {ToolType::text, "text", "Text", 't'},
    };
    const auto &all = allCases<ToolType>();
    // Stops here if the counts differ, so the loop never indexes past the table.
    ASSERT_EQ(all.size(), std::size(table));
    QSet<QChar> keys;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], table[i].tool) << i;
        EXPECT_EQ(rawValue(all[i]), QString::fromLatin1(table[i].raw));
        EXPECT_EQ(displayName(all[i]), QString::fromLatin1(table[i].display));
        EXPECT_EQ(keyEquivalent(all[i]), QLatin1Char(table[i].key));
        EXPECT_EQ(fromRawValue<ToolType>(rawValue(all[i])), all[i]);
        keys.insert(keyEquivalent(all[i]));
    }
    // QSet drops duplicates, so a shortcut shared by two tools would bring the count below 10.
    EXPECT_EQ(keys.size(), 10);
}

TEST(ToolTypeTest, RawValuesMatchExactly)
{
    EXPECT_EQ(fromRawValue<ToolType>(QStringLiteral("Select")), std::nullopt);
    // Neither a capitalised name nor an empty string parses to a tool.
    EXPECT_EQ(fromRawValue<ToolType>(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(fromRawValue<ToolType>(QStringLiteral("select")), ToolType::select);
}
