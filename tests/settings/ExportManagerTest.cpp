/*
 * Runs ExportManager's quick save, save-as and clipboard copies against a real file writer and a
 * temporary save folder, with a fake clipboard and a recording Desktop as the notification and
 * workspace sinks. runExport drives each operation to its result: a variant of a URL or an
 * ExportError for quick saves, an optional URL for save-as, and an optional error for copies.
 * Tests then check the files on disk together with the ordered list of events Desktop recorded.
 * The two tests outside the fixture swap in DBusNotifications and SystemClipboard, so
 * confirmations and pasted pictures cross process boundaries.
 */
#include "settings/ExportManager.h"
#include "platform/DBusNotifications.h"
#include "fakes/FakeClipboard.h"
#include "platform/Notifications.h"
#include "platform/SystemClipboard.h"
#include "platform/Workspace.h"
#include "settings/ExportViewModel.h"
#include "settings/FileExportService.h"
#include "settings/FileExporter.h"
#include "settings/SettingsTestSupport.h"
#include "support/NotificationServer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Notifications and opened files in the order they happened.
struct Desktop : Notifications, Workspace {
    // Records summary and body as one line; when an Answered callback is given it is called at
    // once with the event count as the id, so the first post passes 1.
    void post(const QString &summary, const QString &body, Answered answered = {}) override
    {
        events << summary + QStringLiteral(": ") + body;
        if (answered)
            answered(quint32(events.size()));
    }
    // Withdrawing leaves the recorded line in place, so tests see every post ever made.
    void withdraw(quint32) override { }
    bool openUrl(const QUrl &url) override
    {
        // The "open " and "reveal " prefixes keep workspace actions apart from notification lines
        // in the one shared list; returning true lets the manager carry on as if the file opened.
        events << QStringLiteral("open ") + url.toLocalFile();
        return true;
    }
    bool revealFile(const QString &path) override
    {
        events << QStringLiteral("reveal ") + path;
        return true;
    }
    QStringList events;
};

// Members are built in declaration order, so the settings exist before the export service and the
// manager are given them. One Desktop serves as both notifier and workspace, so a single list
// shows which came first.
class ExportManagerTest : public ::testing::Test
{
protected:
    // The Shots subfolder is not created here; tests rely on the manager making it, and a
    // cancelled save-as checks that it still does not exist.
    void SetUp() override { settings->setSaveFolder(QUrl::fromLocalFile(saveFolder())); }

