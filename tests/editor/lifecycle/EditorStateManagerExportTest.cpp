#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/EditorError.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeRandomness.h"
#include "platform/SettingsWriter.h"
#include "platform/SystemClipboard.h"
#include "settings/ClipboardExporter.h"
#include "settings/ExportError.h"
#include "settings/ExportSettings.h"
#include "support/FinalPicture.h"
#include "support/FixedNoise.h"
#include "support/LogRecorder.h"
#include "support/SaveDialog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Settings whose generated file name is always the same, so that a test can
// put a file of that name in the way.
class FixedNameSettings : public ExportSettings
{
public:
    using ExportSettings::ExportSettings;
    QString generateFilename(std::optional<ImageFormat> format) const override
    {
        return QStringLiteral("Shot.") + format.value_or(defaultFormat()).fileExtension();
    }
};

struct Fixture {
    QTemporaryDir dir {QDir(testTempDir()).filePath(QStringLiteral("editor-export-XXXXXX"))};
    SettingsWriter settingsFile {dir.filePath(QStringLiteral("Framelark.conf")), QSettings::IniFormat};
    FixedNameSettings settings {&settingsFile};
    FakeClipboard clipboard;
    ClipboardExporter clipboardWriter {clipboard};

    Fixture() { settings.setSaveFolder(QUrl::fromLocalFile(saveFolder())); }
    QString saveFolder() const { return dir.filePath(QStringLiteral("saved")); }
    QStringList savedFiles() const { return QDir(saveFolder()).entryList(QDir::Files, QDir::Name); }
};

EditorState document()
{
    QImage screenshot(120, 80, QImage::Format_RGB32);
    screenshot.fill(QColor(230, 232, 236));
    QPainter painter(&screenshot);
    painter.fillRect(QRect(10, 10, 60, 30), QColor(0, 122, 255));
    painter.end();
    EditorState state = EditorState::fromImage(screenshot, {});
    state.canvas.padding = 16;
    state.canvas.background = BackgroundStyle::solid(Color::systemPink());
    EffectAnnotation blackout;
    blackout.rect = {10, 40, 30, 20};
    blackout.style.mode = ObfuscateMode::blackout;
    blackout.style.intensity = 10;
    state.list<EffectAnnotation>() = {blackout};
    return state;
}

// A document whose redaction cannot be drawn: it never renders.
EditorState unrenderableDocument()
{
    EditorState state = document();
    state.list<EffectAnnotation>()[0].style.mode.reset();
    return state;
}

bool isEditing(const EditorStateManager &store)
{
    return store.state().lifecycle.is<EditorLifecycle::Editing>();
}

bool isExporting(const EditorStateManager &store)
{
    return store.state().lifecycle.is<EditorLifecycle::Exporting>();
}

// The pictures compared as they were rendered.
bool samePicture(const QImage &written, const QImage &rendered)
{
    return written.convertToFormat(QImage::Format_ARGB32_Premultiplied) == rendered;
}

// Runs the task and gives the description of what it threw, none when it
// threw nothing.
template<typename T> std::optional<QString> failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const EditorError &error) {
        return error.description();
    } catch (const ExportError &error) {
        return error.description();
    }
    return std::nullopt;
}

// The PNG picture another program pastes from the clipboard; null when it
// gets none.
QImage pastedPicture()
{
    QProcess paste;
    paste.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (!waitUntil([&] { return paste.state() == QProcess::NotRunning; }, 20000)) {
        paste.kill();
        paste.waitForFinished();
        ADD_FAILURE() << "xclip did not finish";
        return {};
    }
    EXPECT_EQ(paste.exitCode(), 0) << paste.readAllStandardError().toStdString();
    return QImage::fromData(paste.readAllStandardOutput(), "PNG");
}

} // namespace

