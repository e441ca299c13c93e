/*
 * Exercises FileExporter, whose write coroutine encodes a picture, creates missing folders, and
 * places the data through a hidden temporary file, either replacing a file already at the target
 * or, with ExistingFile::keep, taking the next free numbered name. Its read coroutine loads a
 * picture back, and showSavePanel opens a QFileDialog and answers with the chosen URL and format,
 * or nothing. Writes are run to completion by runExport, which yields either the written URL or an
 * ExportError. Some tests build the exporter with a callback that it calls with the target path
 * just before the finished data takes that name, to look at the folder or race for the name, and
 * others give it its own SavePanels, which holds its dialogs.
 */
#include "settings/FileExporter.h"
#include "platform/ImageCodec.h"
#include "settings/SettingsTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <unistd.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Lists files recursively, hidden and system ones included so that dot-prefixed temporary files
// show. Paths are relative to the folder and sorted, so they compare with literal lists, and
// folders themselves are not listed.
QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

QUrl fileIn(const QTemporaryDir &dir, const QString &relative)
{
    return QUrl::fromLocalFile(dir.filePath(relative));
}

} // namespace

TEST(FileExporterTest, WritesPngIntoFoldersItCreates)
{
    QTemporaryDir dir;
    FileExporter exporter;
    const QImage picture = testPicture();
    const QUrl target = fileIn(dir, QStringLiteral("a/b/c/shot.png"));

    // The quality, 0.1, has no effect on PNG; since PNG is lossless the pixels must match exactly.
    const auto result = runExport(exporter.write(picture, target, ImageFormat::png, 0.1));
    ASSERT_TRUE(std::holds_alternative<QUrl>(result)) << std::get<ExportError>(result).what();
    EXPECT_EQ(std::get<QUrl>(result), target);
    EXPECT_TRUE(samePixels(QImage(target.toLocalFile()), picture));
    // Only the picture is left, with no temporary file beside it.
    EXPECT_EQ(filesUnder(dir.path()), QStringList {QStringLiteral("a/b/c/shot.png")});
}

TEST(FileExporterTest, JpegHandsTheQualityToTheEncoder)
{
    QTemporaryDir dir;
    FileExporter exporter;
    // 200 by 150 pixels, so that encoded data, not headers, decides the file sizes.
    const QImage picture = testPicture(200, 150);
    const QUrl low = fileIn(dir, QStringLiteral("low.jpg"));
    const QUrl high = fileIn(dir, QStringLiteral("high.jpg"));

    ASSERT_TRUE(std::holds_alternative<QUrl>(runExport(exporter.write(picture, low, ImageFormat::jpeg, 0.1))));
    ASSERT_TRUE(std::holds_alternative<QUrl>(runExport(exporter.write(picture, high, ImageFormat::jpeg, 0.95))));
    QFile lowFile(low.toLocalFile());
    ASSERT_TRUE(lowFile.open(QIODevice::ReadOnly));
    // These three bytes open every JPEG file.
    EXPECT_TRUE(lowFile.read(3).startsWith("\xFF\xD8\xFF"));
    // Quality 0.1 yields less than half the bytes of quality 0.95.
    EXPECT_LT(QFileInfo(low.toLocalFile()).size() * 2, QFileInfo(high.toLocalFile()).size());
    EXPECT_EQ(QImage(high.toLocalFile()).size(), picture.size());
}

TEST(FileExporterTest, ReplacesOrKeepsAnExistingFile)
{
    QTemporaryDir dir;
    FileExporter exporter;
    const QImage first = testPicture(10, 10);
    const QImage second = testPicture(20, 10);
    const QImage third = testPicture(30, 10);
    // The name has a dot inside, so the number of a kept copy goes before the last extension only:
    // shot.v1_1.png.
    const QUrl target = fileIn(dir, QStringLiteral("shot.v1.png"));

    // Without an ExistingFile argument the write replaces.
    runExport(exporter.write(first, target, ImageFormat::png, 1));
    const auto replaced = runExport(exporter.write(second, target, ImageFormat::png, 1));
    EXPECT_EQ(std::get<QUrl>(replaced), target);
    EXPECT_TRUE(samePixels(QImage(target.toLocalFile()), second));

    const auto kept = runExport(exporter.write(third, target, ImageFormat::png, 1, FileExporter::ExistingFile::keep));
    EXPECT_EQ(std::get<QUrl>(kept), fileIn(dir, QStringLiteral("shot.v1_1.png")));
    // Keeping leaves the file already there, the second picture, as it was.
    EXPECT_TRUE(samePixels(QImage(target.toLocalFile()), second));
    EXPECT_TRUE(samePixels(QImage(std::get<QUrl>(kept).toLocalFile()), third));
}