    QString saveFolder() const { return home.filePath(QStringLiteral("Shots")); }
    // Hidden files are listed too, so a saved name that starts with a dot would still be counted.
    QStringList savedFiles() const { return QDir(saveFolder()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir home;
    SettingsFile file;
    std::unique_ptr<ExportSettings> settings = file.open();
    FileExporter writer;
    FileExportService files {*settings, writer};
    FakeClipboard clipboard;
    Desktop desktop;
    ExportManager manager {*settings, files, clipboard, desktop, desktop};
};

// Default prefix, then day, month, four-digit year, hour, minute and second; for example 5 March
// 2025 at 14:07:09 gives prefix_05_03_2025_14_07_09.png.
const QRegularExpression generatedPng(QStringLiteral("^Corvalink_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.png$"));

} // namespace

TEST_F(ExportManagerTest, QuickSaveWritesIntoTheSaveFolderAndConfirms)
{
    const QImage picture = testPicture();
    const auto result = runExport(manager.quickSave(picture));
    // The streamed message is built only when the assertion fails, so the error alternative is
    // read only then.
    ASSERT_TRUE(std::holds_alternative<QUrl>(result)) << std::get<ExportError>(result).what();
    const QUrl written = std::get<QUrl>(result);

    ASSERT_EQ(savedFiles().size(), 1);
    const QString name = savedFiles().first();
    EXPECT_TRUE(generatedPng.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(written, QUrl::fromLocalFile(QDir(saveFolder()).filePath(name)));
    EXPECT_TRUE(samePixels(QImage(written.toLocalFile()), picture));
    // The notification body carries the bare file name, not the full path.
    EXPECT_EQ(desktop.events, QStringList {QStringLiteral("Screenshot Saved: ") + name});
}

TEST_F(ExportManagerTest, QuickSaveInTheDefaultJpegFormat)
{
    settings->setDefaultFormat(ImageFormat::jpeg);
    const QUrl written = std::get<QUrl>(runExport(manager.quickSave(testPicture())));
    EXPECT_TRUE(written.toLocalFile().endsWith(QLatin1String(".jpg")));
    QFile saved(written.toLocalFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file's leading signature bytes are checked, so the content, not only the extension, is
    // in the default format.
    EXPECT_TRUE(saved.read(3).startsWith("\xFF\xD8\xFF"));

    // An explicit format argument overrides the default format for that one save.
    const QUrl png = std::get<QUrl>(runExport(manager.quickSave(testPicture(), ImageFormat::png)));
    EXPECT_TRUE(png.toLocalFile().endsWith(QLatin1String(".png")));
}

TEST_F(ExportManagerTest, NotificationAndOpeningFollowTheSettings)
{
    const struct {
        bool notify;
        bool open;
        // "%2" is the saved file's full local path, as passed to openUrl.
        QStringList events; // "%1" is the saved file's name
    } cases[] = {
        {true, false, {"Screenshot Saved: %1"}},
        {false, false, {}},
        {false, true, {"open %2"}},
        {true, true, {"Screenshot Saved: %1", "open %2"}},
    };
    for (const auto &c : cases) {
        desktop.events.clear();
        settings->setShowNotificationOnSave(c.notify);
        settings->setOpenAfterSave(c.open);
        const QUrl written = std::get<QUrl>(runExport(manager.quickSave(testPicture())));
        EXPECT_TRUE(QFile::exists(written.toLocalFile()));
        QStringList expected;
        for (const QString &event : c.events)
            expected << QString(event)
                            .replace(QLatin1String("%1"), QFileInfo(written.toLocalFile()).fileName())
                            .replace(QLatin1String("%2"), written.toLocalFile());
        // When both settings are on, the notification comes before opening.
        EXPECT_EQ(desktop.events, expected) << c.notify << c.open;
    }
}

TEST_F(ExportManagerTest, QuickSavesInTheSameSecondKeepEveryPicture)
{
    // Notifications are off so the event list plays no part here.
    settings->setShowNotificationOnSave(false);
    // Every name the next minute can give is taken already, so each save
    // meets a file of its name whichever second it runs in.
    ASSERT_TRUE(QDir().mkpath(saveFolder()));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int second = 0; second < 60; ++second) {
        // These are the names the manager itself would pick for each second of the coming minute.
        taken << settings->generateFilename(std::nullopt, now.addSecs(second));
        QFile file(QDir(saveFolder()).filePath(taken.last()));
        // NewOnly fails on an existing file, so all 60 names are distinct and none were there
        // before.
        ASSERT_TRUE(file.open(QIODevice::NewOnly));
        file.write("theirs");
    }

    // Started together: their names are chosen in the same instant.
    auto first = manager.quickSave(testPicture(10, 10));
    auto second = manager.quickSave(testPicture(20, 10));
    // Both saves must end with a numbered name rather than overwrite a taken file or each other.
    const QUrl a = std::get<QUrl>(runExport(std::move(first)));
    const QUrl b = std::get<QUrl>(runExport(std::move(second)));

    EXPECT_NE(a, b);
    EXPECT_EQ(QImage(a.toLocalFile()).width(), 10);
    EXPECT_EQ(QImage(b.toLocalFile()).width(), 20);
    // A numbered name adds an underscore and a counter after the timestamp.
    const QRegularExpression numbered(QStringLiteral("^Corvalink_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d+\\.png$"));
    for (const QUrl &written : {a, b})
        EXPECT_TRUE(numbered.match(written.fileName()).hasMatch()) << written.fileName().toStdString();
    // Every pre-existing file still holds its own content, so nothing was overwritten.
    for (const QString &name : std::as_const(taken)) {
        QFile file(QDir(saveFolder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "theirs") << name.toStdString();
    }
    // The 60 taken files plus the two new pictures.
    EXPECT_EQ(savedFiles().size(), taken.size() + 2);
}

TEST_F(ExportManagerTest, HostilePrefixesStayInsideTheSaveFolder)
{
    // Prefixes with parent steps, an absolute path, a trailing separator, a bare "..", and control
    // characters around a path.
    for (const char *prefix : {"../../escape", "/tmp/abs", "sub/dir/", "..", "\n../x\t"}) {
        settings->setFilenamePrefix(QString::fromUtf8(prefix));
        const QUrl written = std::get<QUrl>(runExport(manager.quickSave(testPicture())));
        // Each file lands directly in the save folder, whatever separators the prefix held.
        EXPECT_EQ(QFileInfo(written.toLocalFile()).absolutePath(), saveFolder()) << prefix;
    }
    // The sanitized prefixes differ from one another, so five saves leave five files.
    EXPECT_EQ(savedFiles().size(), 5);
    // Nothing was created beside the save folder in the temporary home.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"Shots"});
    // No prefix made a subfolder inside the save folder.
    EXPECT_EQ(QDir(saveFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList {});
}

TEST_F(ExportManagerTest, ADeletedSaveFolderIsMadeAgain)
{
    // The first save creates the folder, which is then removed to check that the next save makes
    // it again.
    runExport(manager.quickSave(testPicture()));
    ASSERT_TRUE(QDir(saveFolder()).removeRecursively());
    const auto result = runExport(manager.quickSave(testPicture()));
    ASSERT_TRUE(std::holds_alternative<QUrl>(result));
    EXPECT_EQ(savedFiles().size(), 1);
}

TEST_F(ExportManagerTest, AFailedSaveReportsAndConfirmsNothing)
{
    // With opening on, a wrongly reported success would show up as an open event.
    settings->setOpenAfterSave(true);
    // A folder under /proc cannot be created, so the write fails and reports saveFailed.
    settings->setSaveFolder(QUrl::fromLocalFile(QStringLiteral("/proc/framelark/shots")));
    const auto failed = runExport(manager.quickSave(testPicture()));
    ASSERT_TRUE(std::holds_alternative<ExportError>(failed));
    EXPECT_EQ(std::get<ExportError>(failed).kind(), ExportError::Kind::saveFailed);

    // A relative folder is rejected as invalidPath rather than resolved against the working
    // directory.
    settings->setSaveFolder(QUrl::fromLocalFile(QStringLiteral("relative/shots")));
    const auto invalid = runExport(manager.quickSave(testPicture()));
    EXPECT_EQ(std::get<ExportError>(invalid), ExportError::invalidPath());
    // Neither failure notifies or opens anything.
    EXPECT_EQ(desktop.events, QStringList {});
}

TEST_F(ExportManagerTest, SaveAsWritesWhereTheUserChose)
{
    settings->setOpenAfterSave(true);
    settings->setDefaultFormat(ImageFormat::jpeg);
    // A name without an extension, inside a folder made on the next line.
    const QString chosen = home.filePath(QStringLiteral("elsewhere/picked"));
    QDir(home.path()).mkdir(QStringLiteral("elsewhere"));

    auto saving = manager.saveAs(testPicture());
    // saveAs shows a file dialog while its operation is pending; the test finds that dialog and
    // answers it.
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    QLineEdit *nameField = fileNameField(*dialog);
    ASSERT_NE(nameField, nullptr);
    // The dialog proposes a generated name with the default format's extension.
    EXPECT_TRUE(nameField->text().startsWith(QLatin1String("Corvalink_")));
    EXPECT_TRUE(nameField->text().endsWith(QLatin1String(".jpg")));
    nameField->setText(chosen);
    // Return accepts the dialog with the typed full path.
    QTest::keyClick(nameField, Qt::Key_Return);

    const auto result = runExport(std::move(saving));
    // The chosen name had no extension, so the default format's one is appended.
    const QString written = chosen + QStringLiteral(".jpg");
    ASSERT_TRUE(std::holds_alternative<std::optional<QUrl>>(result));
    EXPECT_EQ(std::get<std::optional<QUrl>>(result), QUrl::fromLocalFile(written));
    EXPECT_EQ(QImage(written).size(), testPicture().size());
    // Opened, and no notification.
    EXPECT_EQ(desktop.events, QStringList {QStringLiteral("open ") + written});
}

TEST_F(ExportManagerTest, SaveAsStartsInTheSaveFolderAndWritesWhatTheNameSays)
{
    settings->setDefaultFormat(ImageFormat::jpeg);
    QDir().mkpath(saveFolder());
    auto saving = manager.saveAs(testPicture());
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog opens in the configured save folder.
    EXPECT_EQ(dialog->directory().absolutePath(), saveFolder());
    QLineEdit *nameField = fileNameField(*dialog);
    ASSERT_NE(nameField, nullptr);
    nameField->setText(QStringLiteral("picked.png"));
    QTest::keyClick(nameField, Qt::Key_Return);

    // A name of the other format we write gets that format.
    const auto result = runExport(std::move(saving));
    // The name is kept as typed, with no second extension added.
    const QString written = QDir(saveFolder()).filePath(QStringLiteral("picked.png"));
    ASSERT_TRUE(std::holds_alternative<std::optional<QUrl>>(result));
    EXPECT_EQ(std::get<std::optional<QUrl>>(result), QUrl::fromLocalFile(written));
    EXPECT_EQ(savedFiles(), QStringList {QStringLiteral("picked.png")});
    QFile saved(written);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file's signature bytes match the format the name asked for, not the default.
    EXPECT_TRUE(saved.read(4).startsWith("\x89PNG"));
}

TEST_F(ExportManagerTest, CancelledSaveAsDoesNothing)
{
    settings->setOpenAfterSave(true);
    auto saving = manager.saveAs(testPicture());
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // Rejecting the dialog cancels the save, which ends with an empty optional instead of an
    // error.
    dialog->reject();
    EXPECT_EQ(std::get<std::optional<QUrl>>(runExport(std::move(saving))), std::nullopt);
    EXPECT_EQ(desktop.events, QStringList {});
    // A cancelled save-as does not create the save folder.
    EXPECT_FALSE(QDir(saveFolder()).exists());
}

TEST_F(ExportManagerTest, CopiesAFileToTheClipboard)
{
    const QImage picture = testPicture();
    // A saved file is needed to copy from; its save notification is then cleared.
    const QUrl file = std::get<QUrl>(runExport(manager.quickSave(picture)));
    desktop.events.clear();

    EXPECT_EQ(runExport(manager.copyFileToClipboard(file)), std::nullopt);
    // Copying a file fills the fake clipboard's PNG bytes, which must decode to the same pixels.
    EXPECT_TRUE(samePixels(QImage::fromData(clipboard.png, "PNG"), picture));
    EXPECT_EQ(desktop.events, QStringList {"Copied to Clipboard: Screenshot copied successfully"});

    settings->setShowNotificationOnSave(false);
    // Copying an image in memory fills the fake's image instead.
    EXPECT_EQ(runExport(manager.copyToClipboard(testPicture(5, 5))), std::nullopt);
    EXPECT_EQ(clipboard.image.size(), QSize(5, 5));
    // With save notifications off the second copy posts nothing, so only the first confirmation
    // remains.
    EXPECT_EQ(desktop.events.size(), 1);
}

TEST_F(ExportManagerTest, CopyingAFileWithoutAPictureLeavesTheClipboard)
{
    QFile notes(home.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    // This text must survive every failed copy below.
    clipboard.setText(QStringLiteral("kept"));

    const QUrl url = QUrl::fromLocalFile(notes.fileName());
    const auto error = runExport(manager.copyFileToClipboard(url));
    // A copy returns an error only on failure, so a present optional means it failed.
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, ExportError::fileLoadFailed(url));
    // The description names only the file, not its folder.
    EXPECT_EQ(error->description(), u"Failed to load screenshot from notes.png");
    // A missing file fails the same way as a file that is not a picture.
    const auto missing = runExport(manager.copyFileToClipboard(QUrl::fromLocalFile(home.filePath("gone.png"))));
    EXPECT_EQ(missing->kind(), ExportError::Kind::fileLoadFailed);
    EXPECT_EQ(clipboard.text, u"kept");
    EXPECT_EQ(desktop.events, QStringList {});
}

TEST_F(ExportManagerTest, ViewModelSignalsOnlyRealChanges)
{
    ExportViewModel model(manager, *settings);
    QSignalSpy exporting(&model, &ExportViewModel::isExportingChanged);
    QSignalSpy error(&model, &ExportViewModel::errorChanged);
    // Setting the current value emits nothing: false to false is silent, false to true emits once,
    // and true again is silent.
    model.setExporting(false);
    model.setExporting(true);
    model.setExporting(true);
    // The same holds for the error: clearing an empty error is silent and repeating an equal one
    // emits nothing.
    model.setError(std::nullopt);
    model.setError(ExportError::encodingFailed());
    model.setError(ExportError::encodingFailed());
    EXPECT_EQ(exporting.count(), 1);
    EXPECT_EQ(error.count(), 1);
    EXPECT_EQ(&model.exportService(), &manager);
}

TEST(ExportManagerDesktopTest, ConfirmationsReachTheNotificationService)
{
    // The server must start before DBusNotifications posts to it.
    NotificationServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir home;
    SettingsFile file;
    auto settings = file.open();
    settings->setSaveFolder(QUrl::fromLocalFile(home.path()));
    FileExporter writer;
    FileExportService files(*settings, writer);
    FakeClipboard clipboard;
    // Notifications go through the real service; Desktop only records workspace actions here.
    DBusNotifications notifications;
    Desktop workspace;
    ExportManager manager(*settings, files, clipboard, notifications, workspace);

    const QUrl written = std::get<QUrl>(runExport(manager.quickSave(testPicture())));
    EXPECT_EQ(runExport(manager.copyFileToClipboard(written)), std::nullopt);
    // Waits until both the save and the copy confirmation have arrived.
    ASSERT_TRUE(server.waitForCount(2));
    const QList<NotificationServer::Notification> expected = {
        {QStringLiteral("Screenshot Saved"), QFileInfo(written.toLocalFile()).fileName()},
        {QStringLiteral("Copied to Clipboard"), QStringLiteral("Screenshot copied successfully")},
    };
    EXPECT_EQ(server.received(), expected);
    // The notifications also carry the application's name.
    EXPECT_EQ(server.lastAppName(), u"Framelark");
}

TEST(ExportManagerDesktopTest, AnotherProgramPastesTheIdenticalPicture)
{
    SettingsFile file;
    auto settings = file.open();
    FileExporter writer;
    FileExportService files(*settings, writer);
    // The real system clipboard, so another program can read what was copied.
    SystemClipboard clipboard;
    Desktop desktop;
    ExportManager manager(*settings, files, clipboard, desktop, desktop);
    const QImage picture = testPicture(300, 200);
    ASSERT_EQ(runExport(manager.copyToClipboard(picture)), std::nullopt);

    // The other program asks while this one keeps answering from its event loop.
    QProcess paste;
    // Asks for the clipboard's PNG data and writes it to standard output.
    paste.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    // Polling keeps the event loop running so this process can answer the paste request; gives up
    // after ten seconds.
    ASSERT_TRUE(waitUntil([&] { return paste.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(paste.exitCode(), 0) << paste.readAllStandardError().toStdString();
    const QImage pasted = QImage::fromData(paste.readAllStandardOutput(), "PNG");
    EXPECT_TRUE(samePixels(pasted, picture));
    EXPECT_EQ(desktop.events, QStringList {"Copied to Clipboard: Screenshot copied successfully"});
}
