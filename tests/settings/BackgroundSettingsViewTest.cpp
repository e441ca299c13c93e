#include "PreferencesFixture.h"

#include "settings/BackgroundSettingsView.h"
#include "settings/BackgroundTiles.h"
#include "settings/ColorCircleButton.h"
#include "settings/TilePictures.h"
#include "support/WindowWaits.h"

#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

struct BackgroundFixture : PreferencesFixture {
    QTemporaryDir sources;
    QString folder = sources.filePath("Wallpapers");
    std::optional<QString> picked;
    std::unique_ptr<BackgroundSettingsView> page;

    BackgroundFixture() { reopen(); }

    // A page made afresh, as the window makes it, and shown.
    void reopen()
    {
        BackgroundSettingsView::Options options;
        options.wallpapersFolder = folder;
        options.pickPicture = [this](QWidget *) { return picked; };
        page = std::make_unique<BackgroundSettingsView>(*settings, discovery, tiles, options);
        page->resize(480, 800);
        page->show();
        EXPECT_TRUE(windowExposed(page.get()));
    }

    // A screen plugged in: the desktop is asked anew for its pictures (the
    // program asks as the screens change), and the page opened then lists
    // its answer, `shown` alone.
    void plugInAScreenAndReopen(const QString &shown)
    {
        ScreenInfo third = screens.list[1];
        third.id = 3;
        third.name = QStringLiteral("DP-3");
        screens.list.append(third);
        discovery.lookUp();
        ASSERT_TRUE(waitUntil([&] { return discovery.allWallpapers() == QList<QUrl>({QUrl::fromLocalFile(shown)}); }));
        reopen();
    }

    QString picture(const QString &name, QColor color = Qt::darkCyan)
    {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(color);
        const QString path = sources.filePath(name);
        // Saved by content, whatever the name says.
        image.save(path, "PNG");
        return path;
    }

    QStringList markedGradients() const
    {
        QStringList ids;
        for (const GradientPresetButton *button : page->gradientButtons())
            if (button->isSelected())
                ids << button->preset().id;
        return ids;
    }

    QList<int> markedColors() const
    {
        QList<int> marked;
        for (int i = 0; i < page->colorButtons().size(); ++i)
            if (page->colorButtons()[i]->isSelected())
                marked << i;
        return marked;
    }

    QStringList tileNames() const
    {
        QStringList names;
        for (const WallpaperThumbnail *tile : page->wallpaperTiles())
            names << tile->url().fileName();
        return names;
    }

    WallpaperThumbnail *tile(const QUrl &url) const
    {
        for (WallpaperThumbnail *tile : page->wallpaperTiles())
            if (tile->url() == url)
                return tile;
        return nullptr;
    }
};

} // namespace

TEST(BackgroundSettingsView, TheDefaultsMarkOnlyNoneAndTheGridShowsTenOfTwentyGradients)
{
    BackgroundFixture f;
    EXPECT_TRUE(f.page->noneButton()->isSelected());
    EXPECT_TRUE(f.markedGradients().isEmpty());
    EXPECT_TRUE(f.markedColors().isEmpty());

    QStringList ids;
    for (const GradientPresetButton *button : f.page->gradientButtons())
        ids << button->preset().id;
    EXPECT_EQ(ids,
        QStringList({"gradient_ocean", "gradient_sunset", "gradient_aurora", "gradient_lavender", "gradient_midnight",
            "gradient_forest", "gradient_rosegold", "gradient_electric", "gradient_warm", "gradient_space"}));
    EXPECT_EQ(f.page->showMoreButton()->text(), "Show more");
    EXPECT_EQ(f.page->gradientButtons().first()->toolTip(), "Ocean Breeze");

    // A chosen preset among the last ten shows its mark only when expanded.
    f.settings->setDefaultBackgroundType("gradient");
    f.settings->setDefaultBackgroundPresetId("gradient_copper");
    EXPECT_FALSE(f.page->noneButton()->isSelected());
    EXPECT_TRUE(f.markedGradients().isEmpty());
    f.page->showMoreButton()->click();
    EXPECT_EQ(f.page->gradientButtons().size(), 20);
    EXPECT_EQ(f.page->showMoreButton()->text(), "Show less");
    EXPECT_EQ(f.markedGradients(), QStringList({"gradient_copper"}));
    f.page->showMoreButton()->click();
    EXPECT_EQ(f.page->gradientButtons().size(), 10);
    EXPECT_TRUE(f.page->showMoreButton()->isVisible());

    QTest::mouseClick(f.page->gradientButtons()[2], Qt::LeftButton);
    EXPECT_EQ(f.settings->defaultBackgroundType(), "gradient");
    EXPECT_EQ(f.settings->defaultBackgroundPresetId(), "gradient_aurora");
    EXPECT_EQ(f.markedGradients(), QStringList({"gradient_aurora"}));
    f.page->noneButton()->click();
    EXPECT_EQ(f.settings->defaultBackgroundType(), "none");
    EXPECT_TRUE(f.markedGradients().isEmpty());
}

