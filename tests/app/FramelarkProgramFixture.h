#pragma once

// The program itself, started from the build, driven through the X server
// like a person would: what its tests share to start it, watch its windows
// and read what it saved.

#include "app/FramelarkProgram.h"
#include "capture/CaptureMode.h"
#include "core/Geometry.h"
#include "history/HistoryStorageService.h"

#include "support/NotificationServer.h"
#include "support/PatternWindow.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPainter>
#include <QRasterWindow>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace framelark::test {

inline const QRect windowGeometry(100, 100, 600, 400);

inline QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A connection of its own to the test's display, or none (closed) when the
// server refuses it: a refused connection has no setup, and reading its
// screens would crash the test program instead of failing a test.
inline xcb_connection_t *connectToDisplay()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection))
        return connection;
    xcb_disconnect(connection);
    return nullptr;
}

// The root's children that are on screen now.
inline QList<QPair<quint32, QRect>> mappedWindows()
{
    QList<QPair<quint32, QRect>> result;
    xcb_connection_t *connection = connectToDisplay();
    if (!connection)
        return result;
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
inline bool thumbnailAppeared(const QSet<quint32> &before)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect.width() < screen.width() / 2 && rect.height() < screen.height() / 2)
            return true;
    return false;
}

// A window covering the whole screen that was not there before: a
// selection overlay.
inline bool overlayAppeared(const QSet<quint32> &before)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect == screen)
            return true;
    return false;
}

// The titles of the root's children on screen now.
inline QStringList shownTitles()
{
    QStringList titles;
    xcb_connection_t *connection = connectToDisplay();
    if (!connection)
        return titles;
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
inline QString focusedTitle()
{
    xcb_connection_t *connection = connectToDisplay();
    if (!connection)
        return {};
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

inline QSet<quint32> windowIds()
{
    QSet<quint32> ids;
    for (const auto &[id, rect] : mappedWindows())
        ids.insert(id);
    return ids;
}

inline QString saveFolder()
{
    return QDir::homePath() + QStringLiteral("/Desktop");
}

inline QStringList savedPictures()
{
    return QDir(saveFolder()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

inline QString historyRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Framelark/History");
}

// The history item whose saved file is `path`, if the index has one.
inline std::optional<QJsonObject> historyItemSavedTo(const QString &path)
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
inline void keepOnlyInHistory(const QImage &picture, const CaptureMode &mode)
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
inline std::optional<QRect> newWindowOfSize(const QSet<quint32> &before, QSize size)
{
    for (const auto &[id, rect] : mappedWindows())
        if (!before.contains(id) && rect.size() == size)
            return rect;
    return std::nullopt;
}

// How long a capture may take from the key or the request to its card: a
// second start, the capture and the card's first paint, on a machine busy
// with other work.
inline constexpr int cardMs = 20000;

// The Home key's keysym (XK_Home), for the history grid.
inline constexpr quint32 homeKey = 0xff50;

// How long a second start takes to hand its request over and end, and the
// running program to show what it asked for: a whole process start on a
// machine busy with other work, as for a card.
inline constexpr int secondStartMs = 20000;

// How long a start without a tray takes to say so: it gives a tray a few
// seconds to come up first, as a panel starting with the session does.
inline constexpr int withoutTrayMs = 20000;

// How long the program may take to end while a file is being written: it
// finishes the file for up to 20 s, then ends the rest of its work. A test
// that gave it less would report its own wait running out, on a busy
// machine, instead of whether the file was written.
inline constexpr int endWithSavesMs = 40000;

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
    // capture opened in the editor with Home and Return. The program's
    // editor lines must be on (enableDebugLines("framelark.editor") before
    // it starts): they tell a Return the panel never acted on from an editor
    // slow to come.
    void openTheNewestFromTheHistory(FramelarkProgram &history)
    {
        history.setArguments({QStringLiteral("--history")});
        ASSERT_TRUE(history.start());
        ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("Screenshot History"); }, secondStartMs))
            << focusedTitle().toStdString() << "\n"
            << program.output().toStdString() << history.output().toStdString();
        // The grid puts the keys on a capture of its own choosing as it takes
        // the keyboard; Home moves them to the newest, wherever they are.
        QElapsedTimer sinceTheKeys;
        sinceTheKeys.start();
        input.tap(homeKey);
        input.tap(SyntheticInput::returnKey);
        const auto opening = [&] { return program.output().contains(QStringLiteral("Opening editor for")); };
        ASSERT_TRUE(waitUntil(opening, 10000))
            << "no editor was asked for after Home and Return (the panel took neither key, or refused the capture "
               "in its notice); the keyboard is with '"
            << focusedTitle().toStdString()
            << "'\n"
            << program.output().toStdString() << history.output().toStdString();
        const qint64 askedMs = sinceTheKeys.elapsed();
        // A large picture takes its time to be read on a busy machine.
        ASSERT_TRUE(waitUntil([] { return focusedTitle().endsWith(QStringLiteral(".png")); }, 20000))
            << "the editor was asked for " << askedMs << " ms after the keys, but did not take the keyboard in "
            << sinceTheKeys.elapsed() - askedMs << " ms more; it is with '" << focusedTitle().toStdString()
            << "'; on the screen: " << shownTitles().join(u'|').toStdString() << "\n"
            << program.output().toStdString();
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

// What the settings file on disk holds for `key`. QSettings keeps what it
// read of a file until the file's size or time changes, and a read that
// meets the program's replacing of the file can keep the old text under the
// new file's size and time for good: each look reads a copy of its own.
inline bool storedFlag(const char *key)
{
    const QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("Framelark.conf"));
    if (!QFile::copy(QSettings().fileName(), copy))
        return false;
    return QSettings(copy, QSettings::IniFormat).value(QLatin1String(key), false).toBool();
}

// How long a flag the program stores (written off its main thread, then
// flushed) may take to reach the disk.
inline constexpr int settingsWriteMs = 15000;

} // namespace framelark::test
