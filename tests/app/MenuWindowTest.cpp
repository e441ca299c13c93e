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
