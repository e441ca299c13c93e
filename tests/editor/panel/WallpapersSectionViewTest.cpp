/*
 * Tests of the side panel's wallpaper section: importing a picked file into the fixture's
 * wallpaper folder, listing that folder, deleting entries, reporting failures, and listing desktop
 * pictures from the fake screens. Imports go through the add tile with nextPick as the picker's
 * answer, and results are read from the section, the document in the store, the undo stack, the
 * files on disk and the printed lines. One test runs the section alone, without the print hook,
 * and catches Qt's message handler to check the log levels.
 */
#include "PanelFixture.h"

#include "editor/lifecycle/DocumentResources.h"
#include "editor/panel/WallpapersSectionView.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "settings/BackgroundTiles.h"
#include "settings/TilePictures.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace framelark::test {
namespace {

class WallpapersTest : public PanelFixture
{
protected:
    WallpapersTest()
    {
        // Source pictures live apart from wallpaperFolder, so a copy can be told from its
        // original.
        sources = QDir(testTempDir()).filePath(QStringLiteral("picked"));
        QDir().mkpath(sources);
    }

    QString picture(const QString &name, QColor color = Qt::darkCyan)
    {
        // The content is always PNG whatever the name says, so the copies' extensions come from
        // the name, not from the bytes.
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(color);
        const QString path = QDir(sources).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(image.save(&file, "PNG"));
        return path;
    }

    WallpapersSectionView &section() const { return *panel->wallpapersSection(); }

    QUrl import(const QString &path)
    {
        // A pick with a path and no error; the click runs the import at once.
        nextPick = {path, {}};
        section().addTile()->click();
        // An empty URL when nothing is listed, e.g. after a failed import into an empty folder.
        return section().customWallpapers().isEmpty() ? QUrl() : section().customWallpapers().last();
    }