// Another program pastes exactly the rendered document, while this one keeps
// answering from its event loop.
TEST(EditorStateManagerExportTest, CopyPutsTheRenderedDocumentOnTheClipboard)
{
    Fixture f;
    SystemClipboard clipboard;
    ClipboardExporter writer(clipboard);
    EditorStateManager store(document(), f.settings, writer);
    QSignalSpy changed(&store, &EditorStateManager::stateChanged);

    runTask(store.copyToClipboard());

    const QImage pasted = pastedPicture();
    EXPECT_EQ(pasted.size(), QSize(152, 112));
    EXPECT_TRUE(samePicture(pasted, test::finalPicture(document(), test::fixedNoise())));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(isEditing(store));
}

TEST(EditorStateManagerExportTest, AFailedCopyLeavesTheClipboard)
{
    Fixture f;
    f.clipboard.text = QStringLiteral("kept");
    {
        EditorStateManager store(unrenderableDocument(), f.settings, f.clipboardWriter);
        const std::optional<QString> failure = failureOf(store.copyToClipboard());
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->startsWith(QStringLiteral("Export failed: "))) << failure->toStdString();
        EXPECT_TRUE(isEditing(store));
    }
    EXPECT_EQ(f.clipboard.changes, 0);
    EXPECT_EQ(f.clipboard.text, u"kept");

    f.clipboard.failing = true;
    EditorStateManager store(document(), f.settings, f.clipboardWriter);
    try {
        runTask(store.copyToClipboard());
        ADD_FAILURE() << "a refused clipboard reported as a copy";
    } catch (const ExportError &error) {
        EXPECT_EQ(error.kind(), ExportError::Kind::clipboardFailed);
    }
    EXPECT_TRUE(isEditing(store));
}

// Save writes the default format under the generated name into the save
// folder; the document is exporting meanwhile, which refuses changes, and
// editing again afterwards.
TEST(EditorStateManagerExportTest, SaveWritesTheDefaultFormatIntoTheSaveFolder)
{
    Fixture f;
    f.settings.setDefaultFormat(ImageFormat::jpeg);
    EditorStateManager store(document(), f.settings, f.clipboardWriter);
    QList<bool> exporting;
    QObject::connect(&store, &EditorStateManager::stateChanged,
        [&](const EditorState &state) { exporting << state.lifecycle.is<EditorLifecycle::Exporting>(); });
    QSignalSpy unsaved(&store, &EditorStateManager::unsavedChangesChanged);
    LogRecorder log;

    auto saving = store.save();
    ASSERT_TRUE(isExporting(store));
    store.setPadding(40);
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot update state - editor is not in editing mode")));
    const QUrl written = runTask(std::move(saving));

    EXPECT_EQ(written, QUrl::fromLocalFile(QDir(f.saveFolder()).filePath(QStringLiteral("Shot.jpg"))));
    EXPECT_EQ(f.savedFiles(), QStringList {QStringLiteral("Shot.jpg")});
    QFile file(written.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(3).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage(written.toLocalFile()).size(), QSize(152, 112));
    EXPECT_EQ(exporting, (QList<bool> {true, false}));
    EXPECT_TRUE(isEditing(store));
    EXPECT_EQ(store.state().canvas.padding, 16);
    // Neither the phase nor the save is a step to undo.
    EXPECT_FALSE(store.canUndo());
    EXPECT_EQ(unsaved.count(), 0);
}

// An edited capture of a 2x screen is written at the density an unedited
// save gives it (192 dpi), in either format; a picture opened from a file
// keeps the density the file had.
TEST(EditorStateManagerExportTest, TheFileKeepsTheScreenshotsDensity)
{
    QImage doubled = document().image.image;
    doubled.setDevicePixelRatio(2);
    QImage dense = document().image.image;
    dense.setDotsPerMeterX(7559);
    dense.setDotsPerMeterY(7559);
    const struct {
        const char *name;
        QImage screenshot;
        ImageFormat format;
    } cases[] = {
        {"2x capture, PNG", doubled, ImageFormat::png},
        {"2x capture, JPEG", doubled, ImageFormat::jpeg},
        {"192 dpi file", dense, ImageFormat::png},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.settings.setDefaultFormat(c.format);
        EditorState state = document();
        state.image.image = c.screenshot;
        EditorStateManager store(state, f.settings, f.clipboardWriter);
        const QImage written(runTask(store.save()).toLocalFile());
        ASSERT_FALSE(written.isNull()) << c.name;
        EXPECT_NEAR(written.dotsPerMeterX() * 0.0254, 192, 1) << c.name;
        EXPECT_NEAR(written.dotsPerMeterY() * 0.0254, 192, 1) << c.name;
    }
}