TEST(FileExporterTest, WritesStartedTogetherUnderOneNameAllKeepTheirFiles)
{
    QTemporaryDir dir;
    FileExporter exporter;
    const QUrl target = fileIn(dir, QStringLiteral("same.png"));
    // All four writes are started before any result is awaited, so they compete for one free name.
    std::vector<QCoro::Task<QUrl>> writes;
    for (int i = 0; i < 4; ++i)
        writes.push_back(
            exporter.write(testPicture(10 + i, 10), target, ImageFormat::png, 1, FileExporter::ExistingFile::keep));
    QList<QUrl> written;
    for (auto &write : writes)
        written.append(std::get<QUrl>(runExport(std::move(write))));

    // Each write took its own name, and none was lost.
    EXPECT_EQ(filesUnder(dir.path()), (QStringList {"same.png", "same_1.png", "same_2.png", "same_3.png"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QImage(written[i].toLocalFile()).width(), 10 + i);
}

TEST(FileExporterTest, AKeptFileNeverReplacesOneCreatedWhileItWasWritten)
{
    // Another program, or a second instance of ours, saves under the same
    // name between the choice of a free name and the moment ours takes it.
    QTemporaryDir dir;
    // Counts calls of the callback; the first two create a file at the name just chosen, as
    // another program would.
    int intrusions = 0;
    FileExporter exporter({}, [&intrusions](const QString &path) {
        // From the third call on nothing interferes, so that name stays free.
        if (intrusions++ >= 2)
            return;
        QFile other(path);
        // NewOnly fails if the file exists, so this also checks that the exporter's chosen name
        // was free at that moment.
        ASSERT_TRUE(other.open(QIODevice::NewOnly));
        other.write("theirs");
    });
    const QImage picture = testPicture(30, 10);

    const auto result = runExport(exporter.write(
        picture, fileIn(dir, QStringLiteral("shot.png")), ImageFormat::png, 1, FileExporter::ExistingFile::keep));
    ASSERT_TRUE(std::holds_alternative<QUrl>(result)) << std::get<ExportError>(result).what();
    // shot.png and shot_1.png were taken in the race, so the exporter went on to shot_2.png
    // instead of replacing either.
    EXPECT_EQ(std::get<QUrl>(result), fileIn(dir, QStringLiteral("shot_2.png")));
    EXPECT_TRUE(samePixels(QImage(std::get<QUrl>(result).toLocalFile()), picture));
    for (const char *theirs : {"shot.png", "shot_1.png"}) {
        QFile other(dir.filePath(QLatin1String(theirs)));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly)) << theirs;
        // Both files created in the race still hold their own contents.
        EXPECT_EQ(other.readAll(), "theirs") << theirs;
    }
    EXPECT_EQ(filesUnder(dir.path()), (QStringList {"shot.png", "shot_1.png", "shot_2.png"}));
}

TEST(FileExporterTest, TemporaryFilesAreHiddenAndOursLeftByACrashGoAtTheNextSave)
{
    QTemporaryDir dir;
    // Seen at the last moment of a save, while its data waits for its name.
    QStringList duringTheSave;
    // The callback records the folder at the moment the data is written but not yet named.
    FileExporter exporter({}, [&](const QString &) { duringTheSave = filesUnder(dir.path()); });
    // Two files named after the exporter's temporary files and one that is not.
    const QString oursStale = dir.filePath(QStringLiteral(".framelark-00000000000000aa.tmp"));
    const QString oursRecent = dir.filePath(QStringLiteral(".framelark-00000000000000bb.tmp"));
    const QString theirs = dir.filePath(QStringLiteral(".notes.txt.3f2a.tmp"));
    for (const QString &path : {oursStale, oursRecent, theirs}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The stale one and the other program's file are made an hour old; the recent one keeps
        // the current time. Only old temporary files of the exporter's own pattern are removed,
        // since a recent one can belong to a save still under way.
        if (path != oursRecent)
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }

    const QUrl target = fileIn(dir, QStringLiteral("shot.png"));
    runExport(exporter.write(testPicture(), target, ImageFormat::png, 1, FileExporter::ExistingFile::keep));
    ASSERT_TRUE(QFile::exists(target.toLocalFile()));
    // During the save no visible file exists: its temporary file starts with a dot, and the target
    // is not there yet.
    QStringList visible = duringTheSave;
    visible.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    EXPECT_EQ(visible, QStringList {});
    // The stale file is already gone at that moment, so clearing happens before the data is
    // placed.
    EXPECT_EQ(duringTheSave.size(), 3); // ours, the recent one and theirs
    EXPECT_FALSE(QFile::exists(oursStale));
    EXPECT_TRUE(QFile::exists(oursRecent));
    EXPECT_TRUE(QFile::exists(theirs));
    // After the save: shot.png, the recent file and the other program's file; the save's own
    // temporary file is gone.
    EXPECT_EQ(filesUnder(dir.path()).size(), 3);
}

