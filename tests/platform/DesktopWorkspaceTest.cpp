/*
 * Checks how DesktopWorkspace shows files and opens links by watching what reaches two fakes: a
 * FileManager1 service on the session bus, and a shell script named xdg-open put in front of PATH
 * that logs each argument. Each test starts with an empty log and a real file whose name has a
 * space, a '#' and a non-ASCII letter. Revealing is asynchronous, so the tests poll with
 * waitUntil. They also treat the workspace as settled only once it has no QDBusPendingCallWatcher
 * children left.
 */
#include "platform/DesktopWorkspace.h"

#include "FakeTools.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// A file manager on the test's private bus that records what it was asked
// to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Takes the object path and the service name back off the bus, so the next test's instance can
    // register them again.
    ~FakeFileManager() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    bool start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Public slots become callable methods of the exported object, and the object is in place
        // before the name is claimed; start fails unless both steps succeed.
        return bus.registerObject(
                   QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

    QStringList shown;

public slots:
    // Appends every URI of one call, so a single call with two items would show up as two entries.
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
    // Left empty; the interface only needs to offer these methods.
    void ShowFolders(const QStringList &, const QString &) { }
    void ShowItemProperties(const QStringList &, const QString &) { }
};

// Qt remembers the first launcher it finds for the life of the process, so
// the stand-in for xdg-open stays on PATH for the whole run. It writes each
// argument it gets on a line of its own.
QString launcherLog()
{
    // The static initialiser runs once per process, so the script and the PATH change are made on
    // first use and then shared by every test.
    static const QString log = [] {
        const QString folder = QDir(test::testTempDir()).filePath(QStringLiteral("launcher"));
        QDir().mkpath(folder);
        const QString logFile = QDir(folder).filePath(QStringLiteral("opened.log"));
        QFile script(QDir(folder).filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        // printf with '%s\n' and "$@" appends each argument as its own line, and the log path is
        // shell-quoted because the temporary folder may hold spaces.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> %1\n").arg(test::shellQuoted(logFile)).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
        return logFile;
    }();
    return log;
}

QStringList opened()
{
    // A missing log means nothing was launched yet, so this gives an empty list.
    QFile log(launcherLog());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class DesktopWorkspaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with no launches recorded; the path call also installs the launcher if
        // this is the first test.
        QFile::remove(launcherLog());
        folder = QDir(test::testTempDir()).filePath(QStringLiteral("shots dir"));
        QDir().mkpath(folder);
        // The space, '#' and 'ü' all need escaping in a file URL, so the tests catch paths that
        // are not turned into URLs and back correctly.
        file = QDir(folder).filePath(QStringLiteral("Framelark #1 ü.png"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("png");
    }

    // The workspace parents a watcher to itself for each D-Bus call in flight; no such children
    // means every reply has been handled.
    bool settled() const { return workspace.findChildren<QDBusPendingCallWatcher *>().isEmpty(); }

    DesktopWorkspace workspace;
    QString folder;
    QString file;
};

TEST_F(DesktopWorkspaceTest, RevealSelectsTheFileInTheFileManager)
{
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.start());

    EXPECT_TRUE(workspace.revealFile(file));
    ASSERT_TRUE(test::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    ASSERT_EQ(fileManager.shown.size(), 1);
    EXPECT_EQ(QUrl(fileManager.shown.first()).toLocalFile(), file);
    // Waits for the reply before looking at the log, so a fallback launched late would still be
    // seen.
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(DesktopWorkspaceTest, WithoutFileManagerTheFolderOpens)
{
    EXPECT_TRUE(workspace.revealFile(file));
    // No service holds the FileManager1 name here, so the workspace must fall back to the
    // launcher, which gets the containing folder rather than the file.
    ASSERT_TRUE(test::waitUntil([] { return !opened().isEmpty(); }));
    EXPECT_EQ(QUrl(opened().first()).toLocalFile(), folder);
}

TEST_F(DesktopWorkspaceTest, OpensLinksAndFilesWithTheDesktopHandler)
{
    const QUrl link(QStringLiteral("https://example.com/help?topic=hot%20keys"));
    EXPECT_TRUE(workspace.openUrl(link));
    EXPECT_TRUE(workspace.openUrl(QUrl::fromLocalFile(file)));
    // The two launches may land in either order, hence the checks with any_of.
    ASSERT_TRUE(test::waitUntil([] { return opened().size() >= 2; }));
    const QStringList got = opened();
    EXPECT_EQ(got.size(), 2);
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const QString &u) { return QUrl(u) == link; }))
        << got.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const QString &u) { return QUrl(u).toLocalFile() == file; }));
}

TEST_F(DesktopWorkspaceTest, RefusesWhatCannotBeOpened)
{
    // A path that does not exist, an empty path and an invalid URL are all refused up front with
    // false.
    EXPECT_FALSE(workspace.revealFile(QDir(folder).filePath(QStringLiteral("gone.png"))));
    EXPECT_FALSE(workspace.revealFile(QString()));
    EXPECT_FALSE(workspace.openUrl(QUrl()));
}

} // namespace

#include "DesktopWorkspaceTest.moc"
