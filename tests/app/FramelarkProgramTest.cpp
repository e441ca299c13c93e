// The program itself, started from the build, driven through the X server
// like a person would: hot keys, drags and clicks.

#include "app/FramelarkProgram.h"
#include "app/StatusNotifierHost.h"
#include "app/TrayHost.h"
#include "history/HistoryStorageService.h"
#include "platform/InstanceChannel.h"

#include "support/ClipboardManager.h"
#include "support/NotificationServer.h"
#include "support/PatternWindow.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace framelark;
using namespace framelark::test;

namespace {

const QRect windowGeometry(100, 100, 600, 400);

QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The root's children that are on screen now.
QList<QPair<quint32, QRect>> mappedWindows()
{
    QList<QPair<quint32, QRect>> result;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    auto *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            auto *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                result.append({children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)});
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return result;
}

// A window of the program smaller than the screen that was not there before:
// a thumbnail (the selection overlays cover whole screens).
bool thumbnailAppeared(const QSet<quint32> &before)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect.width() < screen.width() / 2 && rect.height() < screen.height() / 2)
            return true;
    return false;
}

// A window covering the whole screen that was not there before: a
// selection overlay.
bool overlayAppeared(const QSet<quint32> &before)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect == screen)
            return true;
    return false;
}

// The titles of the root's children on screen now.
QStringList shownTitles()
{
    QStringList titles;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    for (const auto &[id, rect] : mappedWindows()) {
        auto *reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, id, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
        if (reply && xcb_get_property_value_length(reply) > 0)
            titles << QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                xcb_get_property_value_length(reply));
        std::free(reply);
    }
    xcb_disconnect(connection);
    return titles;
}

// The title of the top-level window that has the keyboard.
QString focusedTitle()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    auto *focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    xcb_window_t window = focus ? focus->focus : XCB_NONE;
    std::free(focus);
    // Up to the root's child, which carries the title.
    while (window != XCB_NONE && window != screen->root) {
        auto *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
        std::free(tree);
        if (parent == screen->root || parent == XCB_NONE)
            break;
        window = parent;
    }
    QString title;
    if (window != XCB_NONE && window != screen->root) {
        auto *reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
        if (reply)
            title = QString::fromUtf8(
                static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
    }
    xcb_disconnect(connection);
    return title;
}

QSet<quint32> windowIds()
{
    QSet<quint32> ids;
    for (const auto &[id, rect] : mappedWindows())
        ids.insert(id);
    return ids;
}

QString saveFolder()
{
    return QDir::homePath() + QStringLiteral("/Desktop");
}

QStringList savedPictures()
{
    return QDir(saveFolder()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

QString historyRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Framelark/History");
}

// The history item whose saved file is `path`, if the index has one.
std::optional<QJsonObject> historyItemSavedTo(const QString &path)
{
    QFile index(historyRoot() + QStringLiteral("/index.json"));
    if (!index.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonArray items = QJsonDocument::fromJson(index.readAll()).array();
    for (const auto &value : items) {
        const QJsonObject item = value.toObject();
        const QString savedTo = item.value(QStringLiteral("savedTo")).toString();
        if (savedTo == path || QUrl(savedTo).toLocalFile() == path)
            return item;
    }
    return std::nullopt;
}

// Makes `picture` the only capture in the history, as taken by `mode`.
void keepOnlyInHistory(const QImage &picture, const CaptureMode &mode)
{
    HistoryStorageService::Options options;
    options.rootPath = HistoryStorageService::defaultRootPath();
    HistoryStorageService store(options);
    ASSERT_TRUE(store.clearAll().result());
    const Rect rect {0, 0, double(picture.width()), double(picture.height())};
    ASSERT_TRUE(runTask(store.addItem(picture, QDateTime::currentDateTime(), mode, rect)));
    ASSERT_TRUE(store.flush());
}

// A window that scrolls a page of text under a fixed status bar, by 48
// pixels a wheel notch, as a text view does.
class ScrollingTextWindow : public QRasterWindow
{
public:
    static constexpr int footerHeight = 30;
    static constexpr int step = 48;

    explicit ScrollingTextWindow(const QRect &geometry)
        : m_page(textPage(geometry.width()))
        , m_footer(statusBar(geometry.width()))
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(geometry);
    }

    const QImage &page() const { return m_page; }
    const QImage &footer() const { return m_footer; }
    int scroll() const { return m_scroll; }
    // What the window shows with the page scrolled to `scroll`.
    QImage picture(int scroll) const
    {
        QImage shown(size(), QImage::Format_RGB32);
        QPainter painter(&shown);
        painter.drawImage(QPoint(0, 0), m_page, QRect(0, scroll, width(), height() - footerHeight));
        painter.drawImage(QPoint(0, height() - footerHeight), m_footer);
        return shown;
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, picture(m_scroll)); }
    void wheelEvent(QWheelEvent *event) override
    {
        const int notches = -event->angleDelta().y() / 120;
        m_scroll = std::clamp(m_scroll + notches * step, 0, m_page.height() - (height() - footerHeight));
        update();
    }

private:
    static QImage textPage(int width)
    {
        QImage page(width, 1600, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        QFont font = QGuiApplication::font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Every line says something else, as text does.
        const QStringList words = QStringLiteral("frames stitch into one tall picture while the page scrolls "
                                                 "under a region that stays where the user put it and the status "
                                                 "bar stays fixed below every line of this text")
                                      .split(QLatin1Char(' '));
        for (int line = 0; line * 20 < page.height(); ++line) {
            QString text = QStringLiteral("%1 ").arg(line + 1, 3, 10, QLatin1Char('0'));
            for (int k = 0; k < 9; ++k)
                text += words[(line * 7 + k * k * 5 + k) % words.size()] + QLatin1Char(' ');
            painter.drawText(QPoint(12, 16 + line * 20), text);
        }
        return page;
    }
    static QImage statusBar(int width)
    {
        QImage bar(width, footerHeight, QImage::Format_RGB32);
        bar.fill(QColor(40, 70, 110));
        QPainter painter(&bar);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, width, footerHeight), Qt::AlignCenter, QStringLiteral("Status: 1600 lines"));
        return bar;
    }

    QImage m_page;
    QImage m_footer;
    int m_scroll = 0;
};