TEST(BackgroundSettingsView, PlainColoursAreStoredAsUpperCaseHexAndMarked)
{
    BackgroundFixture f;
    ASSERT_EQ(f.page->colorButtons().size(), 14);
    f.page->colorWell()->setColor(Qt::green);
    QTest::mouseClick(f.page->colorButtons()[2], Qt::LeftButton);
    EXPECT_EQ(f.settings->defaultBackgroundType(), "solidColor");
    EXPECT_EQ(f.settings->defaultBackgroundColorHex(), "EF4444");
    EXPECT_EQ(f.file.stored("defaultBackgroundColorHex").toString(), "EF4444");
    EXPECT_EQ(f.markedColors(), QList<int>({2}));
    // The swatch leaves the colour well alone.
    EXPECT_EQ(f.page->customColor(), QColor(Qt::green));

    // A colour chosen in the well that equals a swatch marks the swatch.
    f.page->colorWell()->click();
    QColorDialog *dialog = f.page->colorWell()->dialog();
    ASSERT_TRUE(dialog);
    dialog->setCurrentColor(QColor(0x3b, 0x82, 0xf6));
    EXPECT_EQ(f.settings->defaultBackgroundColorHex(), "3B82F6");
    EXPECT_EQ(f.markedColors(), QList<int>({6}));
    dialog->setCurrentColor(QColor(0x12, 0xab, 0xef));
    EXPECT_EQ(f.settings->defaultBackgroundColorHex(), "12ABEF");
    EXPECT_TRUE(f.markedColors().isEmpty());
    dialog->close();

    // The well takes the stored colour when the page is shown again; a
    // damaged colour text shows white and stays stored as it was.
    f.reopen();
    EXPECT_EQ(f.page->customColor(), QColor(0x12, 0xab, 0xef));
    f.settings->setDefaultBackgroundColorHex("12345");
    f.reopen();
    EXPECT_EQ(f.page->customColor(), QColor(Qt::white));
    EXPECT_EQ(f.settings->defaultBackgroundColorHex(), "12345");
}

TEST(BackgroundSettingsView, DesktopPicturesAreListedOnceAndNeverDeletable)
{
    BackgroundFixture f;
    const QString lake = f.picture("lake.png");
    f.pictures.pictures = {{"DP-1", lake}, {"DP-2", lake}};
    // The desktop was asked when the first page opened; a screen plugged in
    // since has it asked anew.
    ASSERT_NO_FATAL_FAILURE(f.plugInAScreenAndReopen(lake));
    ASSERT_EQ(f.page->systemWallpapers(), QList<QUrl>({QUrl::fromLocalFile(lake)}));
    WallpaperThumbnail *tile = f.tile(QUrl::fromLocalFile(lake));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->hasPicture());
    EXPECT_FALSE(tile->deleteBadge());
    QTest::mouseMove(tile);
    EXPECT_TRUE(waitUntil([&] { return tile->isHovering(); }));
    EXPECT_FALSE(tile->findChild<QAbstractButton *>());

    // No stored picture: nothing marked, even with the type chosen.
    f.settings->setDefaultBackgroundType("systemWallpaper");
    EXPECT_FALSE(tile->isSelected());
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(f.settings->systemWallpaperURL(), QUrl::fromLocalFile(lake));
    EXPECT_TRUE(tile->isSelected());
    EXPECT_EQ(f.settings->defaultBackgroundStyle(), BackgroundStyle::wallpaper({WallpaperSource::system(
                                                         QUrl::fromLocalFile(lake))}));
}

// The colour a tile shows in its middle.
QColor shownColor(WallpaperThumbnail &tile)
{
    const QImage shown = tile.grab().toImage();
    return shown.pixelColor(shown.rect().center());
}

