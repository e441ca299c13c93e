// How the program ends: the quit, the end of the session and Ctrl+C, with
// work under way.

#include "FramelarkProgramFixture.h"

#include "app/FramelarkProgram.h"

#include "support/ClipboardManager.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace framelark;
using namespace framelark::test;

// Quitting while a scrolling capture runs (a frame being taken just after
// the wheel turned), or right after Done while its picture is put together:
// the quit ends the capture as Cancel would, or lets the picture be finished,
// instead of leaving the frames' work suspended, which the sanitized build
// reports as a leak when the program ends.
TEST_F(FramelarkProgramTest, quittingWhileAScrollingCaptureRunsEndsIt)
{
    window.hide();
    const QRect textGeometry(100, 100, 600, 400);
    ScrollingTextWindow text(textGeometry);
    text.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == text.picture(0); }));
    program.enableDebugLines(QStringLiteral("framelark.stitching"));
    program.enableDebugLines(QStringLiteral("framelark.scrollcapture"));
    const QRect selection(150, 150, 400, 300);
    for (const bool done : {false, true})
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::string(done ? "after Done, round " : "while scrolling, round ") + std::to_string(round));
            startProgram();
            const QSet<quint32> before = windowIds();
            pressHotKey('7');
            ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
            input.drag(selection.topLeft(), selection.topLeft() + QPoint(selection.width(), selection.height()));
            std::optional<QRect> bar;
            ASSERT_TRUE(waitUntil([&] { return (bar = newWindowOfSize(before, {200, 56})).has_value(); }, 10000))
                << program.output().toStdString();
            input.moveTo(selection.center());
            input.buttonDown(5);
            input.buttonUp(5);
            input.sync(0);
            if (done) {
                input.moveTo(bar->topLeft() + QPoint(55, bar->height() / 2));
                input.buttonDown();
                input.buttonUp();
                ASSERT_TRUE(waitUntil(
                    [&] { return program.output().contains(QStringLiteral("Stopping scroll capture")); }, 10000))
                    << program.output().toStdString();
            }
            ASSERT_TRUE(program.terminate(15000)) << program.output().toStdString();
            EXPECT_FALSE(program.output().contains(QStringLiteral("LeakSanitizer"))) << program.output().toStdString();
            if (!done) {
                EXPECT_TRUE(program.output().contains(QStringLiteral("Scroll capture cancelled")))
                    << program.output().toStdString();
            }
        }
}

// Quitting hands the copied picture to the desktop's clipboard manager, so
// that it outlives the program. The program offers the PNG it encoded once
// and nothing else: every other type would be encoded while the exit waits.
TEST_F(FramelarkProgramTest, quittingHandsTheCopiedPngToTheClipboardManagerAndNothingElse)
{
    QSettings settings;
    settings.setValue(QStringLiteral("exportAutoDismissDelay"), 0.0);
    settings.setValue(QStringLiteral("exportAutoCopyToClipboard"), true);
    settings.sync();
    ClipboardManager manager;
    ASSERT_TRUE(manager.isRunning());
    program.enableDebugLines(QStringLiteral("framelark.clipboard"));
    startProgram();
    const QImage expected = grabScreen(QGuiApplication::primaryScreen()->geometry());
    const QSet<quint32> before = windowIds();

    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return program.output().contains(QStringLiteral("Copied to clipboard")); }))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();

    ASSERT_TRUE(manager.isSaveDone());
    QList<QByteArray> types;
    for (const QByteArray &type : manager.offered())
        if (type.contains('/') || type == "PIXMAP" || type == "BITMAP")
            types.append(type);
    EXPECT_EQ(types, QList<QByteArray> {"image/png"});
    const QImage kept = QImage::fromData(manager.saved().value("image/png"), "PNG");
    EXPECT_EQ(kept.convertToFormat(QImage::Format_RGB32), expected);
}

