// How the program starts: the first run, later starts that hand their
// request over, the lock and the socket, and the session it may run in.

#include "FramelarkProgramFixture.h"

#include "app/FramelarkProgram.h"
#include "app/TrayHost.h"
#include "history/HistoryStorageService.h"
#include "platform/InstanceChannel.h"

#include "support/ClipboardManager.h"
#include "support/NotificationServer.h"
#include "support/PatternWindow.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// A window of the program the size of the first-run window that was not
// there before.
bool firstRunWindowAppeared(const QSet<quint32> &before)
{
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect.size() == QSize(500, 450))
            return true;
    return false;
}

} // namespace

TEST_F(FramelarkProgramTest, theFirstStartOpensTheFirstRunWindowAndLaterStartsDoNot)
{
    QSettings().remove(QStringLiteral("onboarding.shown"));
    const QSet<quint32> before = windowIds();
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return firstRunWindowAppeared(before); })) << program.output().toStdString();
    // Access on X11 is always there. The flags are one write of the settings
    // file flushed to disk: on a busy disk, a second or more.
    ASSERT_TRUE(waitUntil(
        [] { return storedFlag("onboarding.shown") && storedFlag("onboarding.hadPermission"); }, settingsWriteMs));
    EXPECT_FALSE(storedFlag("onboarding.completed"));
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !firstRunWindowAppeared(before); }));

    // A request the program handles only after its start is through (a
    // first-run window would be on the screen by then): Preferences from a
    // second start.
    startProgram();
    FramelarkProgram second;
    second.setArguments({QStringLiteral("--preferences")});
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(
        waitUntil([] { return shownTitles().contains(QStringLiteral("Framelark Preferences")); }, secondStartMs))
        << shownTitles().join(u',').toStdString() << program.output().toStdString();
    EXPECT_FALSE(firstRunWindowAppeared(before));
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !second.isRunning(); }, secondStartMs));
}

// A first start asked for a capture (a launcher's "Capture Fullscreen", a
// first --capture-region) captures first: the first-run window is neither in
// the picture nor over the selection, and opens once the capture has ended.
TEST_F(FramelarkProgramTest, aFirstStartAskedForACaptureCapturesBeforeTheFirstRunWindow)
{
    struct Case {
        const char *option;
        std::optional<QRect> selection;
    };
    const Case cases[] = {{"--capture-fullscreen", std::nullopt}, {"--capture-region", QRect(200, 180, 220, 150)}};
    for (const Case &c : cases) {
        QSettings().remove(QStringLiteral("onboarding.shown"));
        for (const QString &name : savedPictures())
            QFile::remove(saveFolder() + QLatin1Char('/') + name);
        const QImage expected = grabScreen(c.selection.value_or(QGuiApplication::primaryScreen()->geometry()));
        const QSet<quint32> before = windowIds();
        program.setArguments({QLatin1String(c.option)});
        startProgram();
        if (c.selection) {
            ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << c.option;
            EXPECT_FALSE(firstRunWindowAppeared(before)) << c.option;
            input.drag(c.selection->topLeft(), c.selection->bottomRight() + QPoint(1, 1));
        }
        expectSavedAndRecorded(expected);
        EXPECT_TRUE(waitUntil([&] { return firstRunWindowAppeared(before); })) << c.option;
        EXPECT_TRUE(waitUntil([] { return storedFlag("onboarding.shown"); }, settingsWriteMs)) << c.option;
        EXPECT_TRUE(program.terminate()) << program.output().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !firstRunWindowAppeared(before); }));
    }
}