    QString sources;
};

TEST_F(WallpapersTest, AnImportIsACopyUnderANewNameThatBecomesTheBackground)
{
    openPanel();
    const QString withExtension = picture(QStringLiteral("beach.jpeg"));
    const QString without = picture(QStringLiteral("noextension"));

    const QUrl first = import(withExtension);
    const QUrl second = import(withExtension);
    const QUrl third = import(without);
    // Uppercase hex UUID names keeping jpeg or png; the file without an extension gets .png.
    static const QRegularExpression uuidName(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(jpeg|png)$"));
    for (const QUrl &copy : {first, second, third}) {
        EXPECT_TRUE(uuidName.match(copy.fileName()).hasMatch()) << qPrintable(copy.fileName());
        EXPECT_EQ(QFileInfo(copy.toLocalFile()).absolutePath(), QFileInfo(wallpaperFolder).absoluteFilePath());
    }
    // Importing the same file twice gives two distinct copies, not a reuse of the first.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.fileName().endsWith(QStringLiteral(".jpeg")));
    EXPECT_TRUE(third.fileName().endsWith(QStringLiteral(".png")));
    // Byte for byte.
    QFile a(withExtension), b(first.toLocalFile());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // Each import chooses its own copy; the newest is listed last until the
    // next listing sorts it in.
    EXPECT_EQ(document().canvas.background, BackgroundStyle::wallpaper({WallpaperSource::custom(third)}));
    EXPECT_EQ(section().customWallpapers().last(), third);
    EXPECT_TRUE(section().tiles().last()->isSelected());
    // One undo step per import: three imports, three steps.
    EXPECT_EQ(store.undoStack().size(), 3);
    EXPECT_TRUE(printed.contains(QStringLiteral("[Wallpaper] Saved to: ") + first.toLocalFile()));

    section().loadWallpapers();
    QList<QUrl> sorted = section().customWallpapers();
    // Names are compared with QString's operator<, code point by code point.
    std::sort(sorted.begin(), sorted.end(), [](const QUrl &x, const QUrl &y) { return x.fileName() < y.fileName(); });
    EXPECT_EQ(section().customWallpapers(), sorted);
    // The listing's line counts the three copies; printed still holds every earlier line too.
    EXPECT_EQ(printed.last(), QStringLiteral("[Wallpaper] Loaded 3 custom wallpapers"));
}

TEST_F(WallpapersTest, TheListingKeepsPicturesOnlyAndSortsByName)
{
    QDir().mkpath(wallpaperFolder);
    // Each file holds one byte, "x", so none of them decodes as a picture.
    for (const char *name : {"b.png", "A.jpg", ".hidden.png", "notes.txt", "noextension", "a.PNG"}) {
        QFile file(QDir(wallpaperFolder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    openPanel();
    QStringList names;
    for (const QUrl &url : section().customWallpapers())
        names << url.fileName();
    // Names with a picture extension in any case are kept, hidden ones too; notes.txt and
    // noextension are not. Code-point order puts '.' before 'A' before 'a' before 'b'.
    EXPECT_EQ(names, (QStringList {".hidden.png", "A.jpg", "a.PNG", "b.png"}));
    // Unreadable pictures show a placeholder and can still be chosen.
    EXPECT_FALSE(section().tiles()[1]->hasPicture());
    section().tiles()[1]->click();
    EXPECT_TRUE(section().isCustomWallpaperSelected(section().customWallpapers()[1]));
}

TEST_F(WallpapersTest, DeletingTheChosenPictureFallsBackToWhiteAndAnyOtherKeepsTheBackground)
{
    openPanel();
    const QUrl kept = import(picture(QStringLiteral("one.png")));
    const QUrl chosen = import(picture(QStringLiteral("two.png"), Qt::darkRed));
    // The chosen picture is decoded into the document's image cache, which the delete below must
    // clear.
    ASSERT_FALSE(store.resources().wallpapers.wallpaperImage(WallpaperSource::custom(chosen)).isNull());

    // Deleting an entry that is not the background removes its file and leaves the background
    // alone.
    section().deleteCustomWallpaper(kept);
    EXPECT_EQ(document().canvas.background, BackgroundStyle::wallpaper({WallpaperSource::custom(chosen)}));
    EXPECT_FALSE(QFile::exists(kept.toLocalFile()));

    section().deleteCustomWallpaper(chosen);
    // Deleting the chosen one resets the background to solid white and drops its cache entry.
    EXPECT_EQ(document().canvas.background, BackgroundStyle::solid(Color::white()));
    EXPECT_TRUE(section().customWallpapers().isEmpty());
    EXPECT_EQ(section().tiles().size(), 0);
    EXPECT_FALSE(store.resources().wallpapers.contains(WallpaperImageCache::cacheKey(WallpaperSource::custom(chosen))));

    // A file already gone still loses its tile, silently.
    const QUrl gone = import(picture(QStringLiteral("three.png")));
    ASSERT_TRUE(QFile::remove(gone.toLocalFile()));
    printed.clear();
    section().deleteCustomWallpaper(gone);
    EXPECT_TRUE(section().customWallpapers().isEmpty());
    // printed.clear() above lets this check that no line at all was printed for the missing file.
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(WallpapersTest, FailuresAreReportedAndChangeNothing)
{
    // A file where the folder should be: it cannot be made.
    QFile blocker(wallpaperFolder);
    // Opening for writing creates an empty file at the folder's path.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    openPanel();
    const EditorState before = document();
    nextPick = {picture(QStringLiteral("p.png")), {}};
    section().addTile()->click();
    // The import stops at making the folder: nothing is copied and the document stays.
    EXPECT_TRUE(printed.last().startsWith(QStringLiteral("[Wallpaper] Failed to create directory: ")));
    nextPick = {QDir(sources).filePath(QStringLiteral("missing.png")), {}};
    // With the blocker gone the folder can be made, so this failure comes from the missing source.
    ASSERT_TRUE(QFile::remove(wallpaperFolder));
    section().addTile()->click();
    EXPECT_TRUE(printed.last().startsWith(QStringLiteral("[Wallpaper] Failed to copy: ")));
    // A pick with no path and an error message, as when the picker itself fails.
    nextPick = {std::nullopt, QStringLiteral("the portal went away")};
    section().addTile()->click();
    EXPECT_EQ(printed.last(), QStringLiteral("[Wallpaper] File picker error: the portal went away"));
    // None of the three failures changed the document or listed a wallpaper.
    EXPECT_EQ(document(), before);
    EXPECT_TRUE(section().customWallpapers().isEmpty());

    // A delete that fails (here: a folder in the way) is reported; the tile
    // goes and the entry shows again at the next listing.
    const QString stuck = QDir(wallpaperFolder).filePath(QStringLiteral("stuck.png"));
    // stuck.png is made as a directory holding another, so removing it as a file fails.
    QDir().mkpath(QDir(stuck).filePath(QStringLiteral("inside")));
    section().deleteCustomWallpaper(QUrl::fromLocalFile(stuck));
    EXPECT_TRUE(printed.last().startsWith(QStringLiteral("[Wallpaper] Failed to delete: ")));
}

TEST_F(WallpapersTest, DesktopPicturesAreListedOnceAndNamedForPeople)
{
    const QString shared = picture(QStringLiteral("blue-mountain-dawn.png"), Qt::blue);
    screens.list = {{1, QStringLiteral("LEFT"), {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1, true},
        {2, QStringLiteral("RIGHT"), {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, 1, false}};
    pictures.pictures = {{QStringLiteral("LEFT"), shared}, {QStringLiteral("RIGHT"), shared}};
    openPanel();
    ASSERT_EQ(section().systemWallpapers().size(), 1);
    WallpaperThumbnail *tile = section().tiles().first();
    // The name comes from the file name: extension dropped, hyphens to spaces, each word
    // capitalised.
    EXPECT_EQ(tile->toolTip(), QStringLiteral("Blue Mountain Dawn"));
    EXPECT_TRUE(tile->hasPicture());

    // The same file as a desktop picture and as an added one are two
    // different choices.
    const QUrl url = QUrl::fromLocalFile(shared);
    tile->click();
    EXPECT_TRUE(section().isSystemWallpaperSelected(url));
    // Selection keeps the kind along with the URL, so the system choice does not count as a custom
    // one.
    EXPECT_FALSE(section().isCustomWallpaperSelected(url));
    EXPECT_EQ(document().canvas.background, BackgroundStyle::wallpaper({WallpaperSource::system(url)}));
}

namespace logged {
// Filled by keep across the handler calls; cleared at the start of the test that reads it.
QList<std::pair<QtMsgType, QString>> lines;
void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only the section's lines are kept; other Qt messages in the run are dropped.
    if (message.startsWith(QStringLiteral("[Wallpaper]")))
        lines.append({type, message});
}
} // namespace logged

// Left to itself the section logs: the listing as a debug line, which a run
// keeps out of the terminal, a failure as a warning. Nothing goes to
// standard output.
TEST(WallpapersLog, RoutineLinesAreDebugLinesAndFailuresWarnings)
{
    // Debug lines of every framelark category are switched on so the listing line reaches the
    // handler.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.debug=true"));
    logged::lines.clear();
    const QtMessageHandler before = qInstallMessageHandler(logged::keep);
    const QString folder = QDir(testTempDir()).filePath(QStringLiteral("wallpaper-log"));
    FakeDesktopPictures pictures;
    FakeScreens screens;
    SystemWallpaperDiscovery discovery(pictures, screens);
    WallpaperImageCache decoded;
    TilePictures tiles;
    // No printLine is given, so the section logs through Qt and the handler sees its lines.
    WallpapersSectionView section(discovery, decoded, tiles,
        {.folder = folder, .pickPicture = [](QWidget *) {
             return WallpapersSectionView::PickResult {std::nullopt, QStringLiteral("the portal went away")};
         }});
    section.show();
    section.addTile()->click();
    // Handler and rules are restored before the asserts, so a failing assert cannot leave them in
    // place.
    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules(QString());
    // Two lines: the listing at debug level, then the picker failure as a warning.
    ASSERT_EQ(logged::lines.size(), 2);
    EXPECT_EQ(logged::lines[0].first, QtDebugMsg);
    EXPECT_TRUE(logged::lines[0].second.startsWith(QStringLiteral("[Wallpaper] Loaded"))) << qPrintable(logged::lines[0].second);
    EXPECT_EQ(logged::lines[1].first, QtWarningMsg);
}

} // namespace
} // namespace framelark::test