// Quitting as soon as the program can take the signal: the fonts being
// readied on a worker at the start are not touched once the application
// object is gone (Qt ended the process there, now and then, under load).
TEST_F(FramelarkProgramTest, quittingRightAfterTheStartEndsCleanly)
{
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(waitUntil([&] { return program.takesTermination() || !program.isRunning(); }, 15000));
        EXPECT_TRUE(program.terminate(15000)) << program.output().toStdString();
    }
}

// A program that died of a signal is told as such, by the signal's name: a
// quit that failed is then a crash only when it was one, not a wait run out
// or a status other than 0.
TEST_F(FramelarkProgramTest, aProgramEndedByASignalIsToldByItsName)
{
    struct Case {
        const char *name;
        std::function<void()> end;
        QString ending;
    };
    const QList<Case> cases = {
        {"SIGKILL", [&] { program.kill(); }, QStringLiteral("ended by signal 9 (SIGKILL)")},
        // One the program leaves at its default, which ends it without a core.
        {"SIGUSR1", [&] { EXPECT_TRUE(program.signal(SIGUSR1)); }, QStringLiteral("ended by signal 10 (SIGUSR1)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(waitUntil([&] { return program.takesTermination() || !program.isRunning(); }, 15000));
        c.end();
        ASSERT_TRUE(waitUntil([&] { return !program.isRunning(); }));
        EXPECT_EQ(program.ending(), c.ending);
    }
}

// A card's Save As dialog left open is a question, not a save: the end of
// the session (or a quit) closes it and the program ends at once, rather
// than waiting on it as on a file being written.
TEST_F(FramelarkProgramTest, theEndOfTheSessionClosesACardsSaveAsDialogAndEnds)
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("exportAutoDismissDelay"), 600.0);
        settings.sync();
    }
    program.enableDebugLines(QStringLiteral("framelark.app"));
    program.enableDebugLines(QStringLiteral("framelark.fileexport"));
    startProgram();
    const QSet<quint32> before = windowIds();
    pressHotKey('6');
    // The card slides in from beyond the screen's left edge: once all of it
    // is on the screen it is within its margin of where it comes to rest,
    // and its middle stays under the pointer.
    std::optional<QRect> card;
    ASSERT_TRUE(waitUntil([&] {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        for (const auto &[id, rect] : mappedWindows())
            if (!before.contains(id) && rect.width() < screen.width() / 2 && rect.height() < screen.height() / 2
                && rect.left() >= 0)
                card = rect;
        return card.has_value();
    }, cardMs)) << program.output().toStdString();
    // A click on the picture gives the card the keyboard; Shift+Ctrl+S asks
    // where to save.
    input.moveTo(card->center());
    input.sync(100);
    input.buttonDown();
    input.buttonUp();
    // The keys go where the keyboard is once the card has taken it, not
    // before: a busy program takes the click in late.
    ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("Framelark Thumbnail"); }))
        << focusedTitle().toStdString() << program.output().toStdString();
    input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, quint32('s')});
    ASSERT_TRUE(waitUntil([] { return shownTitles().contains(QStringLiteral("Save As")); }, 10000))
        << shownTitles().join(QLatin1Char(',')).toStdString() << program.output().toStdString();

    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_TRUE(program.output().contains(QStringLiteral("Closing an open save dialog")))
        << program.output().toStdString();
    EXPECT_FALSE(program.output().contains(QStringLiteral("Quitting once the running saves are written")))
        << program.output().toStdString();
    EXPECT_TRUE(savedPictures().isEmpty());
}

