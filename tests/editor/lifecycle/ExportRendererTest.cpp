#include "editor/lifecycle/ExportRenderer.h"
#include "editor/model/EditorError.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "fakes/FakeRandomness.h"
#include "platform/ImageCodec.h"
#include "platform/SettingsWriter.h"
#include "settings/ExportError.h"
#include "settings/ExportSettings.h"
#include "support/FinalPicture.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

struct Fixture {
    QTemporaryDir dir {QDir(testTempDir()).filePath(QStringLiteral("export-XXXXXX"))};
    SettingsWriter settingsFile {dir.filePath(QStringLiteral("Framelark.conf")), QSettings::IniFormat};
    ExportSettings settings {&settingsFile};
    FakeRandomness randomness;
    WallpaperImageCache wallpapers;
    ExportRenderer renderer {settings, randomness, wallpapers};

    QString path(const QString &name) const { return dir.filePath(name); }
};

// The noise of the render that drew the key starting at `first` from the
// fake: each key is two of its counter's words.
RedactionNoise drawnFrom(std::uint64_t first)
{
    return RedactionNoise(RedactionNoise::Key {first, first + 1});
}

EditorState document()
{
    QImage screenshot(120, 80, QImage::Format_RGB32);
    screenshot.fill(QColor(230, 232, 236));
    QPainter painter(&screenshot);
    painter.fillRect(QRect(10, 10, 60, 30), QColor(0, 122, 255));
    painter.fillRect(QRect(50, 40, 50, 30), QColor(255, 149, 0));
    painter.end();
    EditorState state = EditorState::fromImage(screenshot, DocumentDefaults {});
    state.canvas.padding = 20;
    state.canvas.background
        = BackgroundStyle::gradient(GradientConfig::linear({Color::systemBlue(), Color::systemPink()}, 90));
    state.image.cornerRadius = 6;
    EffectAnnotation blur;
    // Over the edge of the blue box: a flat area would need no noise.
    blur.rect = {0, 0, 40, 30};
    blur.style.mode = ObfuscateMode::blurSecure;
    blur.style.intensity = 8;
    blur.style.seed = 3;
    state.list<EffectAnnotation>() = {blur};
    ShapeAnnotation box;
    box.rect = {60, 20, 40, 40};
    state.list<ShapeAnnotation>() = {box};
    return state;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ExportRendererTest, RendersOnItsWorkerAtTheOutputSize)
{
    Fixture f;
    const EditorState state = document();
    const QImage picture = runTask(f.renderer.renderImage(state));
    EXPECT_EQ(picture.size(), QSize(160, 120));
    EXPECT_EQ(picture.devicePixelRatio(), 1.0);
    EXPECT_EQ(picture, test::finalPicture(state, drawnFrom(1)));
}

// A secure area with a seed shows the same in every picture; one without a
// seed draws its made-up text anew from the system for every picture that
// leaves the program: a second render differs there, and only there.
TEST(ExportRendererTest, EachRenderDrawsFreshRandomnessForAreasWithoutASeed)
{
    // The initial settings, kept in memory alone.
    ExportSettings settings {nullptr};
    WallpaperImageCache wallpapers;
    ExportRenderer renderer {settings, wallpapers};
    EditorState state = document();
    EXPECT_EQ(runTask(renderer.renderImage(state)), runTask(renderer.renderImage(state)));
    state.list<EffectAnnotation>()[0].style.seed.reset();
    const QImage first = runTask(renderer.renderImage(state));
    const QImage second = runTask(renderer.renderImage(state));
    const QRect blurred = QRect(20, 20, 40, 30); // the blur's area, past the padding
    EXPECT_NE(first.copy(blurred), second.copy(blurred));
    QImage outside[2] = {first, second};
    for (QImage &picture : outside)
        QPainter(&picture).fillRect(blurred, Qt::black);
    EXPECT_EQ(outside[0], outside[1]);
}

// Without random numbers there is no picture to give: its redactions would
// be guessable.
TEST(ExportRendererTest, NoRandomnessNoPicture)
{
    Fixture f;
    f.randomness.failing = true;
    const QString target = f.path(QStringLiteral("never.png"));
    EXPECT_THROW(runTask(f.renderer.renderImage(document())), EditorError);
    EXPECT_THROW(
        runTask(f.renderer.exportFile(document(), QUrl::fromLocalFile(target), ImageFormat::png)), EditorError);
    EXPECT_FALSE(QFile::exists(target));
}

// A PNG holds exactly the rendered picture; the missing folders are made and
// nothing but the file is left behind.
TEST(ExportRendererTest, WritesThePngIntoFoldersItCreates)
{
    Fixture f;
    const EditorState state = document();
    const QString target = f.path(QStringLiteral("new/deeper/shot.png"));
    LogRecorder log;
    const QUrl written = runTask(f.renderer.exportFile(state, QUrl::fromLocalFile(target), ImageFormat::png));
    EXPECT_EQ(written, QUrl::fromLocalFile(target));
    const QImage read(target);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32_Premultiplied), test::finalPicture(state, drawnFrom(1)));
    EXPECT_EQ(QDir(f.path(QStringLiteral("new/deeper"))).entryList(QDir::Files).join(u' ').toStdString(), "shot.png");
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Exported shot.png in ")));
}

// A JPEG is encoded at the quality the settings hold when the export starts.
TEST(ExportRendererTest, WritesJpegAtTheSettingsQuality)
{
    Fixture f;
    const EditorState state = document();
    std::uint64_t key = 1;
    for (double quality : {0.9, 0.3}) {
        f.settings.setJpegQuality(quality);
        const QString target = f.path(QStringLiteral("shot-%1.jpg").arg(quality));
        runTask(f.renderer.exportFile(state, QUrl::fromLocalFile(target), ImageFormat::jpeg));
        const QImage picture = test::finalPicture(state, drawnFrom(key));
        key += 2;
        EXPECT_EQ(contents(target), encodeJpeg(picture, quality)->toByteArray()) << quality;
    }
}

// A document whose redaction cannot be drawn writes nothing, and an earlier
// file of that name stays as it was.
TEST(ExportRendererTest, FailedRenderWritesNoFile)
{
    Fixture f;
    EditorState state = document();
    state.list<EffectAnnotation>()[0].style.mode.reset();
    const QString target = f.path(QStringLiteral("kept.png"));
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    try {
        runTask(f.renderer.exportFile(state, QUrl::fromLocalFile(target), ImageFormat::png));
        ADD_FAILURE() << "exported without its redaction";
    } catch (const EditorError &error) {
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Export failed: Failed to apply effects: ")))
            << error.description().toStdString();
    }
    EXPECT_EQ(contents(target), QByteArray("earlier"));
    QStringList files = QDir(f.dir.path()).entryList(QDir::Files);
    files.removeAll(QStringLiteral("Framelark.conf"));
    EXPECT_EQ(files.join(u' ').toStdString(), "kept.png");
}

// A folder that cannot be made is the writer's failure, passed on as it is.
TEST(ExportRendererTest, WriteFailuresPassThrough)
{
    Fixture f;
    QFile blocker(f.path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        runTask(f.renderer.exportFile(
            document(), QUrl::fromLocalFile(f.path(QStringLiteral("blocker/shot.png"))), ImageFormat::png));
        ADD_FAILURE() << "wrote below a file";
    } catch (const ExportError &error) {
        EXPECT_EQ(error.kind(), ExportError::Kind::saveFailed);
    }
}
