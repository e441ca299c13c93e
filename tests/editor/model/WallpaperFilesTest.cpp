/*
 * Checks the wallpaper helpers. File URLs are sorted by file name alone, picture files are
 * recognised by extension, and the plain background colour presets have a set order and set
 * values.
 */
#include "editor/model/BackgroundColorPresets.h"
#include "editor/model/WallpaperFiles.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// Turns plain paths into local-file URLs, so that results and expectations compare as URLs.
QList<QUrl> files(const QStringList &names)
{
    QList<QUrl> urls;
    for (const QString &name : names)
        urls << QUrl::fromLocalFile(name);
    return urls;
}

} // namespace

TEST(WallpaperFilesTest, SortsByFileNameByCodePointKeepingEqualNamesInOrder)
{
    // "É" written composed and decomposed sorts as one name; upper case comes
    // before lower case; a character beyond the basic plane sorts after U+FFxx.
    QList<QUrl> urls = files({"/b/zeta.png", "/a/Zeta.png", "/x/\U0001F600.png", "/y/\uFF21.png",
        "/c/E\u0301.png", "/d/\u00C9.png", "/a/alpha.png", "/z/alpha.png"});
    // Only the last path component counts. /a/alpha.png and /z/alpha.png tie and keep their input
    // order, while Zeta in upper case sorts before both.
    sortURLsByLastPathComponent(urls);
    EXPECT_EQ(urls,
        files({"/a/Zeta.png", "/a/alpha.png", "/z/alpha.png", "/b/zeta.png", "/c/E\u0301.png", "/d/\u00C9.png",
            "/y/\uFF21.png", "/x/\U0001F600.png"}));
}

TEST(WallpaperFilesTest, OnlyPictureExtensionsCount)
{
    const struct {
        const char *name;
        bool picture;
    } cases[] = {
        {"a.png", true}, {"B.JPG", true}, {"c.jpeg", true}, {"d.tiff", true}, {"e.heic", true}, {"f.webp", true},
        {"notes.txt", false}, {"png", false}, {"archive.tar.gz", false}, {".hidden", false}, {"noextension", false},
    };
    // Extensions match whatever their case ("B.JPG"). A name that is only an extension, a dot
    // file, a double extension or a name with no dot is not a picture.
    for (const auto &c : cases)
        EXPECT_EQ(isPictureFileName(QString::fromLatin1(c.name)), c.picture) << c.name;
}

TEST(WallpaperFilesTest, PlainColoursAreBlackWhiteThenTwelveHexColours)
{
    const auto &colors = backgroundColorPresets();
    // Black and white come first, then twelve colours, given as upper-case hex without the hash.
    ASSERT_EQ(colors.size(), 14u);
    QStringList hex;
    for (const Color &color : colors)
        hex << color.hexStringWithoutHash();
    EXPECT_EQ(hex,
        QStringList({"000000", "FFFFFF", "EF4444", "F97316", "EAB308", "22C55E", "3B82F6", "A855F7", "6B7280",
            "F472B6", "FBBF24", "34D399", "60A5FA", "C084FC"}));
}