// A page built again shows the pictures its owner's tile pictures kept, read
// once; pictures kept for another owner (another program's root, another
// test) are not seen. The file is rewritten with another grey at the same
// size and time, so only a picture read anew shows the change.
TEST(BackgroundSettingsView, TilePicturesAreKeptByTheirOwnerAlone)
{
    BackgroundFixture f;
    const QString lake = f.sources.filePath("lake.png");
    const QColor light(200, 200, 200);
    const QColor dark(60, 60, 60);
    const auto write = [&](QColor color) {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(lake, "PNG"));
    };
    ASSERT_NO_FATAL_FAILURE(write(light));
    const QDateTime written = QFileInfo(lake).lastModified();
    f.pictures.pictures = {{"DP-1", lake}};
    ASSERT_NO_FATAL_FAILURE(f.plugInAScreenAndReopen(lake));
    ASSERT_TRUE(f.tile(QUrl::fromLocalFile(lake)));
    EXPECT_EQ(shownColor(*f.tile(QUrl::fromLocalFile(lake))), light);

    const qint64 size = QFileInfo(lake).size();
    ASSERT_NO_FATAL_FAILURE(write(dark));
    QFile file(lake);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    ASSERT_EQ(QFileInfo(lake).size(), size);
    ASSERT_EQ(QFileInfo(lake).lastModified(), written);

    f.reopen();
    EXPECT_EQ(shownColor(*f.tile(QUrl::fromLocalFile(lake))), light) << "kept, not read again";

    TilePictures others;
    BackgroundSettingsView other(*f.settings, f.discovery, others, {.wallpapersFolder = f.folder});
    other.resize(480, 800);
    other.show();
    ASSERT_TRUE(windowExposed(&other));
    WallpaperThumbnail *tile = nullptr;
    for (WallpaperThumbnail *each : other.wallpaperTiles())
        if (each->url() == QUrl::fromLocalFile(lake))
            tile = each;
    ASSERT_TRUE(tile);
    EXPECT_EQ(shownColor(*tile), dark) << "read for its own owner";
}

TEST(BackgroundSettingsView, ImportCopiesUnderNewNamesAndChoosesTheCopy)
{
    BackgroundFixture f;
    // The folder exists once the page has been shown.
    EXPECT_TRUE(QDir(f.folder).exists());
    EXPECT_TRUE(f.page->customWallpapers().isEmpty());

    // Nothing picked: nothing happens.
    f.page->addTile()->click();
    EXPECT_TRUE(QDir(f.folder).isEmpty());
    EXPECT_EQ(f.settings->defaultBackgroundType(), "none");

    f.picked = f.picture("no-extension");
    f.page->importCustomWallpaper();
    f.page->importCustomWallpaper();
    const QStringList copies = QDir(f.folder).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 2);
    for (const QString &name : copies) {
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.png$").match(name).hasMatch())
            << name.toStdString();
    }
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_TRUE(QFile::exists(*f.picked));
    EXPECT_EQ(f.page->customWallpapers().size(), 2);
    EXPECT_EQ(f.settings->defaultBackgroundType(), "customWallpaper");
    const QUrl chosen = *f.settings->customWallpaperURL();
    EXPECT_EQ(chosen, f.page->customWallpapers().last());
    ASSERT_TRUE(f.tile(chosen));
    EXPECT_TRUE(f.tile(chosen)->isSelected());
    EXPECT_TRUE(f.tile(chosen)->hasPicture());

    // A picture whose name sorts first stays last until the page is shown again.
    f.picked = f.picture("Picture.JPG", Qt::red);
    const QString early = QDir(f.folder).filePath("00000000-0000-0000-0000-000000000000.JPG");
    QFile::copy(*f.picked, early);
    f.page->importCustomWallpaper();
    EXPECT_TRUE(f.page->customWallpapers().last().fileName().endsWith(".JPG"));
    EXPECT_NE(f.page->customWallpapers().last().toLocalFile(), early);
    f.reopen();
    EXPECT_EQ(f.page->customWallpapers().first().toLocalFile(), early);
    EXPECT_EQ(f.page->customWallpapers().size(), 4);

    // A copy that cannot be made chooses nothing.
    const QUrl before = *f.settings->customWallpaperURL();
    f.picked = f.sources.filePath("gone.png");
    f.page->importCustomWallpaper();
    ASSERT_TRUE(f.page->findChild<QMessageBox *>());
    f.page->findChild<QMessageBox *>()->accept();
    EXPECT_EQ(f.settings->customWallpaperURL(), before);
    EXPECT_EQ(f.page->customWallpapers().size(), 4);
}