// A generated name never replaces a file: what is there stays and each new
// save takes the next free name.
TEST(EditorStateManagerExportTest, SaveKeepsAFileOfTheGeneratedName)
{
    Fixture f;
    QDir().mkpath(f.saveFolder());
    QFile earlier(QDir(f.saveFolder()).filePath(QStringLiteral("Shot.png")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    EditorStateManager store(document(), f.settings, f.clipboardWriter);

    EXPECT_EQ(runTask(store.save()).fileName(), u"Shot_1.png");
    EXPECT_EQ(runTask(store.save()).fileName(), u"Shot_2.png");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_EQ(f.savedFiles(), (QStringList {"Shot.png", "Shot_1.png", "Shot_2.png"}));
    EXPECT_TRUE(samePicture(QImage(QDir(f.saveFolder()).filePath(QStringLiteral("Shot_2.png"))),
        test::finalPicture(document(), test::fixedNoise())));
}

// Whatever fails, the caller hears why and the document is editing again.
TEST(EditorStateManagerExportTest, AFailedSaveGivesTheErrorAndEditingBack)
{
    const struct {
        const char *name;
        bool renderable;
        bool folderIsAFile;
        const char *description;
    } cases[] = {
        {"render", false, false, "Export failed: Failed to apply effects: "},
        {"folder", true, true, "Failed to save: "},
    };
    for (const auto &c : cases) {
        Fixture f;
        if (c.folderIsAFile) {
            QFile blocker(f.saveFolder());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        EditorStateManager store(c.renderable ? document() : unrenderableDocument(), f.settings, f.clipboardWriter);
        const std::optional<QString> failure = failureOf(store.save());
        ASSERT_TRUE(failure) << c.name;
        EXPECT_TRUE(failure->startsWith(QString::fromUtf8(c.description))) << failure->toStdString();
        EXPECT_TRUE(isEditing(store)) << c.name;
        EXPECT_EQ(f.savedFiles(), QStringList {}) << c.name;
    }
}

// The dialog starts in the save folder with the generated name and the
// default format only; while it shows, the document is exporting.
TEST(EditorStateManagerExportTest, SaveAsWritesWhereTheUserChose)
{
    Fixture f;
    QDir().mkpath(f.saveFolder());
    EditorStateManager store(document(), f.settings, f.clipboardWriter);
    LogRecorder log;

    auto saving = store.saveAs();
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), f.saveFolder());
    EXPECT_EQ(dialog->nameFilters(), QStringList {QStringLiteral("PNG Image (*.png)")});
    QLineEdit *nameField = fileNameField(*dialog);
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), u"Shot.png");
    EXPECT_TRUE(isExporting(store));
    store.updateArrows({ArrowAnnotation {}});
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot update state - editor is not in editing mode")));

    const QString chosen = f.dir.filePath(QStringLiteral("elsewhere.png"));
    nameField->setText(chosen);
    QTest::keyClick(nameField, Qt::Key_Return);
    EXPECT_EQ(runTask(std::move(saving)), QUrl::fromLocalFile(chosen));
    EXPECT_TRUE(samePicture(QImage(chosen), test::finalPicture(document(), test::fixedNoise())));
    EXPECT_TRUE(store.state().list<ArrowAnnotation>().isEmpty());
    EXPECT_TRUE(isEditing(store));
}

