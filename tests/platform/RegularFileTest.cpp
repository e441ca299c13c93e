/*
 * Checks that readRegularFile sorts whatever stands at a path into an outcome and returns data
 * only for a plain file no larger than the bound. The first test walks a table of cases: each
 * builds something at record.json in a fresh temporary folder, reads it with a bound of 16, and
 * compares the outcome and the bytes. The second test separates a name that cannot exist (missing)
 * from a name the system rejects (failed, with the system's message).
 */
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace framelark;

// Whatever stands under the name, the answer comes at once and reads no
// more than the bound.
TEST(RegularFile, ReadsAPlainFileUpToItsBoundAndRefusesEverythingElse)
{
    using Outcome = RegularFileContents::Outcome;
    // Sixteen is the length of "0123456789abcdef", so that case sits exactly on the bound and the
    // seventeen-byte case sits one byte past it.
    constexpr qint64 bound = 16;
    // Each case has a name for the trace, a maker that returns false if it could not build the
    // thing, the expected outcome, and the expected bytes.
    const struct {
        const char *name;
        std::function<bool(const QString &path)> make;
        Outcome outcome;
        QByteArray data;
    } cases[] = {
        {"nothing", [](const QString &) { return true; }, Outcome::missing, {}},
        {"an empty file", [](const QString &path) { return QFile(path).open(QIODevice::WriteOnly); }, Outcome::read,
            {}},
        {"a file of the bound",
            [](const QString &path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.write("0123456789abcdef") == bound;
            },
            Outcome::read, "0123456789abcdef"},
        {"a file one byte past it",
            [](const QString &path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.write("0123456789abcdefg") == bound + 1;
            },
            Outcome::tooLarge, {}},
        {"a link to a plain file",
            [](const QString &path) {
                QFile file(path + ".target");
                // The target is written first and the link made after it; the write must report
                // exactly two bytes for the setup to count.
                return file.open(QIODevice::WriteOnly) && file.write("[]") == 2 && QFile::link(path + ".target", path);
            },
            Outcome::read, "[]"},
        {"a link that leads nowhere", [](const QString &path) { return QFile::link(path + ".gone", path); },
            Outcome::missing, {}},
        {"a FIFO", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
            Outcome::notRegular, {}},
        {"a link to /dev/zero", [](const QString &path) { return QFile::link("/dev/zero", path); }, Outcome::notRegular,
            {}},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); }, Outcome::notRegular, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so a FIFO, link or folder from an earlier case can never
        // stand at the path.
        QTemporaryDir dir;
        const QString path = dir.filePath("record.json");
        ASSERT_TRUE(c.make(path));
        const RegularFileContents contents = readRegularFile(path, bound);
        EXPECT_EQ(int(contents.outcome), int(c.outcome));
        // Refused cases expect empty data, so a refusal must not hand back any bytes.
        EXPECT_EQ(contents.data, c.data);
    }
}

TEST(RegularFile, SaysWhyAFileCannotBeRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("folder/index.json");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
    // index.json is a file, so path + "/inside" treats a file as a folder.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    // A name whose folder component is a file.
    const RegularFileContents through = readRegularFile(path + "/inside", 16);
    EXPECT_EQ(int(through.outcome), int(RegularFileContents::Outcome::missing));
    // Too long a name for the system.
    const RegularFileContents tooLong = readRegularFile(dir.filePath(QString(5000, 'x')), 16);
    EXPECT_EQ(int(tooLong.outcome), int(RegularFileContents::Outcome::failed));
    // The error carries the system's own wording for a name that is too long, not a text of the
    // code's own.
    EXPECT_EQ(tooLong.error, "File name too long");
}
