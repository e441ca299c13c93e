#include "platform/AtomicFile.h"

#include "QtPrinters.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace framelark;
using framelark::test::permissionsOf;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePlain(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    { }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST(AtomicFileTest, PermissionsOfNewAndReplacedFiles)
{
    const Umask mask(022);
    const struct {
        AtomicFile::Access access;
        std::optional<mode_t> existing; // a file already there, with these permissions
        mode_t expected;
    } cases[] = {
        {AtomicFile::Access::document, std::nullopt, 0644},
        {AtomicFile::Access::document, 0600, 0600},
        {AtomicFile::Access::document, 0664, 0664},
        {AtomicFile::Access::ownerOnly, std::nullopt, 0600},
        {AtomicFile::Access::ownerOnly, 0644, 0600},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        if (c.existing) {
            writePlain(path, "old");
            ::chmod(QFile::encodeName(path).constData(), *c.existing);
        }
        QString error;
        ASSERT_TRUE(AtomicFile::write(path, "new", c.access, &error)) << error.toStdString();
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(permissionsOf(path), c.expected) << int(c.access) << " " << c.existing.value_or(0);
        EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("shot.png")});
    }
}

TEST(AtomicFileTest, TheTemporaryFileIsHiddenAndGoneOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    QStringList seen;
    QString error;
    ASSERT_TRUE(AtomicFile::write(
        path, "data", AtomicFile::Access::document, &error, [&] { seen = entries(dir.path()); }));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().startsWith(u'.')) << seen.first().toStdString();
    EXPECT_TRUE(AtomicFile::isTemporaryName(seen.first())) << seen.first().toStdString();

    // A folder in the way: nothing can be renamed over it.
    const QString blocked = dir.filePath(QStringLiteral("blocked.png"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_FALSE(AtomicFile::write(blocked, "data", AtomicFile::Access::document, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(entries(dir.path()), (QStringList {QStringLiteral("blocked.png"), QStringLiteral("shot.png")}));
}

TEST(AtomicFileTest, ADocumentReplacedThroughALinkIsWrittenWhereItPoints)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.png"));
    const QString link = dir.filePath(QStringLiteral("link.png"));
    writePlain(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    ASSERT_TRUE(AtomicFile::write(link, "new", AtomicFile::Access::document, &error));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), "new");
}

TEST(AtomicFileTest, AClaimNeverReplacesAFile)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("taken.png"));
    writePlain(taken, "theirs");
    QString error;
    const std::optional<QString> temporary
        = AtomicFile::writeTemporary(dir.path(), "ours", AtomicFile::Access::document, &error);
    ASSERT_TRUE(temporary);
    EXPECT_EQ(AtomicFile::claim(*temporary, taken, &error), AtomicFile::Claim::taken);
    EXPECT_EQ(readFile(taken), "theirs");
    const QString free = dir.filePath(QStringLiteral("free.png"));
    EXPECT_EQ(AtomicFile::claim(*temporary, free, &error), AtomicFile::Claim::claimed);
    EXPECT_EQ(readFile(free), "ours");
    EXPECT_EQ(entries(dir.path()), (QStringList {QStringLiteral("free.png"), QStringLiteral("taken.png")}));
}

TEST(AtomicFileTest, OnlyOurOwnStaleTemporaryFilesAreRemoved)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-10 * 60);
    const QDateTime recent = QDateTime::currentDateTimeUtc().addSecs(-60);
    const struct {
        const char *name;
        QDateTime changed;
        bool folder;
        bool removed;
    } cases[] = {
        {".framelark-0123456789abcdef.tmp", old, false, true},
        {".framelark-0123456789abcdef.tmp", recent, false, false}, // may still be written
        {".framelark-0123456789ABCDEF.tmp", old, false, false},
        {".framelark-0123456789abcde.tmp", old, false, false},
        {"framelark-0123456789abcdef.tmp", old, false, false},
        {".framelark-0123456789abcdef.tmp.png", old, false, false},
        {".shot.png.1a2b3c4d.tmp", old, false, false}, // another program's
        {"shot.png", old, false, false},
        {".framelark-0123456789abcdef.tmp", old, true, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            writePlain(path, "x");
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(c.changed, QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir.path()), c.removed ? 1 : 0) << c.name;
        EXPECT_EQ(QFileInfo::exists(path), !c.removed) << c.name;
    }
}

// A process that ends while a file is being written (the quit's wait for the
// running saves ran out, or the thread writing it was never waited for)
// takes the half-written temporary file with it: neither it nor the target is
// left in the folder. The writing runs in a child process, on a thread held
// between the data and the rename, and the child ends with exit() as the
// program does.
TEST(AtomicFileTest, AProcessEndingWhileAFileIsWrittenLeavesNoTemporaryFile)
{
    // The child runs this test again from its start: it finds the parent's
    // folder through the environment instead of making one of its own.
    const char *const folderVariable = "FRAMELARK_TEST_ENDING_WRITE_FOLDER";
    const QString given = qEnvironmentVariable(folderVariable);
    std::optional<QTemporaryDir> own;
    if (given.isEmpty()) {
        own.emplace();
        ASSERT_TRUE(own->isValid());
        qputenv(folderVariable, own->path().toLocal8Bit());
    }
    const QString folder = given.isEmpty() ? own->path() : given;
    const QString path = QDir(folder).filePath(QStringLiteral("shot.png"));
    // The child is a fresh run of this program, not a copy of this process: a
    // copy's exit would run this process's own exit handlers over the display
    // connection and the files it shares with the tests that come next.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::promise<void> written;
            std::future<void> seen = written.get_future();
            std::thread([&path, &written] {
                QString error;
                AtomicFile::write(path, QByteArray(1 << 20, 'x'), AtomicFile::Access::document, &error, [&] {
                    written.set_value();
                    for (;;)
                        ::pause();
                });
            }).detach();
            if (seen.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
                _exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    qunsetenv(folderVariable);
    EXPECT_EQ(entries(folder), QStringList());
}

// Once the process is ending, a write that had not yet begun makes no
// temporary file: it fails, saying why, and the target stays as it was.
TEST(AtomicFileTest, AWriteBegunOnceTheProcessIsEndingFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    writePlain(path, "old");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        AtomicFile::abandonWrites();
        QString error;
        const bool written = AtomicFile::write(path, "new", AtomicFile::Access::document, &error);
        _exit(written ? 1 : error.isEmpty() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 1 ? "written" : "failed without a reason");
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("shot.png")});
}