// The bytes written are always of the format the file's extension names: a
// typed extension of a format we write chooses it.
TEST(EditorStateManagerExportTest, SaveAsWritesTheFormatTheNameAsksFor)
{
    const struct {
        const char *typed;
        const char *written;
        const char *signature;
    } cases[] = {
        {"one.png", "one.png", "\x89PNG"},
        {"two", "two.jpg", "\xFF\xD8\xFF"},
        {"three.jpeg", "three.jpeg", "\xFF\xD8\xFF"},
        {"four.txt", "four.txt.jpg", "\xFF\xD8\xFF"},
    };
    Fixture f;
    f.settings.setDefaultFormat(ImageFormat::jpeg);
    EditorStateManager store(document(), f.settings, f.clipboardWriter);
    for (const auto &c : cases) {
        auto saving = store.saveAs();
        ASSERT_TRUE(chooseInSaveDialog(f.dir.filePath(QString::fromUtf8(c.typed))));
        const QString expected = f.dir.filePath(QString::fromUtf8(c.written));
        EXPECT_EQ(runTask(std::move(saving)), QUrl::fromLocalFile(expected)) << c.typed;
        QFile file(expected);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_TRUE(file.read(4).startsWith(c.signature)) << c.written;
    }
}

TEST(EditorStateManagerExportTest, CancelledSaveAsGivesNothingAndEditingBack)
{
    Fixture f;
    EditorStateManager store(document(), f.settings, f.clipboardWriter);
    auto saving = store.saveAs();
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(runTask(std::move(saving)), std::nullopt);
    EXPECT_TRUE(isEditing(store));
    EXPECT_FALSE(QDir(f.saveFolder()).exists());
    EXPECT_FALSE(store.canUndo());
}

TEST(EditorStateManagerExportTest, AFailedSaveAsGivesTheErrorAndEditingBack)
{
    Fixture f;
    EditorStateManager store(unrenderableDocument(), f.settings, f.clipboardWriter);
    auto saving = store.saveAs();
    const QString chosen = f.dir.filePath(QStringLiteral("never.png"));
    ASSERT_TRUE(chooseInSaveDialog(chosen));
    const std::optional<QString> failure = failureOf(std::move(saving));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Export failed: "))) << failure->toStdString();
    EXPECT_TRUE(isEditing(store));
    EXPECT_FALSE(QFile::exists(chosen));
}

// Copy works while a save waits for its dialog and leaves the phase the save
// set; a phase someone else set meanwhile is kept when the save ends.
TEST(EditorStateManagerExportTest, CopyDuringASaveAndAPhaseChangedMeanwhile)
{
    Fixture f;
    EditorStateManager store(document(), f.settings, f.clipboardWriter);
    auto saving = store.saveAs();
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);

    runTask(store.copyToClipboard());
    EXPECT_TRUE(samePicture(
        QImage::fromData(f.clipboard.png, "PNG"), test::finalPicture(document(), test::fixedNoise())));
    EXPECT_TRUE(isExporting(store));

    EditorState failed = store.state();
    failed.lifecycle = EditorLifecycle::error(QStringLiteral("gone"));
    store.setState(failed);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(runTask(std::move(saving)), std::nullopt);
    EXPECT_TRUE(store.state().lifecycle.is<EditorLifecycle::Error>());
}

namespace {

// A long scrolling capture: 40 pixels wide and 40,000 rows tall, every row
// unlike its neighbours. Noisy, its PNG runs to megabytes.
QImage tallScreenshot(bool noisy = false)
{
    QImage tall(40, 40000, QImage::Format_RGB32);
    std::uint32_t random = 12345;
    for (int y = 0; y < tall.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(tall.scanLine(y));
        for (int x = 0; x < tall.width(); ++x) {
            random = random * 1664525u + 1013904223u;
            row[x] = noisy ? qRgb(int(random >> 24), int(random >> 16) & 255, int(random >> 8) & 255)
                           : qRgb(y % 256, (y / 256) % 256, 8 * x);
        }
    }
    return tall;
}

} // namespace