// The program's new window of `size`, if one appeared.
std::optional<QRect> newWindowOfSize(const QSet<quint32> &before, QSize size)
{
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect.size() == size)
            return rect;
    return std::nullopt;
}

// How long a capture may take from the key or the request to its card: a
// second start, the capture and the card's first paint, on a machine busy
// with other work.
constexpr int cardMs = 20000;

// The Home key's keysym (XK_Home), for the history grid.
constexpr quint32 homeKey = 0xff50;

// How long a second start takes to hand its request over and end, and the
// running program to show what it asked for: a whole process start on a
// machine busy with other work, as for a card.
constexpr int secondStartMs = 20000;

// How long a start without a tray takes to say so: it gives a tray a few
// seconds to come up first, as a panel starting with the session does.
constexpr int withoutTrayMs = 20000;

// How long the program may take to end while a file is being written: it
// finishes the file for up to 20 s, then ends the rest of its work. A test
// that gave it less would report its own wait running out, on a busy
// machine, instead of whether the file was written.
constexpr int endWithSavesMs = 40000;

class FramelarkProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("exportAutoDismissDelay"), 1.0);
        // Past the first run: its window would stand among the windows these
        // tests watch for.
        settings.setValue(QStringLiteral("onboarding.shown"), true);
        // Past the word on how to reach the program without a tray: the
        // notifications these tests watch are the captures'.
        settings.setValue(QStringLiteral("shell.toldWithoutTray"), true);
        settings.sync();
        ASSERT_TRUE(notifications.start());
        window.show();
        ASSERT_TRUE(waitUntil([&] { return grabScreen(windowGeometry) == window.picture(); }));
        for (const QString &name : savedPictures())
            QFile::remove(saveFolder() + QLatin1Char('/') + name);
    }

    void startProgram()
    {
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitUntilHotKeysHeld()) << program.output().toStdString();
    }

    void pressHotKey(char digit) { input.chord({SyntheticInput::controlL, SyntheticInput::superL, quint32(digit)}); }

    // A whole-screen capture, saved, then opened from the history panel (a
    // second start, `history`) with Home and Return: the editor has the
    // keyboard when this returns.
    void captureAndOpenItFromTheHistory(FramelarkProgram &history)
    {
        pressHotKey('6');
        ASSERT_TRUE(waitUntil([] { return savedPictures().size() == 1; }, cardMs)) << program.output().toStdString();
        ASSERT_NO_FATAL_FAILURE(openTheNewestFromTheHistory(history));
    }
    // The history panel opened by a second start, `history`, and its newest
    // capture opened in the editor with Home and Return.
    void openTheNewestFromTheHistory(FramelarkProgram &history)
    {
        history.setArguments({QStringLiteral("--history")});
        ASSERT_TRUE(history.start());
        ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("Screenshot History"); }, secondStartMs))
            << focusedTitle().toStdString();
        // The grid puts the keys on a capture of its own choosing as it takes
        // the keyboard; Home moves them to the newest, wherever they are.
        input.tap(homeKey);
        input.tap(SyntheticInput::returnKey);
        // A large picture takes its time on a busy machine.
        ASSERT_TRUE(waitUntil([] { return focusedTitle().endsWith(QStringLiteral(".png")); }, 20000))
            << focusedTitle().toStdString();
    }

    // Waits for the countdown's save and checks the file, its name and its
    // history entry against the expected picture.
    void expectSavedAndRecorded(const QImage &expected)
    {
        ASSERT_TRUE(waitUntil([] { return savedPictures().size() == 1; }, 10000)) << program.output().toStdString();
        const QString name = savedPictures().first();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^.+_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.png$"))
                        .match(name)
                        .hasMatch())
            << name.toStdString();
        const QString path = saveFolder() + QLatin1Char('/') + name;
        QImage saved;
        ASSERT_TRUE(waitUntil([&] { return saved.load(path); }));
        saved = saved.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(saved.size(), expected.size());
        if (saved != expected) {
            saved.save(testTempDir() + QStringLiteral("/got.png"));
            expected.save(testTempDir() + QStringLiteral("/expected.png"));
            ADD_FAILURE() << "the saved picture differs (got.png, expected.png in " << testTempDir().toStdString()
                          << ")";
        }

        std::optional<QJsonObject> item;
        ASSERT_TRUE(waitUntil([&] { return (item = historyItemSavedTo(path)).has_value(); }, 5000));
        QImage recorded(
            historyRoot() + QStringLiteral("/images/") + item->value(QStringLiteral("filename")).toString());
        EXPECT_EQ(recorded.convertToFormat(QImage::Format_RGB32), expected);
    }

    NotificationServer notifications;
    PatternWindow window {windowGeometry, patternImage(windowGeometry.size(), 3)};
    SyntheticInput input;
    FramelarkProgram program;
};

} // namespace