TEST_F(FramelarkProgramTest, expiredHistoryIsDeletedAtLaunch)
{
    {
        HistoryStorageService::Options options;
        options.rootPath = HistoryStorageService::defaultRootPath();
        HistoryStorageService store(options);
        ASSERT_TRUE(store.clearAll().result());
        const QImage picture = patternImage({40, 30});
        const QDateTime now = QDateTime::currentDateTime();
        ASSERT_TRUE(
            runTask(store.addItem(picture, now.addDays(-10), CaptureMode::region({0, 0, 40, 30}, 1), {0, 0, 40, 30}))
                .has_value());
        ASSERT_TRUE(
            runTask(store.addItem(picture, now.addDays(-1), CaptureMode::region({0, 0, 40, 30}, 1), {0, 0, 40, 30}))
                .has_value());
        ASSERT_TRUE(store.flush());
    }
    QSettings settings;
    settings.setValue(QStringLiteral("historyRetentionDays"), 7);
    settings.sync();

    program.enableDebugLines(QStringLiteral("framelark.historycleanup"));
    startProgram();
    auto indexItems = [] {
        QFile index(historyRoot() + QStringLiteral("/index.json"));
        return index.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(index.readAll()).array().size() : -1;
    };
    EXPECT_TRUE(waitUntil([&] { return indexItems() == 1; })) << program.output().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return program.output().contains(QStringLiteral("Cleaned up 1 expired history items"));
    })) << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// A second start finds the running program, hands it its request and
// leaves, changing nothing else: the first keeps its tray icon, hot keys and
// history. Once the first has ended, however it ended, the next start runs.
TEST_F(FramelarkProgramTest, aSecondStartHandsItsRequestToTheRunningProgram)
{
    TrayHost tray;
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }));
    // The icon drawn in its place (the host docks from the top-left corner,
    // 24 pixels each), so that the screen stays as it is grabbed here.
    QImage dark(24, 24, QImage::Format_RGB32);
    dark.fill(Qt::black);
    ASSERT_TRUE(waitUntil([&] { return grabScreen(QRect(0, 0, 24, 24)) != dark; }));

    const QImage expected = grabScreen(QGuiApplication::primaryScreen()->geometry());
    const QSet<quint32> before = windowIds();
    FramelarkProgram second;
    second.setArguments({QStringLiteral("--capture-fullscreen")});
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(waitUntil([&] { return !second.isRunning(); }, secondStartMs));
    EXPECT_TRUE(second.endedNormallyWith(0));
    EXPECT_EQ(second.output().trimmed(), QString());
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    expectSavedAndRecorded(expected);
    EXPECT_EQ(tray.dockedIcons().size(), 1);
    EXPECT_FALSE(program.output().contains(QStringLiteral("read-only"))) << program.output().toStdString();

    // The next card may take the window the first one leaves behind: the
    // windows are counted once it has gone.
    ASSERT_TRUE(waitUntil([&] { return !thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    const QSet<quint32> beforeKey = windowIds();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(beforeKey); }, cardMs)) << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();

    FramelarkProgram afterQuit;
    ASSERT_TRUE(afterQuit.start());
    EXPECT_TRUE(afterQuit.waitUntilHotKeysHeld()) << afterQuit.output().toStdString();
    afterQuit.kill();
    FramelarkProgram afterCrash;
    ASSERT_TRUE(afterCrash.start());
    EXPECT_TRUE(afterCrash.waitUntilHotKeysHeld()) << afterCrash.output().toStdString();
    EXPECT_TRUE(afterCrash.terminate()) << afterCrash.output().toStdString();
}

// A start made while the program quits runs once it has ended, with what it
// asked for: here the quit waits for a clipboard manager that takes its time
// over the copied picture, after the program stopped answering later starts
// and before it let go of its lock.
TEST_F(FramelarkProgramTest, aStartDuringTheQuitRunsOnceTheQuitHasEnded)
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("exportAutoCopyToClipboard"), true);
        settings.sync();
    }
    ClipboardManager manager;
    ASSERT_TRUE(manager.isRunning());
    manager.keepOwnersWaiting();
    program.enableDebugLines(QStringLiteral("framelark.clipboard"));
    startProgram();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return program.output().contains(QStringLiteral("Copied to clipboard")); }, cardMs))
        << program.output().toStdString();
    ASSERT_TRUE(waitUntil([] { return savedPictures().size() == 1; }, cardMs)) << program.output().toStdString();

    ASSERT_TRUE(program.signal(SIGTERM)) << program.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return manager.isSaveAsked(); }, 10000)) << program.output().toStdString();
    FramelarkProgram second;
    second.setArguments({QStringLiteral("--capture-fullscreen")});
    ASSERT_TRUE(second.start());
    EXPECT_TRUE(second.waitUntilHotKeysHeld(30000)) << second.ending().toStdString() << "\n"
                                                    << second.output().toStdString();
    // The first let go of its lock at the end of its quit; its process may
    // still be on its way out, and ours hears of its end on the event loop.
    EXPECT_TRUE(waitUntil([&] { return !program.isRunning(); })) << program.output().toStdString();
    EXPECT_TRUE(program.endedNormallyWith(0)) << program.ending().toStdString();
    EXPECT_TRUE(waitUntil([] { return savedPictures().size() == 2; }, cardMs)) << second.output().toStdString();
    EXPECT_TRUE(second.terminate()) << second.output().toStdString();
}