// A capture taller than 32,767 rows saves as PNG whole: every pixel no
// annotation touches comes back as it was, and an arrow and a blackout
// across row 32,767 come out whole.
TEST(EditorStateManagerExportTest, ATallPictureSavesWhole)
{
    Fixture f;
    f.settings.setDefaultFormat(ImageFormat::png);
    const QImage tall = tallScreenshot();
    EditorState state = EditorState::fromImage(tall, {});
    ArrowAnnotation arrow;
    arrow.startPoint = {20, 32700};
    arrow.endPoint = {20, 32840};
    arrow.style.color = Color::white();
    arrow.style.lineWidth = 6;
    state.list<ArrowAnnotation>() = {arrow};
    EffectAnnotation blackout;
    blackout.rect = {0, 32760, 10, 20};
    blackout.style.mode = ObfuscateMode::blackout;
    blackout.style.intensity = 10;
    state.list<EffectAnnotation>() = {blackout};
    EditorStateManager store(state, f.settings, f.clipboardWriter);

    const QUrl written = runTask(store.save());
    const QImage back = QImage(written.toLocalFile()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), tall.size());
    const QRect touched(0, 32660, 40, 220);
    for (int y = 0; y < tall.height(); ++y) {
        if (touched.contains(0, y))
            continue;
        ASSERT_EQ(std::memcmp(back.constScanLine(y), tall.constScanLine(y), 40 * 4), 0) << "row " << y;
    }
    // Every row of the arrow's shaft holds white across the row 32,767, and
    // the blackout is black on both sides of it.
    for (int y = 32710; y < 32800; ++y)
        EXPECT_EQ(back.pixel(20, y), qRgb(255, 255, 255)) << "row " << y;
    for (int y = 32760; y < 32780; ++y)
        EXPECT_EQ(back.pixel(2, y), qRgb(0, 0, 0)) << "row " << y;
}

// The same capture reaches another program through the clipboard whole.
TEST(EditorStateManagerExportTest, ATallPictureIsCopiedWhole)
{
    Fixture f;
    SystemClipboard clipboard;
    ClipboardExporter writer(clipboard);
    const QImage tall = tallScreenshot(true);
    EditorStateManager store(EditorState::fromImage(tall, {}), f.settings, writer);

    runTask(store.copyToClipboard());

    const QImage pasted = pastedPicture();
    ASSERT_EQ(pasted.size(), tall.size());
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), tall);
}

// JPEG cannot hold more than 65,535 rows: saving such a picture as JPEG
// says so and writes nothing, and PNG still takes it.
TEST(EditorStateManagerExportTest, APictureTooTallForJpegSaysSo)
{
    Fixture f;
    f.settings.setDefaultFormat(ImageFormat::jpeg);
    QImage tall(8, 70000, QImage::Format_RGB32);
    tall.fill(QColor(20, 120, 220));
    EditorStateManager store(EditorState::fromImage(tall, {}), f.settings, f.clipboardWriter);
    const std::optional<QString> failure = failureOf(store.save());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->toStdString(),
        "Failed to save: This picture is 8 \u00D7 70000 pixels, and JPEG holds at most 65,535 pixels a side: save "
        "it as PNG.");
    EXPECT_TRUE(f.savedFiles().isEmpty());
    EXPECT_TRUE(isEditing(store));

    f.settings.setDefaultFormat(ImageFormat::png);
    const QUrl written = runTask(store.save());
    EXPECT_EQ(QImage(written.toLocalFile()).size(), QSize(8, 70000));
}

// The keys of the redactions' noise come from the randomness the editor is
// given. When it gives none, the view shows the redaction black and a copy
// fails: neither shows what the redaction was to hide.
TEST(EditorStateManagerExportTest, WithoutRandomNumbersNoRedactionShowsWhatItHides)
{
    Fixture f;
    FakeRandomness randomness;
    randomness.failing = true;
    EditorState state = document();
    state.list<EffectAnnotation>()[0].style.mode = ObfuscateMode::pixelate;
    EditorStateManager store(state, f.settings, f.clipboardWriter, randomness);

    const QImage &shown = store.renderer().screenshotLayer();
    ASSERT_EQ(shown.size(), QSize(120, 80));
    for (int y = 40; y < 60; ++y)
        for (int x = 10; x < 40; ++x)
            ASSERT_EQ(shown.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    EXPECT_TRUE(failureOf(store.copyToClipboard()));
    EXPECT_EQ(f.clipboard.changes, 0);
}