TEST_F(FramelarkProgramTest, regionHotKeyAndADragGiveExactlyThePixelsOfTheRegion)
{
    TrayHost tray;
    ASSERT_TRUE(tray.isRunning());
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }));

    const QRect selection(200, 180, 220, 150);
    const QImage expected = grabScreen(selection);
    ASSERT_EQ(expected, window.picture().copy(selection.translated(-windowGeometry.topLeft())));
    const QSet<quint32> before = windowIds();

    pressHotKey('4');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    input.drag(selection.topLeft(), selection.topLeft() + QPoint(selection.width(), selection.height()));
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();

    expectSavedAndRecorded(expected);
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

TEST_F(FramelarkProgramTest, fullscreenHotKeyWorksWithoutATrayAndSaysSoOnce)
{
    startProgram();
    const QImage expected = grabScreen(QGuiApplication::primaryScreen()->geometry());
    const QSet<quint32> before = windowIds();

    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();

    expectSavedAndRecorded(expected);
    EXPECT_EQ(program.output().count(QStringLiteral("No system tray is available")), 1)
        << program.output().toStdString();
    // A capture that goes well says nothing: routine lines are debug lines,
    // which stay off unless asked for (as this test does for the shell's).
    QStringList said;
    for (const QString &line : program.output().split(u'\n'))
        if (line.startsWith(QLatin1String("framelark.")) && !line.startsWith(QLatin1String("framelark.app:")))
            said << line;
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// A card still on the screen at the next hot key is not in that picture,
// even where the window beneath it (another program's, drawn only when the
// server asks) needs a moment to draw itself again.
TEST_F(FramelarkProgramTest, aCardOnTheScreenAtTheHotKeyIsNotInTheNextPicture)
{
    const QRect corner(0, 560, 800, 520);
    PatternWindow beneath(corner, patternImage(corner.size(), 5));
    beneath.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(corner) == beneath.picture(); }));
    startProgram();
    const QImage expected = grabScreen(QGuiApplication::primaryScreen()->geometry());
    const QSet<quint32> before = windowIds();

    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    const QSet<quint32> withOneCard = windowIds();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(withOneCard); }, cardMs)) << program.output().toStdString();

    ASSERT_TRUE(waitUntil([] { return savedPictures().size() == 2; }, 10000)) << program.output().toStdString();
    for (const QString &name : savedPictures()) {
        QImage saved;
        ASSERT_TRUE(waitUntil([&] { return saved.load(saveFolder() + QLatin1Char('/') + name); }));
        saved = saved.convertToFormat(QImage::Format_RGB32);
        if (saved != expected) {
            saved.save(testTempDir() + QStringLiteral("/got-") + name);
            ADD_FAILURE() << name.toStdString() << " shows more than the screen (see " << testTempDir().toStdString()
                          << ")";
        }
    }
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