TEST(FileExporterTest, AKeptFileGetsTheUsualPermissions)
{
    QTemporaryDir dir;
    FileExporter exporter;
    const QUrl replaced = fileIn(dir, QStringLiteral("replaced.png"));
    const QUrl kept = fileIn(dir, QStringLiteral("kept.png"));
    runExport(exporter.write(testPicture(), replaced, ImageFormat::png, 1));
    runExport(exporter.write(testPicture(), kept, ImageFormat::png, 1, FileExporter::ExistingFile::keep));
    // Writing under a new name must give the same permission bits as replacing does.
    EXPECT_EQ(QFileInfo(kept.toLocalFile()).permissions(), QFileInfo(replaced.toLocalFile()).permissions());
}

TEST(FileExporterTest, ReadsBackAVeryLargePictureWithTheProgramsReaderLimit)
{
    // Above the 128 MB an image reader accepts unless told otherwise; the
    // program allows more at start.
    allowLargestPictures();
    QTemporaryDir dir;
    FileExporter exporter;
    QImage tall(2000, 20000, QImage::Format_ARGB32);
    tall.fill(qRgba(10, 20, 30, 200));
    const QUrl file = fileIn(dir, QStringLiteral("tall.png"));
    ASSERT_TRUE(std::holds_alternative<QUrl>(runExport(exporter.write(tall, file, ImageFormat::png, 1))));

    const std::optional<QImage> read = runTask(exporter.read(file));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), tall.size());
}

