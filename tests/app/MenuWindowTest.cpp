// The window with the tray menu's entries, for a desktop without a tray,
// driven from the keyboard as a user does.

#include "app/MenuBarView.h"
#include "app/MenuWindow.h"

#include "app/UpdateService.h"
#include "capture/CaptureViewModel.h"
#include "fakes/FakeUpdater.h"
#include "settings/CaptureShortcuts.h"
#include "support/FakeCaptureService.h"
#include "support/IconTheme.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

using namespace framelark;
using namespace framelark::test;

namespace {

struct Fixture {
    FakeCaptureService capture;
    CaptureViewModel viewModel {capture};
    UpdateService updates {std::make_unique<FakeUpdater>()};
    QStringList calls;
    CaptureShortcuts shortcuts;
    MenuBarView menu {viewModel, updates,
        {[this] { calls << "history"; }, [this] { calls << "preferences"; }, [this] { calls << "quit"; }}, shortcuts,
        DetachedFlow {}};
    MenuWindow window {menu};
};

QString focusedEntry()
{
    const auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    return button ? button->text() : QString();
}

} // namespace

// Return and keypad Enter run the entry Tab reached, as Space does, and the
// window closes as a menu does; opened again, it answers the next key too.
TEST(MenuWindow, ReturnEnterAndSpaceRunTheEntryTabReached)
{
    const struct {
        quint32 key;
        const char *entry;
        const char *call;
    } cases[] = {
        {SyntheticInput::returnKey, "Screenshot History", "history"},
        {SyntheticInput::keypadEnter, "Preferences...", "preferences"},
        {SyntheticInput::space, "Quit Framelark", "quit"},
    };
    Fixture f;
    SyntheticInput input;
    QStringList expected;
    for (const auto &c : cases) {
        f.window.open();
        ASSERT_TRUE(waitUntil([&] { return f.window.isActiveWindow(); })) << c.entry;
        for (int tabs = 0; tabs < 20 && !focusedEntry().startsWith(QLatin1String(c.entry)); ++tabs) {
            input.tap(SyntheticInput::tab);
            input.sync();
        }
        ASSERT_TRUE(focusedEntry().startsWith(QLatin1String(c.entry))) << c.entry;
        input.tap(c.key);
        expected << QString::fromLatin1(c.call);
        ASSERT_TRUE(waitUntil([&] { return f.calls == expected; })) << c.entry;
        EXPECT_FALSE(f.window.isVisible()) << c.entry;
    }
}

// An entry Tab reached shows the focus across its whole row, over its key
// as over its title, on a light and a dark desktop: the key's column looks
// otherwise when the entry has the focus than when it has not.
TEST(MenuWindow, TheFocusShowsAcrossTheWholeRowItsKeyIncluded)
{
    for (const bool dark : {false, true}) {
        dark ? Theme::dark() : Theme::light();
        const std::string theme = dark ? "dark" : "light";
        Fixture f;
        SyntheticInput input;
        f.window.open();
        ASSERT_TRUE(waitUntil([&] { return f.window.isActiveWindow(); })) << theme;
        for (int tabs = 0; tabs < 20 && !focusedEntry().startsWith(QLatin1String("Capture Window")); ++tabs) {
            input.tap(SyntheticInput::tab);
            input.sync();
        }
        auto *entry = qobject_cast<QPushButton *>(QApplication::focusWidget());
        ASSERT_NE(entry, nullptr) << theme;
        ASSERT_EQ(entry->text(), QStringLiteral("Capture Window")) << theme;
        const QLabel *keys = entry->findChild<QLabel *>();
        ASSERT_NE(keys, nullptr) << theme;
        QCoreApplication::processEvents();
        const QImage focused = entry->grab().toImage();
        input.tap(SyntheticInput::tab);
        input.sync();
        ASSERT_TRUE(waitUntil([&] { return !entry->hasFocus(); })) << theme;
        QCoreApplication::processEvents();
        const QImage unfocused = entry->grab().toImage();
        ASSERT_EQ(focused.size(), unfocused.size()) << theme;

        const auto changed = [&](const QRect &area) {
            const QRect scaled(area.topLeft() * focused.devicePixelRatio(), area.size() * focused.devicePixelRatio());
            int count = 0;
            for (int y = scaled.top(); y <= scaled.bottom(); ++y)
                for (int x = scaled.left(); x <= scaled.right(); ++x)
                    count += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
            return count;
        };
        const QRect keyColumn(keys->x(), 0, keys->width(), entry->height());
        const QRect titleColumn(0, 0, keys->x(), entry->height());
        EXPECT_GT(changed(titleColumn), 0) << theme << ": the focus shows nowhere";
        // The row's background behind the key, not the key's letters alone.
        EXPECT_GE(changed(keyColumn), keyColumn.width() * 2)
            << theme << ": the focus stops short of the key column";
    }
    Theme::light();
}

// Each entry is its title alone with an icon of one size, whichever entries
// the icon theme has pictures for, so the titles start in one column; the
// key stands apart at the right, every key starting at the same place, a
// key held by another program too, never over its title nor cut.
TEST(MenuWindow, TitlesAndKeysStandInColumnsOfTheirOwn)
{
    IconTheme theme(QStringLiteral("partial"), {{QStringLiteral("view-fullscreen"), Qt::red},
                                                   {QStringLiteral("help-about"), Qt::blue}});
    Fixture f;
    f.shortcuts.setUnavailable({7});
    f.window.open();
    ASSERT_TRUE(waitUntil([&] { return f.window.isActiveWindow(); }));

    QList<QPushButton *> entries;
    for (QPushButton *button : f.window.findChildren<QPushButton *>())
        entries << button;
    const QList<MenuBarItem> items = f.menu.items();
    QList<MenuBarItem> shown;
    for (const MenuBarItem &item : items)
        if (!item.isSeparator())
            shown << item;
    ASSERT_EQ(entries.size(), shown.size());

    std::optional<int> keysLeft;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QPushButton *entry = entries[i];
        const std::string title = shown[i].title.toStdString();
        EXPECT_EQ(entry->text().toStdString(), title);
        EXPECT_FALSE(entry->icon().isNull()) << title;
        EXPECT_EQ(entry->icon().actualSize(entry->iconSize()), entry->iconSize()) << title;

        const QString shortcut = MenuBarView::shownShortcut(shown[i]);
        const QList<QLabel *> labels = entry->findChildren<QLabel *>();
        if (shortcut.isEmpty()) {
            EXPECT_TRUE(labels.isEmpty()) << title;
            continue;
        }
        ASSERT_EQ(labels.size(), 1) << title;
        const QLabel *keys = labels.first();
        EXPECT_EQ(keys->text().toStdString(), shortcut.toStdString());
        EXPECT_TRUE(keys->isVisible()) << title;
        const QRect box(keys->mapTo(&f.window, QPoint(0, 0)), keys->size());
        if (!keysLeft)
            keysLeft = box.left();
        EXPECT_EQ(box.left(), *keysLeft) << title;
        EXPECT_GE(keys->contentsRect().width(), keys->fontMetrics().horizontalAdvance(shortcut)) << title;
        EXPECT_TRUE(QRect(entry->mapTo(&f.window, QPoint(0, 0)), entry->size()).contains(box)) << title;
        const int titleEnd = entry->iconSize().width() + entry->fontMetrics().horizontalAdvance(shown[i].title);
        EXPECT_GT(keys->x(), titleEnd) << title;
    }
    EXPECT_TRUE(keysLeft.has_value());
}