TEST_F(FramelarkProgramTest, windowHotKeyAndAClickGiveThatWindowAlone)
{
    TrayHost tray;
    startProgram();
    const QSet<quint32> before = windowIds();
    input.moveTo(windowGeometry.center());

    pressHotKey('5');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no window picker";
    input.moveTo(windowGeometry.center() + QPoint(5, 5));
    input.sync(100);
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();

    expectSavedAndRecorded(window.picture());
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// Ctrl+Super+7, a region dragged over a text view, the view scrolled with the
// wheel while the capture runs, and Done: the saved picture is the page from
// the region's top to where the scrolling ended, with the fixed status bar
// once at its bottom.
TEST_F(FramelarkProgramTest, scrollingHotKeyStitchesTheScrolledTextIntoOnePicture)
{
    window.hide();
    const QRect textGeometry(100, 100, 600, 400);
    ScrollingTextWindow text(textGeometry);
    text.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == text.picture(0); }));
    program.enableDebugLines(QStringLiteral("framelark.stitching"));
    program.enableDebugLines(QStringLiteral("framelark.scrollcapture"));
    startProgram();
    const QSet<quint32> beforeCapture = windowIds();

    // The region leaves the status bar's lowest 10 rows out.
    const QRect selection(150, 150, 400, 340);
    pressHotKey('7');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(beforeCapture); })) << "no selection overlay";
    input.drag(selection.topLeft(), selection.topLeft() + QPoint(selection.width(), selection.height()));
    ASSERT_TRUE(waitUntil(
        [&] { return program.output().contains(QStringLiteral("Stitching started with initial frame")); }, 10000))
        << program.output().toStdString();
    std::optional<QRect> bar;
    ASSERT_TRUE(waitUntil([&] {
        return (bar = newWindowOfSize(beforeCapture, {200, 56})).has_value();
    })) << program.output().toStdString();

    const int steps = 6;
    input.moveTo(selection.center());
    for (int i = 1; i <= steps; ++i) {
        input.buttonDown(5);
        input.buttonUp(5);
        ASSERT_TRUE(waitUntil([&] { return program.output().count(QStringLiteral("Frame added (down)")) >= i; }, 10000))
            << "step " << i << "\n"
            << program.output().toStdString();
    }
    ASSERT_EQ(text.scroll(), steps * ScrollingTextWindow::step);

    const QSet<quint32> beforeDone = windowIds();
    input.moveTo(bar->topLeft() + QPoint(55, bar->height() / 2));
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(beforeDone); }, 10000)) << program.output().toStdString();

    const QRect inWindow = selection.translated(-textGeometry.topLeft());
    const int contentRows = textGeometry.height() - ScrollingTextWindow::footerHeight - inWindow.top();
    const int footerRows = inWindow.bottom() + 1 - (textGeometry.height() - ScrollingTextWindow::footerHeight);
    QImage expected(selection.width(), contentRows + text.scroll() + footerRows, QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 0), text.page(),
            QRect(inWindow.left(), inWindow.top(), selection.width(), contentRows + text.scroll()));
        painter.drawImage(QPoint(0, contentRows + text.scroll()), text.footer(),
            QRect(inWindow.left(), 0, selection.width(), footerRows));
    }
    expectSavedAndRecorded(expected);
    EXPECT_TRUE(program.output().contains(QStringLiteral("Scroll capture complete: 7 frames, ready for save")))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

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

// A window of the program the size of the first-run window that was not
// there before.
bool firstRunWindowAppeared(const QSet<quint32> &before)
{
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect.size() == QSize(500, 450))
            return true;
    return false;
}

// What the settings file on disk holds for `key`. QSettings keeps what it
// read of a file until the file's size or time changes, and a read that
// meets the program's replacing of the file can keep the old text under the
// new file's size and time for good: each look reads a copy of its own.
bool storedFlag(const char *key)
{
    const QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("Framelark.conf"));
    if (!QFile::copy(QSettings().fileName(), copy))
        return false;
    return QSettings(copy, QSettings::IniFormat).value(QLatin1String(key), false).toBool();
}

// How long a flag the program stores (written off its main thread, then
// flushed) may take to reach the disk.
constexpr int settingsWriteMs = 15000;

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

TEST_F(FramelarkProgramTest, aClickAndReturnFailsWithTheCropErrorAndEscapeEndsQuietly)
{
    startProgram();
    const QSet<quint32> before = windowIds();
    const qsizetype quietUpTo = program.output().size();

    pressHotKey('4');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !overlayAppeared(before); }));
    input.sync(700);
    EXPECT_FALSE(program.output().mid(quietUpTo).contains(QStringLiteral("framelark.capture")))
        << program.output().toStdString();

    pressHotKey('4');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    input.moveTo({300, 300});
    input.buttonDown();
    input.buttonUp();
    input.tap(SyntheticInput::returnKey);
    EXPECT_TRUE(waitUntil([&] {
        return program.output().contains(QStringLiteral("Region capture failed: Capture failed: Failed to crop image"));
    })) << program.output().toStdString();
    input.sync(300);
    EXPECT_FALSE(thumbnailAppeared(before));
    EXPECT_TRUE(savedPictures().isEmpty());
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

    ::kill(pid_t(program.pid()), SIGTERM);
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