TEST(FileExporterTest, AnImageWithoutPixelsCreatesNothing)
{
    QTemporaryDir dir;
    FileExporter exporter;
    // A null QImage fails with encodingFailed before any folder is made, so "new" never appears.
    const auto result
        = runExport(exporter.write(QImage(), fileIn(dir, QStringLiteral("new/x.png")), ImageFormat::png, 1));
    ASSERT_TRUE(std::holds_alternative<ExportError>(result));
    EXPECT_EQ(std::get<ExportError>(result), ExportError::encodingFailed());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FileExporterTest, FailuresLeaveNoPartialFile)
{
    QTemporaryDir dir;
    FileExporter exporter;
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Three ways the path cannot be written: a file where a folder must be, a folder that cannot
    // be created, and one that cannot be written into.
    QStringList unwritable = {
        dir.filePath(QStringLiteral("plain-file/sub/shot.png")), // a parent that is a file
        QStringLiteral("/proc/framelark-test/shot.png"), // a folder nobody can create
        QStringLiteral("/proc/shot.png"), // a folder nobody can write into
    };
    // Root passes permission checks, so the read-only folder is tried only for other users.
    if (geteuid() != 0) {
        // Permissions bind everyone but root.
        QDir(dir.path()).mkdir(QStringLiteral("read-only"));
        // Owner read and enter, but no write.
        QFile::setPermissions(dir.filePath(QStringLiteral("read-only")), QFile::ReadOwner | QFile::ExeOwner);
        unwritable << dir.filePath(QStringLiteral("read-only/shot.png"));
    }
    for (const QString &path : unwritable) {
        const auto result = runExport(exporter.write(testPicture(), QUrl::fromLocalFile(path), ImageFormat::png, 1));
        ASSERT_TRUE(std::holds_alternative<ExportError>(result)) << path.toStdString();
        const ExportError error = std::get<ExportError>(result);
        EXPECT_EQ(error.kind(), ExportError::Kind::saveFailed) << path.toStdString();
        EXPECT_TRUE(error.description().startsWith(QLatin1String("Failed to save: ")));
        // The system's own message of the failure is kept beside the general description.
        EXPECT_GT(error.underlyingDescription().size(), 0) << path.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    // Failures leave nothing behind, not even temporary files.
    EXPECT_EQ(filesUnder(dir.path()), QStringList {QStringLiteral("plain-file")});
}

TEST(FileExporterTest, APictureHandedOverIsFreedOnTheWorkerWrittenOrNot)
{
    // Freeing a tall picture unmaps it page by page: the main thread that
    // handed it over must not pay for that once the write is done.
    QTemporaryDir dir;
    // A plain file used as a folder makes the refused case fail.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char *name;
        QString path;
        bool written;
    };
    const Case cases[] = {
        {"written", dir.filePath(QStringLiteral("shot.png")), true},
        {"refused", dir.filePath(QStringLiteral("plain-file/shot.png")), false},
    };
    for (const Case &c : cases) {
        struct Freed {
            QThread *on = nullptr;
            bool done = false;
        } freed;
        constexpr int width = 64;
        constexpr int height = 48;
        // The pixel buffer belongs to the cleanup function passed to QImage, which runs when the
        // last copy of the picture's data goes; the pair carries both the record and the buffer
        // for it to free.
        auto *pixels = new uchar[width * height * 4];
        std::fill_n(pixels, width * height * 4, uchar(0x80));
        QImage picture(
            pixels, width, height, width * 4, QImage::Format_RGB32,
            [](void *info) {
                auto *f = static_cast<std::pair<Freed *, uchar *> *>(info);
                // Records the thread that frees the pixels, so the check below can tell it from
                // the main thread.
                f->first->on = QThread::currentThread();
                f->first->done = true;
                delete[] f->second;
                delete f;
            },
            new std::pair<Freed *, uchar *>(&freed, pixels));
        {
            FileExporter exporter;
            // Moved in, so the test keeps no copy that would free the pixels on the main thread
            // later.
            const auto result
                = runExport(exporter.write(std::move(picture), QUrl::fromLocalFile(c.path), ImageFormat::png, 1));
            EXPECT_EQ(std::holds_alternative<QUrl>(result), c.written) << c.name;
            // Freed by the time the result arrives, while the exporter still lives, in both the
            // written and the refused case.
            EXPECT_TRUE(freed.done) << c.name;
        }
        EXPECT_TRUE(freed.done) << c.name;
        // The last copy went on a thread other than the main one.
        EXPECT_NE(freed.on, QThread::currentThread()) << c.name;
    }
}

TEST(FileExporterTest, SaveDialogProposesTheNameAndReturnsTheChoice)
{
    QTemporaryDir dir;
    FileExporter exporter;
    const QString chosen = dir.filePath(QStringLiteral("picked.jpg"));

    // The task waits on the dialog it opens; waitForSaveDialog finds that dialog while the task is
    // pending.
    auto task = exporter.showSavePanel(
        QStringLiteral("Corvalink_05_03_2025_14_07_09.jpg"), ImageFormat::jpeg, QUrl::fromLocalFile(dir.path()));
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    QLineEdit *nameField = fileNameField(*dialog);
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), u"Corvalink_05_03_2025_14_07_09.jpg");
    EXPECT_EQ(dialog->directory().absolutePath(), dir.path());
    // Only the offered format's filter is shown.
    EXPECT_EQ(dialog->nameFilters(), QStringList {QStringLiteral("JPEG Image (*.jpg *.jpeg)")});
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);

    nameField->setText(chosen);
    QTest::keyClick(nameField, Qt::Key_Return);
    const auto result = runTask(std::move(task));
    EXPECT_EQ(result, (FileExporter::SaveTarget {QUrl::fromLocalFile(chosen), ImageFormat::jpeg}));
    // showSavePanel only answers the choice and writes no file.
    EXPECT_FALSE(QFile::exists(chosen));
}