// Whatever is at the lock's path while no Framelark runs is no lock, and the
// program starts: an empty file (what a crash of the machine leaves where the
// runtime folder is on disk), junk, links, a folder, a FIFO. What a link
// leads to is left as it was.
TEST_F(FramelarkProgramTest, anythingAtTheLockPathThatNoProgramHoldsIsTakenOver)
{
    const QString lockPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Framelark.lock");
    const QString elsewhere = testTempDir() + QStringLiteral("/elsewhere");
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(elsewhere, "kept as it is\n"));
    struct Case {
        const char *name;
        std::function<bool()> plant;
    };
    const QList<Case> cases = {
        {"an empty file", [&] { return write(lockPath, {}); }},
        {"junk", [&] { return write(lockPath, QByteArray("\x01\xff not a process\n\n\n")); }},
        {"a link to a file", [&] { return QFile::link(elsewhere, lockPath); }},
        {"a link to nothing", [&] { return QFile::link(elsewhere + QStringLiteral(".gone"), lockPath); }},
        {"an empty folder", [&] { return QDir().mkdir(lockPath); }},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0600) == 0; }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.plant()) << c.name;
        ASSERT_TRUE(program.start()) << c.name;
        EXPECT_TRUE(program.waitUntilHotKeysHeld()) << c.name << ": " << program.ending().toStdString() << "\n"
                                                    << program.output().toStdString();
        FramelarkProgram second;
        ASSERT_TRUE(second.start());
        EXPECT_TRUE(waitUntil([&] { return !second.isRunning(); }, 15000)) << c.name;
        EXPECT_TRUE(second.endedNormallyWith(0)) << c.name << ": " << second.output().toStdString();
        EXPECT_TRUE(program.terminate()) << c.name << ": " << program.output().toStdString();
        QFile kept(elsewhere);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kept as it is\n")) << c.name;
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
    }
}