// Without a tray, the first start says once how to reach the program, and
// starting it again opens a window with the menu's entries; an option opens
// what it names.
TEST_F(FramelarkProgramTest, withoutATrayASecondStartOpensTheMenuWindow)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1, withoutTrayMs)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Framelark is running"));
    EXPECT_TRUE(notifications.received().first().body.contains(QStringLiteral("Start Framelark again")));
    EXPECT_FALSE(shownTitles().contains(QStringLiteral("Framelark")));

    FramelarkProgram second;
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(waitUntil([&] { return !second.isRunning(); }, secondStartMs));
    EXPECT_TRUE(second.endedNormallyWith(0)) << second.output().toStdString();
    EXPECT_TRUE(waitUntil([] { return shownTitles().contains(QStringLiteral("Framelark")); }))
        << shownTitles().join(u',').toStdString();
    // Escape closes it, as it closes a menu.
    ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("Framelark"); })) << focusedTitle().toStdString();
    input.tap(SyntheticInput::escape);
    EXPECT_TRUE(waitUntil([] { return !shownTitles().contains(QStringLiteral("Framelark")); }))
        << shownTitles().join(u',').toStdString();

    FramelarkProgram preferences;
    preferences.setArguments({QStringLiteral("--preferences")});
    ASSERT_TRUE(preferences.start());
    EXPECT_TRUE(
        waitUntil([] { return shownTitles().contains(QStringLiteral("Framelark Preferences")); }, secondStartMs))
        << shownTitles().join(u',').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();

    // Told once, not at every start.
    startProgram();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
}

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

// Another program sending megabytes at this one (at each of its bus names,
// at the object it once took later starts' requests on, at its channel for
// later starts) holds nothing up: a notification after it is shown, a later
// start is answered, and the quit is prompt.
TEST_F(FramelarkProgramTest, megabytesFromAnotherProgramHoldNothingUp)
{
    window.hide();
    ASSERT_TRUE(waitUntil([] { return mappedWindows().isEmpty(); }));
    startProgram();
    // A first notification, which connects the program to the bus.
    pressHotKey('5');
    ASSERT_TRUE(notifications.waitForCount(1)) << program.output().toStdString();
    // Every name the program owns, the one later starts once asked at
    // included were it still taken; a name nobody owns is answered by the bus
    // alone and tells nothing of the program.
    const QStringList names = busNamesOf(program.pid());
    ASSERT_FALSE(names.isEmpty());
    const QString huge(64 << 20, u'x');
    for (const QString &name : names) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/org/framelark/Framelark"),
            QStringLiteral("org.framelark.Framelark"), QStringLiteral("Open"));
        call << huge;
        const QDBusPendingCall answer = QDBusConnection::sessionBus().asyncCall(call, busFloodMs);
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

    pressHotKey('5');
    EXPECT_TRUE(notifications.waitForCount(2)) << program.output().toStdString();
    FramelarkProgram second;
    second.setArguments({QStringLiteral("--preferences")});
    ASSERT_TRUE(second.start());
    EXPECT_TRUE(waitUntil([&] { return !second.isRunning(); }, secondStartMs));
    EXPECT_TRUE(second.endedNormallyWith(0)) << second.output().toStdString();
    EXPECT_TRUE(waitUntil([] { return shownTitles().contains(QStringLiteral("Framelark Preferences")); }))
        << shownTitles().join(u',').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// Without a tray, one notice says how to reach the program and which capture
// keys work. It counts as told only once a notification service took it:
// on a desktop without one, nobody saw it, and the next start says it.
TEST_F(FramelarkProgramTest, withoutATrayOneNoticeSaysWhatWorksOnceAServiceShowsIt)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    notifications.stop();
    startProgram();
    ASSERT_TRUE(waitUntil(
        [&] { return program.output().contains(QStringLiteral("Could not post a notification")); }, withoutTrayMs))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_FALSE(storedFlag("shell.toldWithoutTray"));

    ASSERT_TRUE(notifications.start());
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1, withoutTrayMs)) << program.output().toStdString();
    const NotificationServer::Notification notice = notifications.received().first();
    EXPECT_EQ(notice.summary, QStringLiteral("Framelark is running"));
    EXPECT_TRUE(notice.body.contains(QStringLiteral("Start Framelark again"))) << notice.body.toStdString();
    EXPECT_TRUE(notice.body.endsWith(QStringLiteral(
        "Ctrl+Super+7 is in use by another program (Capture Scroll: only from the menu); the other capture keys work.")))
        << notice.body.toStdString();
    // Told once the service's answer is back (the notice on the screen is
    // not enough: a quit before the answer says it again next time).
    EXPECT_TRUE(waitUntil([] { return storedFlag("shell.toldWithoutTray"); }, settingsWriteMs))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
    EXPECT_TRUE(storedFlag("shell.toldWithoutTray"));
}