// The file's name and format always agree: a typed extension of a format we
// write chooses that format, any other name gets the offered format's
// extension.
TEST(FileExporterTest, TheChosenNameAndFormatAgree)
{
    // Each case: the offered format, the name typed, and the expected name and format. A known
    // extension in any case decides the format; any other name, even one that already has a dot,
    // gets the offered format's extension appended.
    const ImageFormat png = ImageFormat::png, jpeg = ImageFormat::jpeg;
    const struct {
        ImageFormat format;
        const char *typed;
        const char *chosen;
        ImageFormat written;
    } cases[] = {
        {jpeg, "picked.png", "picked.png", png},
        {jpeg, "picked.PNG", "picked.PNG", png},
        {jpeg, "picked", "picked.jpg", jpeg},
        {jpeg, "picked.jpeg", "picked.jpeg", jpeg},
        {jpeg, "picked.JPG", "picked.JPG", jpeg},
        {png, "picked.jpg", "picked.jpg", jpeg},
        {png, "notes.v2", "notes.v2.png", png},
        {png, "notes.txt", "notes.txt.png", png},
        {png, "picked.png", "picked.png", png},
    };
    QTemporaryDir dir;
    FileExporter exporter;
    for (const auto &c : cases) {
        // The proposed name "x" is replaced by what each case types.
        auto task = exporter.showSavePanel(QStringLiteral("x"), c.format, QUrl::fromLocalFile(dir.path()));
        QFileDialog *dialog = waitForSaveDialog();
        ASSERT_NE(dialog, nullptr);
        QLineEdit *nameField = fileNameField(*dialog);
        ASSERT_NE(nameField, nullptr);
        nameField->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(nameField, Qt::Key_Return);
        // Typed names are relative to the dialog's folder, which is the temporary folder given.
        const FileExporter::SaveTarget expected {QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(c.chosen))), c.written};
        EXPECT_EQ(runTask(std::move(task)), expected) << c.typed;
    }
}

namespace {

// Where Qt's file dialog keeps its own state (its folders, its view), which
// it writes, and syncs to the disk, whenever one of its dialogs is destroyed.
QString dialogStateFile()
{
    // QSettings in user scope under the name QtProject, whose fileName() is where this state
    // lives.
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

// Runs what was left for the event loop, dialogs given up included.
void settle()
{
    // Objects freed with deleteLater, such as dialogs, are destroyed here, so anything their
    // destructors write happens before the checks that follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Closing the dialog writes nothing on the main thread, however it closes:
// a file written and synced there holds the window for several frames.
TEST(FileExporterTest, TheSaveDialogWritesNoStateAsItCloses)
{
    QTemporaryDir dir;
    // Starts without the state file, so its later appearance can only come from these dialogs.
    QFile::remove(dialogStateFile());
    {
        // The exporter is declared after the panels, so it goes first; both go at the end of this
        // block.
        FileExporter::SavePanels panels;
        FileExporter exporter({nullptr, &panels});
        for (const bool confirmed : {true, false}) {
            auto task
                = exporter.showSavePanel(QStringLiteral("kept.png"), ImageFormat::png, QUrl::fromLocalFile(dir.path()));
            QFileDialog *dialog = waitForSaveDialog();
            ASSERT_NE(dialog, nullptr);
            // Return in the name field confirms the dialog; Escape on the dialog cancels it.
            QTest::keyClick(confirmed ? static_cast<QWidget *>(fileNameField(*dialog)) : dialog,
                confirmed ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_EQ(runTask(std::move(task)).has_value(), confirmed);
            settle();
            // Whether confirmed or cancelled, the closed dialog has not written its state yet.
            EXPECT_FALSE(QFile::exists(dialogStateFile())) << (confirmed ? "confirmed" : "cancelled");
        }
    }
    // The program's end, where its dialogs go, keeps it for the next run.
    EXPECT_TRUE(QFile::exists(dialogStateFile()));
}

// A Save As after another, for another format and folder, starts where it
// is asked with the name proposed, whatever the user did in the last one.
TEST(FileExporterTest, ASecondSaveAsStartsAfreshInTheFolderAsked)
{
    QTemporaryDir first, second;
    // A subfolder for the first dialog to wander into.
    QDir(first.path()).mkdir(QStringLiteral("elsewhere"));
    FileExporter exporter;

    auto task = exporter.showSavePanel(QStringLiteral("one.png"), ImageFormat::png, QUrl::fromLocalFile(first.path()));
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // The user goes into another folder, types a name and changes their mind.
    dialog->setDirectory(first.filePath(QStringLiteral("elsewhere")));
    fileNameField(*dialog)->setText(QStringLiteral("typed but dropped"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);

    task = exporter.showSavePanel(QStringLiteral("two.jpg"), ImageFormat::jpeg, QUrl::fromLocalFile(second.path()));
    dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), second.path());
    EXPECT_EQ(fileNameField(*dialog)->text(), u"two.jpg");
    EXPECT_EQ(dialog->nameFilters(), QStringList {QStringLiteral("JPEG Image (*.jpg *.jpeg)")});
    // A name without an extension gets the format of this Save As.
    fileNameField(*dialog)->setText(QStringLiteral("two"));
    QTest::keyClick(fileNameField(*dialog), Qt::Key_Return);
    const FileExporter::SaveTarget expected {QUrl::fromLocalFile(second.filePath(QStringLiteral("two.jpg"))), ImageFormat::jpeg};
    EXPECT_EQ(runTask(std::move(task)), expected);
}

// A dialog that served a window stays above it while open, and neither goes
// with the window once closed nor keeps the next Save As from opening.
TEST(FileExporterTest, TheSaveDialogOutlivesTheWindowItServed)
{
    QTemporaryDir dir;
    FileExporter exporter;
    QFile::remove(dialogStateFile());
    // The window is created and freed here while the exporter lives on.
    auto *window = new QWidget;
    window->show();

    auto task = exporter.showSavePanel(
        QStringLiteral("x.png"), ImageFormat::png, QUrl::fromLocalFile(dir.path()), window);
    QPointer<QFileDialog> dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // A dialog for a window becomes its child and blocks only that window.
    EXPECT_EQ(dialog->parentWidget(), window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
    delete window;
    settle();
    // Deleting the window did not destroy the dialog too, since that destruction would have
    // written the state file.
    EXPECT_FALSE(QFile::exists(dialogStateFile()));

    task = exporter.showSavePanel(QStringLiteral("y.png"), ImageFormat::png, QUrl::fromLocalFile(dir.path()));
    dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // Asked without a window, the dialog has no parent.
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    QTest::keyClick(fileNameField(*dialog), Qt::Key_Return);
    const FileExporter::SaveTarget expected {QUrl::fromLocalFile(dir.filePath(QStringLiteral("y.png"))), ImageFormat::png};
    EXPECT_EQ(runTask(std::move(task)), expected);
}

TEST(FileExporterTest, CancelledSaveDialogGivesNothing)
{
    FileExporter exporter;
    auto task = exporter.showSavePanel(QStringLiteral("x.png"), ImageFormat::png, {});
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList {QStringLiteral("PNG Image (*.png)")});
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
}

namespace {

// The Save As's answer, and whether it showed a dialog on the way: one shown
// is cancelled at once, so that a dialog nobody answers never leaves the
// test waiting.
std::pair<std::optional<FileExporter::SaveTarget>, bool> answerWatchingForDialogs(
    QCoro::Task<std::optional<FileExporter::SaveTarget>> task)
{
    bool shown = false;
    // Every 5 ms the timer looks for a visible QFileDialog and cancels any it finds.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
                shown = true;
                dialog->reject();
            }
    });
    watch.start(5);
    // runTask keeps the event loop going, so the timer fires while the task waits.
    const std::optional<FileExporter::SaveTarget> answer = runTask(std::move(task));
    return {answer, shown};
}

} // namespace