// Ctrl+S in the editor and the session's end while the picture is being
// rendered: the quit waits for the render and the write (the event loop that
// would have started the write is gone once the quit is under way), so the
// file is there whole and no temporary file stays behind.
TEST_F(FramelarkProgramTest, theEditorsSaveRunningWhenTheSessionEndsIsWrittenWhole)
{
    program.enableDebugLines(QStringLiteral("framelark.editorexport"));
    program.enableDebugLines(QStringLiteral("framelark.editor"));
    startProgram();
    const QSet<quint32> before = windowIds();
    FramelarkProgram history;
    ASSERT_NO_FATAL_FAILURE(captureAndOpenItFromTheHistory(history));
    ASSERT_TRUE(waitUntil([&] { return newWindowOfSize(before, {1280, 720}).has_value(); }, 10000))
        << program.output().toStdString();

    input.chord({SyntheticInput::controlL, quint32('s')});
    ASSERT_TRUE(waitUntil([&] { return program.output().contains(QStringLiteral("Export render")); }, 10000))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate(endWithSavesMs)) << program.ending().toStdString() << "\n"
                                                   << program.output().toStdString();
    EXPECT_EQ(savedPictures().size(), 2) << program.output().toStdString();
    for (const QString &name : savedPictures()) {
        QImage saved;
        EXPECT_TRUE(saved.load(saveFolder() + QLatin1Char('/') + name)) << name.toStdString();
    }
    EXPECT_EQ(QDir(saveFolder()).entryList({QStringLiteral(".framelark-*")}, QDir::Hidden | QDir::Files), QStringList());
}

namespace {

// A picture of noise: it compresses badly, so that its file is large and its
// save takes its time.
QImage noise(QSize size, quint32 seed)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (seed >> 8);
        }
    }
    return picture;
}

} // namespace

// The editor saving a large picture as the program ends in another way than
// a quit: the X server cutting it off (as when the server ends), after which
// Qt ends the process with status 1, or Ctrl+C in the terminal it was started
// from. The file is there whole either way, with no temporary file left.
TEST_F(FramelarkProgramTest, theEditorsSaveUnderWayIsWrittenWholeWhenTheDisplayGoesOrOnCtrlC)
{
    // Noise, so that it takes its time to render and encode.
    const QImage large = noise(QSize(5000, 3500), 7);
    struct Case {
        const char *name;
        std::function<void()> end;
        int status;
    };
    const QList<Case> cases = {
        {"the X server cuts it off",
            [&] {
                // The server closes the connection that made a window of the
                // program's.
                xcb_connection_t *connection = connectToDisplay();
                ASSERT_TRUE(connection);
                auto *pidAtom = xcb_intern_atom_reply(
                    connection, xcb_intern_atom(connection, 0, 11, "_NET_WM_PID"), nullptr);
                for (const auto &[id, rect] : mappedWindows()) {
                    auto *reply = xcb_get_property_reply(connection,
                        xcb_get_property(connection, 0, id, pidAtom ? pidAtom->atom : xcb_atom_t(XCB_ATOM_NONE),
                            XCB_ATOM_CARDINAL, 0, 1),
                        nullptr);
                    if (reply && xcb_get_property_value_length(reply) == 4
                        && *static_cast<const quint32 *>(xcb_get_property_value(reply)) == quint32(program.pid()))
                        xcb_kill_client(connection, id);
                    std::free(reply);
                }
                std::free(pidAtom);
                xcb_flush(connection);
                xcb_disconnect(connection);
            },
            1},
        {"Ctrl+C", [&] { EXPECT_TRUE(program.signal(SIGINT)); }, 0},
    };
    program.enableDebugLines(QStringLiteral("framelark.editorexport"));
    program.enableDebugLines(QStringLiteral("framelark.editor"));
    for (const Case &c : cases) {
        for (const QString &name : savedPictures())
            QFile::remove(saveFolder() + QLatin1Char('/') + name);
        ASSERT_NO_FATAL_FAILURE(keepOnlyInHistory(large, CaptureMode::region({0, 0, 5000, 3500}, 1)));
        startProgram();
        FramelarkProgram history;
        ASSERT_NO_FATAL_FAILURE(openTheNewestFromTheHistory(history)) << c.name;

        input.chord({SyntheticInput::controlL, quint32('s')});
        ASSERT_TRUE(waitUntil([&] { return program.output().contains(QStringLiteral("Export render")); }, 10000))
            << c.name << ": " << program.output().toStdString();
        c.end();
        ASSERT_TRUE(waitUntil([&] { return !program.isRunning(); }, endWithSavesMs))
            << c.name << ": " << program.output().toStdString();
        EXPECT_TRUE(program.endedNormallyWith(c.status)) << c.name << ": " << program.ending().toStdString() << "\n"
                                                         << program.output().toStdString();
        ASSERT_EQ(savedPictures().size(), 1) << c.name << ": " << program.output().toStdString();
        QImageReader reader(saveFolder() + QLatin1Char('/') + savedPictures().first());
        reader.setAllocationLimit(1024);
        const QImage saved = reader.read();
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), large) << c.name;
        EXPECT_EQ(QDir(saveFolder()).entryList({QStringLiteral(".framelark-*")}, QDir::Hidden | QDir::Files),
            QStringList())
            << c.name;
    }
}