// Started with the session, the program may come up before the panel that
// holds the tray: its icon docks there a moment later, and nothing says the
// desktop has no tray, nor is that kept as said. A key another program holds,
// which that word would have named, is told on its own.
TEST_F(FramelarkProgramTest, aTrayThatComesUpAfterTheStartTakesTheIconAndNothingSaysThereIsNone)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    program.enableDebugLines(QStringLiteral("framelark.app"));
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return program.output().contains(QStringLiteral("No system tray is available")); }))
        << program.output().toStdString();
    TrayHost tray;
    ASSERT_TRUE(tray.isRunning());
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }, 10000)) << program.output().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return program.output().contains(QStringLiteral("A tray came up after the start; the icon docks there")); }, withoutTrayMs))
        << program.output().toStdString();
    ASSERT_TRUE(notifications.waitForCount(1)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Ctrl+Super+7 is in use by another program"));
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
    EXPECT_FALSE(storedFlag("shell.toldWithoutTray"));
}

// A panel later still than the program waits for (a busy machine starting
// the session): the notice that the desktop has no tray leaves the screen as
// the icon docks, and counts as never given, so that a start on a desktop
// really without one says it.
TEST_F(FramelarkProgramTest, aTrayComingUpAfterTheNoticeThatThereIsNoneTakesTheNoticeBack)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    program.enableDebugLines(QStringLiteral("framelark.app"));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1, withoutTrayMs)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Framelark is running"));
    ASSERT_TRUE(waitUntil([] { return storedFlag("shell.toldWithoutTray"); }, settingsWriteMs))
        << program.output().toStdString();
    EXPECT_TRUE(notifications.closed().isEmpty());

    TrayHost tray;
    ASSERT_TRUE(tray.isRunning());
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }, 10000)) << program.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return notifications.closed() == notifications.ids(); }, withoutTrayMs))
        << program.output().toStdString();
    EXPECT_TRUE(waitUntil([] { return !storedFlag("shell.toldWithoutTray"); }, settingsWriteMs))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
    EXPECT_FALSE(storedFlag("shell.toldWithoutTray"));
}

// On a panel that draws the menu itself (a StatusNotifier host), each
// capture's key stands in the panel's own column of keys, not written into
// its label; a key another program holds is said in the label instead.
// Every entry has an icon.
TEST_F(FramelarkProgramTest, aPanelDrawingTheMenuGetsTheKeysAsShortcutsApartFromTheLabelsAndAnIconForEach)
{
    StatusNotifierHost panel;
    ASSERT_TRUE(panel.start());
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return panel.registeredItems().size() == 1; })) << program.output().toStdString();
    QList<StatusNotifierHost::Entry> menu;
    ASSERT_TRUE(waitUntil([&] {
        menu = panel.menuOf(panel.registeredItems().first());
        return menu.size() == 13;
    })) << menu.size();
    const QList<QStringList> noKeys;
    const auto keys = [](const char *digit) {
        return QList<QStringList> {{QStringLiteral("Super"), QStringLiteral("Control"), QString::fromLatin1(digit)}};
    };
    const struct {
        int index;
        const char *label;
        QList<QStringList> shortcut;
    } entries[] = {
        {0, "Capture Region", keys("4")},
        {1, "Capture Window", keys("5")},
        {2, "Capture Fullscreen", keys("6")},
        {3, "Capture Scroll (Ctrl+Super+7 in use by another program)", noKeys},
        {4, "Capture Text (OCR)", keys("8")},
        {6, "Screenshot History", noKeys},
        {8, "Preferences...", noKeys},
        {12, "Quit Framelark", noKeys},
    };
    const auto keysText = [](const QList<QStringList> &keys) {
        QStringList sequence;
        for (const QStringList &key : keys)
            sequence << key.join(QLatin1Char('+'));
        return sequence.join(QStringLiteral(", ")).toStdString();
    };
    for (const auto &entry : entries) {
        EXPECT_EQ(menu[entry.index].label.toStdString(), entry.label) << entry.index;
        EXPECT_EQ(keysText(menu[entry.index].shortcut), keysText(entry.shortcut)) << entry.label;
    }
    EXPECT_TRUE(menu[5].separator);
    // An entry without an icon starts further left in the panel's menu than
    // one with: every entry gets one, whatever the icon theme has.
    for (const StatusNotifierHost::Entry &entry : menu)
        EXPECT_TRUE(entry.separator || entry.hasIcon) << entry.label.toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// A capture key another program holds is told in a notification naming it;