// A Save As whose dialog is still being made opens none once the dialogs
// were closed (the program quits, the session ends) or once the window it
// was to serve went: the user is not asked a question nobody waits for.
TEST(FileExporterTest, ASaveAsOpensNoDialogOnceTheDialogsClosedOrItsWindowWent)
{
    QTemporaryDir dir;
    // Each with dialogs of its own: its first Save As makes its dialog.
    FileExporter closedWriter;
    FileExporter windowWriter;
    for (const bool windowGoes : {false, true}) {
        const char *name = windowGoes ? "window gone" : "closed";
        FileExporter &exporter = windowGoes ? windowWriter : closedWriter;
        auto *window = new QWidget;
        window->show();
        auto task = exporter.showSavePanel(
            QStringLiteral("x.png"), ImageFormat::png, QUrl::fromLocalFile(dir.path()), window);
        // Deleted, or the panels closed, at once after the call, before any event lets the dialog
        // open.
        if (windowGoes)
            delete window;
        else
            exporter.savePanels().close();
        const auto [answer, shown] = answerWatchingForDialogs(std::move(task));
        // Either way the answer is nothing, and no dialog was seen.
        EXPECT_EQ(answer, std::nullopt) << name;
        EXPECT_FALSE(shown) << name;
        if (!windowGoes)
            delete window;
    }
    // A Save As after them asks as usual.
    auto task = closedWriter.showSavePanel(QStringLiteral("y.png"), ImageFormat::png, QUrl::fromLocalFile(dir.path()));
    QFileDialog *dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(fileNameField(*dialog), Qt::Key_Return);
    const FileExporter::SaveTarget expected {QUrl::fromLocalFile(dir.filePath(QStringLiteral("y.png"))), ImageFormat::png};
    EXPECT_EQ(runTask(std::move(task)), expected);
}