// The editor's save cut off by the quit: its bound on the running saves
// (set to nothing here) passes while the file is being written. The half-
// written file goes with the program, and no hidden temporary file stays in
// the save folder; the capture is still in the history, as it was.
TEST_F(FramelarkProgramTest, aSaveCutOffByTheQuitLeavesNoTemporaryFileAndTheCaptureStaysInTheHistory)
{
    // Noise, so that its file is large and takes its time to reach the disk.
    const QImage large = noise(QSize(5000, 3500), 11);
    const auto temporaries = [] {
        return QDir(saveFolder()).entryList({QStringLiteral(".framelark-*")}, QDir::Hidden | QDir::Files);
    };
    program.setEnvironmentValue(QStringLiteral("FRAMELARK_QUIT_SAVES_LIMIT_MS"), QStringLiteral("0"));
    program.enableDebugLines(QStringLiteral("framelark.editorexport"));
    program.enableDebugLines(QStringLiteral("framelark.editor"));
    // The quit while the picture is rendered, and while its file is written
    // (once the file is seen in the folder). A machine quick enough to
    // finish the save before the quit takes its hold gives the test another
    // round.
    struct Moment {
        const char *name;
        std::function<bool()> reached;
    };
    const QList<Moment> moments = {
        {"while it is rendered", [&] { return program.output().contains(QStringLiteral("Export render")); }},
        {"while its file is written", [&] { return !temporaries().isEmpty() || !savedPictures().isEmpty(); }},
    };
    for (const Moment &moment : moments) {
        bool cutOff = false;
        for (int round = 0; round < 3 && !cutOff; ++round) {
            SCOPED_TRACE(std::string(moment.name) + ", round " + std::to_string(round));
            for (const QString &name : savedPictures())
                QFile::remove(saveFolder() + QLatin1Char('/') + name);
            ASSERT_NO_FATAL_FAILURE(keepOnlyInHistory(large, CaptureMode::region({0, 0, 5000, 3500}, 1)));
            startProgram();
            FramelarkProgram history;
            ASSERT_NO_FATAL_FAILURE(openTheNewestFromTheHistory(history));

            input.chord({SyntheticInput::controlL, quint32('s')});
            ASSERT_TRUE(waitUntil(moment.reached, 60000)) << program.output().toStdString();
            EXPECT_TRUE(program.terminate(endWithSavesMs)) << program.ending().toStdString() << "\n"
                                                           << program.output().toStdString();
            cutOff = program.output().contains(QStringLiteral("ending without it"));

            EXPECT_EQ(temporaries(), QStringList()) << program.output().toStdString();
            // Written whole, or not at all.
            for (const QString &name : savedPictures()) {
                QImageReader reader(saveFolder() + QLatin1Char('/') + name);
                reader.setAllocationLimit(1024);
                EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32), large) << name.toStdString();
            }
            // The capture as it was taken, still in the history.
            QFile index(historyRoot() + QStringLiteral("/index.json"));
            ASSERT_TRUE(index.open(QIODevice::ReadOnly));
            const QJsonArray items = QJsonDocument::fromJson(index.readAll()).array();
            ASSERT_EQ(items.size(), 1);
            QImageReader recorded(historyRoot() + QStringLiteral("/images/")
                + items.first().toObject().value(QStringLiteral("filename")).toString());
            recorded.setAllocationLimit(1024);
            EXPECT_EQ(recorded.read().convertToFormat(QImage::Format_RGB32), large);
        }
        EXPECT_TRUE(cutOff) << moment.name << ": each save was done before the quit; none was cut off";
    }
}