// the other keys work.
TEST_F(FramelarkProgramTest, aKeyHeldByAnotherProgramIsTold)
{
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Ctrl+Super+7 is in use by another program"));
    EXPECT_EQ(notifications.received().first().body,
        QStringLiteral("Capture Scroll: only from Framelark's menu. The other capture keys work."));

    const QSet<quint32> before = windowIds();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// Ctrl+Super+5 with no window to pick says so, and the program goes on.
TEST_F(FramelarkProgramTest, windowHotKeyWithNoWindowSaysSo)
{
    window.hide();
    ASSERT_TRUE(waitUntil([] { return mappedWindows().isEmpty(); }));
    startProgram();
    pressHotKey('5');
    ASSERT_TRUE(notifications.waitForCount(1)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("No Window to Capture"));
    EXPECT_TRUE(savedPictures().isEmpty());

    const QSet<quint32> before = windowIds();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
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

namespace {

const QStringList invoiceLines = {
    QStringLiteral("Invoice 2024-117 is due on Friday"), QStringLiteral("Total: $1,249.00 (3 items)")};
const QString invoiceText = invoiceLines.join(QLatin1Char('\n'));

// A window with two lines of text, and the text hot key with a drag over it.
class TextCaptureTest : public FramelarkProgramTest
{
protected:
    // Starts the program and captures the window's text; the ids of the
    // windows on screen before.
    void captureText(QSet<quint32> &before)
    {
        textWindow.show();
        ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == textWindow.picture(); }));
        startProgram();
        // The recognition engine and its libraries (about 10 MB) stay out of
        // the program until it first reads text.
        EXPECT_FALSE(program.mapsFile(QStringLiteral("libtesseract")));
        before = windowIds();
        pressHotKey('8');
        ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
        input.drag(textGeometry.topLeft() + QPoint(5, 5), textGeometry.bottomRight() - QPoint(5, 5));
    }

    const QRect textGeometry {150, 160, 520, 110};
    PatternWindow textWindow {textGeometry, textPicture(invoiceLines, textGeometry.size())};
};

} // namespace

// Text recognition end to end: the text hot key, a drag over a window with
// text, and the text on the clipboard, announced, with the result panel off.
TEST_F(TextCaptureTest, textHotKeyAndADragPutTheTextOnTheClipboard)
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("ocrShowResultAlert"), false);
        settings.sync();
    }
    program.enableDebugLines(QStringLiteral("framelark.capture"));
    QSet<quint32> before;
    ASSERT_NO_FATAL_FAILURE(captureText(before));
    ASSERT_TRUE(waitUntil([&] { return !notifications.received().isEmpty(); }, 15000))
        << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Text Copied"));
    EXPECT_EQ(notifications.received().first().body, QStringLiteral("60 characters: ") + invoiceText);

    EXPECT_EQ(clipboardText(), invoiceText);
    // A text capture never becomes a thumbnail, and its text stays out of the log.
    EXPECT_FALSE(thumbnailAppeared(before));
    EXPECT_TRUE(program.output().contains(QStringLiteral("OCR text copied to clipboard (60 chars)")))
        << program.output().toStdString();
    EXPECT_FALSE(program.output().contains(QStringLiteral("Invoice"))) << program.output().toStdString();
    EXPECT_TRUE(program.mapsFile(QStringLiteral("libtesseract")));
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// The text hot key has the engines made on workers at once; quitting then
// waits for them, rather than tearing their library down under them (its
// settings tables gone, a parameter "not found", a heap corrupted on the way
// out, now and then).
TEST_F(TextCaptureTest, quittingWhileTheTextEnginesAreMadeEndsCleanly)
{
    for (int round = 0; round < 5; ++round) {
        startProgram();
        const QSet<quint32> before = windowIds();
        pressHotKey('8');
        ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
        EXPECT_TRUE(program.terminate()) << program.output().toStdString();
        EXPECT_FALSE(program.output().contains(QStringLiteral("was not found"))) << program.output().toStdString();
    }
}