// A file that cannot be read as a picture is refused with a message naming
// it, and the background chosen before stays.
TEST(BackgroundSettingsView, APictureThatCannotBeReadIsRefusedWithAMessage)
{
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"damaged.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, 'x')},
        // The header claims 60000 x 60000: more than any reader takes.
        {"huge.ppm", QByteArray("P6\n60000 60000\n255\n") + QByteArray(300, '\x7f')},
        {"empty.jpg", QByteArray()},
        {"gone.png", {}},
    };
    BackgroundFixture f;
    f.settings->setDefaultBackgroundType("gradient");
    f.settings->setDefaultBackgroundPresetId("gradient_ocean");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.sources.filePath(c.name);
        if (QLatin1String(c.name) != QLatin1String("gone.png")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        f.picked = path;
        f.page->addTile()->click();
        QMessageBox *message = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (message = f.page->findChild<QMessageBox *>()) && message->isVisible(); }));
        EXPECT_TRUE(message->text().contains(c.name)) << message->text().toStdString();
        message->accept();
        ASSERT_TRUE(waitUntil([&] { return !f.page->findChild<QMessageBox *>(); }));
        EXPECT_TRUE(QDir(f.folder).isEmpty(QDir::Files));
        EXPECT_TRUE(f.page->customWallpapers().isEmpty());
        EXPECT_EQ(f.settings->defaultBackgroundType(), "gradient");
        EXPECT_EQ(f.settings->defaultBackgroundPresetId(), "gradient_ocean");
    }
    // A readable picture after them is taken as before.
    f.picked = f.picture("fine.png");
    f.page->addTile()->click();
    EXPECT_EQ(f.settings->defaultBackgroundType(), "customWallpaper");
    EXPECT_EQ(f.page->customWallpapers().size(), 1);
    EXPECT_FALSE(f.page->findChild<QMessageBox *>());
}

// Closing the page with the colour chooser open takes the chooser with it;
// the well never hears of it half destroyed (the sanitizer build reports
// the old handler).
TEST(BackgroundSettingsView, ClosingWithTheColourChooserOpenTakesItAlong)
{
    BackgroundFixture f;
    f.page->colorWell()->click();
    QPointer<QColorDialog> dialog = f.page->colorWell()->dialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    f.page.reset();
    EXPECT_TRUE(dialog.isNull());
}

TEST(BackgroundSettingsView, DeletingTheChosenPictureFallsBackToSunset)
{
    BackgroundFixture f;
    QDir().mkpath(f.folder);
    const QString a = QDir(f.folder).filePath("a.png");
    const QString b = QDir(f.folder).filePath("b.png");
    QFile::copy(f.picture("x.png"), a);
    QFile::copy(f.picture("y.png"), b);
    // Files that are not pictures are neither listed nor touched.
    for (const char *name : {"notes.txt", "README"}) {
        QFile other(QDir(f.folder).filePath(name));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("keep me");
    }
    f.reopen();
    EXPECT_EQ(f.tileNames(), QStringList({"a.png", "b.png"}));

    f.settings->setDefaultBackgroundType("customWallpaper");
    f.settings->setCustomWallpaperURL(QUrl::fromLocalFile(a));
    // Deleting one that is not chosen changes no setting.
    f.page->deleteCustomWallpaper(QUrl::fromLocalFile(b));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(f.tileNames(), QStringList({"a.png"}));
    EXPECT_EQ(f.settings->defaultBackgroundType(), "customWallpaper");

    // The badge of the chosen one: shown while hovered.
    WallpaperThumbnail *tile = f.tile(QUrl::fromLocalFile(a));
    ASSERT_TRUE(tile && tile->deleteBadge());
    // A tile made while the page is open is laid out once the events run.
    ASSERT_TRUE(waitUntil([&] { return tile->isVisible() && tile->width() > 44; }));
    QTest::mouseMove(f.page.get(), QPoint(2, 2));
    ASSERT_TRUE(waitUntil([&] { return !tile->deleteBadge()->isVisible(); }));
    QTest::mouseMove(tile);
    ASSERT_TRUE(waitUntil([&] { return tile->deleteBadge()->isVisible(); }));
    QTest::mouseClick(tile->deleteBadge(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.page->customWallpapers().isEmpty(); }));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(f.settings->defaultBackgroundType(), "gradient");
    EXPECT_EQ(f.settings->defaultBackgroundPresetId(), "gradient_sunset");
    EXPECT_EQ(f.settings->customWallpaperURL(), QUrl::fromLocalFile(a));
    EXPECT_EQ(f.markedGradients(), QStringList({"gradient_sunset"}));
    QStringList left = QDir(f.folder).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, QStringList({"README", "notes.txt"}));
}

TEST(BackgroundSettingsView, PictureOfTheWholePage)
{
    BackgroundFixture f;
    const QString lake = f.picture("lake.png", QColor(40, 120, 160));
    f.pictures.pictures = {{"DP-1", lake}, {"DP-2", f.sources.filePath("not-a-picture.png")}};
    QDir().mkpath(f.folder);
    QFile::copy(f.picture("sand.png", QColor(230, 200, 150)), QDir(f.folder).filePath("sand.png"));
    f.settings->setDefaultBackgroundType("customWallpaper");
    f.settings->setCustomWallpaperURL(QUrl::fromLocalFile(QDir(f.folder).filePath("sand.png")));
    for (const bool dark : {false, true}) {
        dark ? Theme::dark() : Theme::light();
        f.reopen();
        f.page->resize(480, 900);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.page->grab().save(shotPath(dark ? "background-page-dark.png" : "background-page-light.png")));
    }
    Theme::light();
}