// Save As from the history panel, and the session's end right after the
// dialog closed: the quit waits for the file (a tall capture, a while to
// write), which is there whole, with no temporary file left behind.
TEST_F(FramelarkProgramTest, aHistorySaveAsRightBeforeTheSessionEndsIsWrittenWhole)
{
    // Magenta, so that its thumbnail is found in the panel; dots, so that
    // its file takes its time.
    const QRgb magenta = qRgb(255, 0, 255);
    QImage tall(1838, 30000, QImage::Format_RGB32);
    tall.fill(magenta);
    for (int y = 0; y < tall.height(); y += 7) {
        auto *row = reinterpret_cast<QRgb *>(tall.scanLine(y));
        for (int x = (y * 13) % 97; x < tall.width(); x += 3 + (x * y) % 11)
            row[x] = qRgb(x % 256, y % 256, 40);
    }
    ASSERT_NO_FATAL_FAILURE(keepOnlyInHistory(tall, CaptureMode::scroll({0, 0, 1838, 30000}, 1)));
    program.enableDebugLines(QStringLiteral("framelark.fileexport"));
    startProgram();
    const QSet<quint32> before = windowIds();
    FramelarkProgram history;
    history.setArguments({QStringLiteral("--history")});
    ASSERT_TRUE(history.start());
    ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("Screenshot History"); }, secondStartMs))
        << focusedTitle().toStdString();
    std::optional<QRect> panel;
    ASSERT_TRUE(waitUntil([&] { return (panel = newWindowOfSize(before, {520, 600})).has_value(); }));

    // A right click on the capture's thumbnail, then "Save As..." in its
    // menu, and Return in the dialog: the name it proposes, in the save
    // folder. The thumbnail shows once the panel has read the whole tall
    // picture and made it, which a busy machine takes seconds to do.
    std::optional<QPoint> thumbnail;
    ASSERT_TRUE(waitUntil([&] {
        const QImage shown = grabScreen(*panel);
        for (int y = 0; y < shown.height() && !thumbnail; y += 2)
            for (int x = 0; x < shown.width() && !thumbnail; ++x)
                if (const QRgb p = shown.pixel(x, y); qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) > 180)
                    thumbnail = panel->topLeft() + QPoint(x, y);
        return thumbnail.has_value();
    }, 30000)) << program.output().toStdString();
    input.moveTo(*thumbnail);
    const QSet<quint32> withoutMenu = windowIds();
    input.buttonDown(3);
    input.buttonUp(3);
    // The keys go to the thumbnail's menu once it is on the screen.
    ASSERT_TRUE(waitUntil([&] { return !(windowIds() - withoutMenu).isEmpty(); }, 10000))
        << program.output().toStdString();
    input.tap(SyntheticInput::down);
    input.tap(SyntheticInput::down);
    input.tap(SyntheticInput::returnKey);
    // The dialog asks once the whole picture has been read again, as long a
    // read as the thumbnail's.
    ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("Save As"); }, 30000))
        << focusedTitle().toStdString() << shownTitles().join(u'|').toStdString() << program.output().toStdString()
        << history.output().toStdString();
    input.tap(SyntheticInput::returnKey);
    ASSERT_TRUE(waitUntil([] { return focusedTitle() != QStringLiteral("Save As"); }, 10000));

    EXPECT_TRUE(program.terminate(endWithSavesMs)) << program.output().toStdString();
    ASSERT_EQ(savedPictures().size(), 1) << program.output().toStdString();
    QImageReader reader(saveFolder() + QLatin1Char('/') + savedPictures().first());
    reader.setAllocationLimit(1024);
    const QImage saved = reader.read();
    ASSERT_FALSE(saved.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), tall);
    EXPECT_EQ(QDir(saveFolder()).entryList({QStringLiteral(".framelark-*")}, QDir::Hidden | QDir::Files), QStringList());
}