// Quitting right as a text region is released: the release and the end of
// the session reach the program together (it is stopped meanwhile), so the
// quit finds the text flow between the overlay's close and its next step.
// The quit ends that flow rather than leaving it suspended with its region
// selector and the frozen screen, which the sanitized build reports as a
// leak when the program ends.
TEST_F(TextCaptureTest, quittingAsATextRegionIsReleasedEndsTheFlow)
{
    textWindow.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == textWindow.picture(); }));
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        startProgram();
        const QSet<quint32> before = windowIds();
        pressHotKey('8');
        ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
        const QPoint from = textGeometry.topLeft() + QPoint(5, 5);
        const QPoint to = textGeometry.bottomRight() - QPoint(5, 5);
        input.moveTo(from);
        input.sync(30);
        input.buttonDown();
        input.sync(30);
        for (int i = 1; i <= 8; ++i) {
            input.moveTo(from + (to - from) * i / 8);
            input.sync(15);
        }
        const auto pid = pid_t(program.pid());
        ::kill(pid, SIGSTOP);
        input.buttonUp();
        input.sync(0);
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT);
        ASSERT_TRUE(waitUntil([&] { return !program.isRunning(); }, 15000)) << program.output().toStdString();
        EXPECT_TRUE(program.endedNormallyWith(0)) << program.output().toStdString();
        EXPECT_FALSE(program.output().contains(QStringLiteral("LeakSanitizer"))) << program.output().toStdString();
    }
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

// The editor saving a large picture as the program ends in another way than
// a quit: the X server cutting it off (as when the server ends), after which
// Qt ends the process with status 1, or Ctrl+C in the terminal it was started
// from. The file is there whole either way, with no temporary file left.
TEST_F(FramelarkProgramTest, theEditorsSaveUnderWayIsWrittenWholeWhenTheDisplayGoesOrOnCtrlC)
{
    // Noise, so that it takes its time to render and encode.
    QImage large(5000, 3500, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < large.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (seed >> 8);
        }
    }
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
                xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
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
        {"Ctrl+C", [&] { ::kill(pid_t(program.pid()), SIGINT); }, 0},
    };
    program.enableDebugLines(QStringLiteral("framelark.editorexport"));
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

// With the settings as they come, the text shows in the result panel: nothing
// reaches the clipboard or the notifications until the panel's Copy, which
// takes the text as the user left it.
TEST_F(TextCaptureTest, textHotKeyShowsTheResultPanelWhoseCopyFillsTheClipboard)
{
    const QString before = clipboardText();
    QSet<quint32> windows;
    ASSERT_NO_FATAL_FAILURE(captureText(windows));
    std::optional<QRect> panel;
    ASSERT_TRUE(waitUntil([&] { return (panel = newWindowOfSize(windows, {420, 320})).has_value(); }, 15000))
        << program.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !overlayAppeared(windows); }));
    EXPECT_EQ(clipboardText(), before);
    EXPECT_TRUE(notifications.received().isEmpty());
    EXPECT_FALSE(program.output().contains(QStringLiteral("copied to clipboard"))) << program.output().toStdString();

    // Copy, bottom right.
    input.moveTo(panel->topLeft() + QPoint(359, 290));
    input.sync(100);
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == invoiceText; }, 10000)) << clipboardText().toStdString();
    EXPECT_TRUE(notifications.received().isEmpty());
    // The panel is the one window the capture left: no thumbnail.
    for (const auto &[id, rect] : mappedWindows())
        EXPECT_TRUE(windows.contains(id) || rect == *panel) << rect.width() << "x" << rect.height();
    EXPECT_FALSE(program.output().contains(QStringLiteral("Invoice"))) << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// The editor closed (the keyboard goes back to no window of the program) and
// at once a text capture: the result panel comes with the keyboard, and
// Escape closes it.
TEST_F(TextCaptureTest, theResultPanelRightAfterTheEditorClosesHasTheKeyboard)
{
    textWindow.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == textWindow.picture(); }));
    startProgram();
    FramelarkProgram history;
    ASSERT_NO_FATAL_FAILURE(captureAndOpenItFromTheHistory(history));
    const QString editor = focusedTitle();
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return focusedTitle() != editor; })) << program.output().toStdString();

    const QSet<quint32> before = windowIds();
    pressHotKey('8');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    input.drag(textGeometry.topLeft() + QPoint(5, 5), textGeometry.bottomRight() - QPoint(5, 5));
    const QSize panelSize(420, 320);
    ASSERT_TRUE(waitUntil([&] { return newWindowOfSize(before, panelSize).has_value(); }, 20000))
        << program.output().toStdString();
    ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("OCR Result"); }, 10000))
        << "the keyboard is with '" << focusedTitle().toStdString() << "'";
    input.tap(SyntheticInput::escape);
    EXPECT_TRUE(waitUntil([&] { return !newWindowOfSize(before, panelSize).has_value(); }, 10000))
        << shownTitles().join(u'|').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}