// Another program's file at the socket's path is left as it is (only a
// socket nobody listens on is replaced): Framelark runs, and says in a
// notification that starting it again will not reach it. So does a runtime
// folder too long for a socket's address.
TEST_F(FramelarkProgramTest, aSocketPathThatCannotBeListenedOnIsLeftAloneAndTold)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socketPath = runtime + QStringLiteral("/Framelark.socket");
    const QString elsewhere = testTempDir() + QStringLiteral("/elsewhere");
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("another program's\n") > 0);
    }
    QLocalServer other;
    struct Case {
        const char *name;
        std::function<bool()> plant;
        // What was planted is still there as it was.
        std::function<bool()> kept;
    };
    const auto holds = [&](const QByteArray &bytes) {
        QFile file(socketPath);
        return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
    };
    const QList<Case> cases = {
        {"a file", [&] { return QFile::copy(elsewhere, socketPath); }, [&] { return holds("another program's\n"); }},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(socketPath).constData(), 0600) == 0; },
            [&] { return QFileInfo(socketPath).exists() && !QFileInfo(socketPath).isFile(); }},
        {"a folder", [&] { return QDir().mkdir(socketPath); }, [&] { return QFileInfo(socketPath).isDir(); }},
        {"a link", [&] { return QFile::link(elsewhere, socketPath); },
            [&] { return QFileInfo(socketPath).isSymLink() && holds("another program's\n"); }},
        {"another program's socket", [&] { return other.listen(socketPath); },
            [&] {
                QLocalSocket probe;
                probe.connectToServer(socketPath);
                return probe.waitForConnected(2000);
            }},
    };
    qsizetype told = 0;
    const auto toldUnreachable = [&] {
        const QList<NotificationServer::Notification> received = notifications.received();
        return std::count_if(received.begin(), received.end(), [](const NotificationServer::Notification &n) {
            return n.summary == QStringLiteral("Framelark Cannot Be Reached");
        });
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.plant()) << c.name;
        startProgram();
        EXPECT_TRUE(waitUntil([&] { return toldUnreachable() == told + 1; }, 10000)) << c.name;
        told = toldUnreachable();
        EXPECT_TRUE(c.kept()) << c.name;
        EXPECT_TRUE(program.terminate()) << c.name << ": " << program.output().toStdString();
        EXPECT_TRUE(c.kept()) << c.name;
        other.close();
        QFile::remove(socketPath);
        QDir().rmdir(socketPath);
    }

    // A socket's address holds 107 bytes of its path.
    const QString longRuntime = testTempDir() + QStringLiteral("/") + QString(120, QLatin1Char('r'));
    ASSERT_TRUE(QDir().mkpath(longRuntime));
    ASSERT_TRUE(QFile::setPermissions(longRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    program.setEnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR"), longRuntime);
    startProgram();
    EXPECT_TRUE(waitUntil([&] { return toldUnreachable() == told + 1; }, 10000));
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// Without a runtime folder (none set, and the one Qt takes in its place
// made by another user), the lock and the socket go to a folder the program
// makes for itself in the temporary folder, never to the root of the file
// system, and a later start finds the program there.
TEST_F(FramelarkProgramTest, withoutARuntimeFolderTheProgramKeepsItsLockInAFolderOfItsOwn)
{
    const QString temporary = testTempDir() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QString taken = temporary + QStringLiteral("/runtime-") + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    ASSERT_TRUE(QDir().mkdir(taken));
    // Another user's, as far as the program can tell.
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    const auto inEachStart = [&](FramelarkProgram &start) {
        start.removeEnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR"));
        start.setEnvironmentValue(QStringLiteral("TMPDIR"), temporary);
    };
    inEachStart(program);
    startProgram();
    const QString own = temporary + QStringLiteral("/framelark-%1").arg(::getuid());
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/Framelark.lock"))) << program.output().toStdString();
    // The socket comes a moment after the hot keys.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(own + QStringLiteral("/Framelark.socket")); }))
        << program.output().toStdString();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(own).permissions() & others, QFile::Permissions());
    EXPECT_EQ(QDir(taken).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), QStringList());

    FramelarkProgram second;
    inEachStart(second);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(waitUntil([&] { return !second.isRunning(); }, 15000));
    EXPECT_TRUE(second.endedNormallyWith(0)) << second.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

namespace {

// The session bus names of the process `pid`, as any other program finds
// them.
QStringList busNamesOf(qint64 pid)
{
    QStringList names;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    for (const QString &name : bus->registeredServiceNames().value())
        if (bus->servicePid(name).value() == uint(pid))
            names << name;
    return names;
}

// How long the bus takes to carry a call of 64 MiB to a program and bring its
// answer back. The bus and both ends read it a few kilobytes a turn: a
// program with nothing on the bus but its connection is answered in 3-4 s
// on two free cores, and in 40-90 s on two cores busy with builds and three
// busy loops, so the time is the machine's, not the program's.
constexpr int busFloodMs = 180000;

} // namespace

// Another program sending megabytes at this one (at each of its bus names,
// at the object it once took later starts' requests on, at its channel for
// later starts) holds nothing up: a hot key pressed while such a call is
// still being carried takes its capture meanwhile, a notification after it
// is shown, a later start is answered, and the quit is prompt.
TEST_F(FramelarkProgramTest, megabytesFromAnotherProgramHoldNothingUp)
{
    // A card stays a few seconds, so that a look at the screen now and then
    // on a busy machine sees it.
    {
        QSettings settings;
        settings.setValue(QStringLiteral("exportAutoDismissDelay"), 5.0);
        settings.sync();
    }
    window.hide();
    ASSERT_TRUE(waitUntil([] { return mappedWindows().isEmpty(); }));
    startProgram();
    // A first notification, which connects the program to the bus: with no
    // window on the screen, the window hot key says there is none to take.
    const QString noWindow = QStringLiteral("No Window to Capture");
    const auto toldNoWindow = [&] {
        const QList<NotificationServer::Notification> received = notifications.received();
        return std::count_if(received.begin(), received.end(),
            [&](const NotificationServer::Notification &n) { return n.summary == noWindow; });
    };
    pressHotKey('5');
    ASSERT_TRUE(waitUntil([&] { return toldNoWindow() == 1; }, cardMs)) << program.output().toStdString();
    // Every name the program owns, the one later starts once asked at
    // included were it still taken; a name nobody owns is answered by the bus
    // alone and tells nothing of the program.
    const QStringList names = busNamesOf(program.pid());
    ASSERT_FALSE(names.isEmpty());
    const QString huge(64 << 20, u'x');
    const auto send = [&](const QString &name) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/org/framelark/Framelark"),
            QStringLiteral("org.framelark.Framelark"), QStringLiteral("Open"));
        call << huge;
        return QDBusConnection::sessionBus().asyncCall(call, busFloodMs);
    };
    // A whole-screen capture's card, asked for with the first call under
    // way. Should the call be carried before the card shows, the program
    // may merely have been quick: another call, another card, a few times.
    // A program whose windows wait for the call never shows a card first.
    // A busy machine takes up to a minute to carry the call, and the card
    // goes again long before: it is watched for from the key on, not looked
    // for once the call is answered.
    bool shownDuringACall = false;
    for (int round = 0; round < 3 && !shownDuringACall; ++round) {
        for (const QString &name : savedPictures())
            QFile::remove(saveFolder() + QLatin1Char('/') + name);
        const QSet<quint32> before = windowIds();
        bool shown = false;
        const auto look = [&] { return shown = shown || thumbnailAppeared(before); };
        const QDBusPendingCall answer = send(names.first());
        pressHotKey('6');
        ASSERT_TRUE(waitUntil([&] { return look() || answer.isFinished(); }, busFloodMs))
            << program.output().toStdString();
        shownDuringACall = shown && !answer.isFinished();
        EXPECT_TRUE(waitUntil([&] { return look() && answer.isFinished(); }, busFloodMs))
            << names.first().toStdString() << (shown ? "" : ": and no card showed") << "\n"
            << program.output().toStdString();
        EXPECT_TRUE(waitUntil([] { return savedPictures().size() == 1; }, cardMs)) << program.output().toStdString();
        // The card gone again, so that the next one is new.
        ASSERT_TRUE(waitUntil([&] { return !thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    }
    EXPECT_TRUE(shownDuringACall) << "each card showed only once the call had been carried";
    for (const QString &name : names.mid(1)) {
        const QDBusPendingCall answer = send(name);
        EXPECT_TRUE(waitUntil([&] { return answer.isFinished(); }, busFloodMs)) << name.toStdString();
    }
    QFuture<qint64> flood = QtConcurrent::run([] {
        QLocalSocket socket;
        socket.connectToServer(InstanceChannel::defaultSocketPath());
        const QByteArray block(1 << 20, 'x');
        qint64 written = 0;
        while (socket.waitForConnected(5000) && written < (64 << 20) && socket.write(block) > 0
            && socket.waitForBytesWritten(5000))
            written += block.size();
        return written;
    });
    ASSERT_TRUE(waitUntil([&] { return flood.isFinished(); }, 30000));

    // The captures' own notices may come late or not at all (theirs waited
    // behind the calls on the bus): the window hot key's is the one looked for.
    pressHotKey('5');
    EXPECT_TRUE(waitUntil([&] { return toldNoWindow() == 2; }, cardMs)) << program.output().toStdString();
    FramelarkProgram second;
    second.setArguments({QStringLiteral("--preferences")});
    ASSERT_TRUE(second.start());
    EXPECT_TRUE(waitUntil([&] { return !second.isRunning(); }, secondStartMs));
    EXPECT_TRUE(second.endedNormallyWith(0)) << second.output().toStdString();
    EXPECT_TRUE(waitUntil([] { return shownTitles().contains(QStringLiteral("Framelark Preferences")); }))
        << shownTitles().join(u',').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// A session that is not X11 is told where the user sees it (the terminal
// may be nowhere), and the program ends instead of running without keys,
// whatever Qt platform the desktop names for its programs.
TEST_F(FramelarkProgramTest, aWaylandSessionIsToldAndNothingRunsWhateverTheQtPlatform)
{
    const QList<std::optional<QString>> platforms
        = {std::nullopt, QStringLiteral("wayland"), QStringLiteral("wayland;xcb"), QStringLiteral("wayland-egl"),
            QStringLiteral("xcb"), QStringLiteral("offscreen")};
    int told = 0;
    for (const std::optional<QString> &platform : platforms) {
        const std::string name = platform.value_or(QStringLiteral("(unset)")).toStdString();
        FramelarkProgram program;
        program.setEnvironmentValue(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        program.setEnvironmentValue(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        if (platform)
            program.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), *platform);
        else
            program.removeEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"));
        ASSERT_TRUE(program.start()) << name;
        ASSERT_TRUE(waitUntil([&] { return !program.isRunning(); }, 10000)) << name;
        EXPECT_TRUE(program.endedNormallyWith(1)) << name << ": " << program.output().toStdString();
        EXPECT_TRUE(program.output().contains(QStringLiteral("only in an X11 session")))
            << name << ": " << program.output().toStdString();
        ASSERT_TRUE(notifications.waitForCount(++told)) << name;
        EXPECT_EQ(notifications.received().last().summary, QStringLiteral("Framelark cannot run here")) << name;
        EXPECT_TRUE(notifications.received().last().body.contains(QStringLiteral("Wayland session"))) << name;
    }
}

// In an X11 session the program runs on the X server even where the user's
// environment names another Qt platform first for its other programs.
TEST_F(FramelarkProgramTest, anX11SessionRunsWhateverTheQtPlatform)
{
    program.setEnvironmentValue(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    for (const char *platform : {"wayland", "wayland;xcb"}) {
        program.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(platform));
        startProgram();
        EXPECT_TRUE(program.terminate()) << platform << ": " << program.output().toStdString();
    }
}

// The command line answers on a terminal without any display: help and
// version, a wrong option with the usage, and no display named as such.
TEST(FramelarkCommandLine, answersWithoutADisplay)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *said; // a pattern of what it writes
        bool onStandardOutput;
    };
    const QList<Case> cases = {
        {{"--help"}, 0, "^Usage: framelark \\[OPTION\\]\n(.|\n)*--capture-region(.|\n)*--preferences", true},
        {{"-h"}, 0, "^Usage: framelark", true},
        {{"--version"}, 0, "^Framelark \\d+\\.\\d+[^\n]*\n$", true},
        {{"--frobnicate"}, 2, "^framelark: unknown option --frobnicate\n\nUsage: framelark", false},
        {{"--history", "--preferences"}, 2, "^framelark: one action at a time", false},
        {{"shot.png"}, 2, "^framelark: unexpected argument shot.png", false},
        {{}, 1, "needs an X11 display, and none is reachable \\(DISPLAY=unset\\)", false},
        {{"--capture-region"}, 1, "needs an X11 display", false},
    };
    for (const auto &c : cases) {
        const std::string name = c.arguments.join(u' ').toStdString();
        FramelarkProgram program;
        for (const char *variable : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            program.removeEnvironmentValue(QLatin1String(variable));
        program.setArguments(c.arguments);
        ASSERT_TRUE(program.start()) << name;
        ASSERT_TRUE(waitUntil([&] { return !program.isRunning(); }, 10000)) << name;
        EXPECT_TRUE(program.endedNormallyWith(c.exitCode)) << name << ": " << program.output().toStdString();
        const QString out = program.standardOutput();
        const QString said = c.onStandardOutput ? out : program.output();
        EXPECT_TRUE(QRegularExpression(QLatin1String(c.said)).match(said).hasMatch())
            << name << ": " << said.toStdString();
        if (!c.onStandardOutput) {
            EXPECT_EQ(out, QString()) << name;
        }
    }
}
