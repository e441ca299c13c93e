/*
 * Tests the tray menu's view: its list of items, the QMenu built from it, the second menu opened
 * at the pointer, icons, tooltips and the about panel. Each test builds a fresh Fixture. Its view
 * gets the view model over the fake capture service, the update service over the fake updater,
 * three callbacks that record "history", "preferences" and "quit" into calls, and the capture
 * shortcuts. Setting holdFlows keeps started captures running until finishAll, so a test can look
 * at the menu while a capture runs. waitUntil polls until asynchronous effects become visible.
 */
#include "app/MenuBarView.h"

#include "fakes/FakeUpdater.h"
#include "app/UpdateService.h"
#include "capture/CaptureViewModel.h"
#include "settings/CaptureShortcuts.h"
#include "support/FakeCaptureService.h"
#include "support/IconTheme.h"
#include "support/TestSupport.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::FakeCaptureService;
using framelark::test::FakeUpdater;
using Command = MenuBarItem::Command;

namespace {

// Members are built in declaration order. capture comes before viewModel, updater before updates,
// and calls and shortcuts before view, which refers to all of them; reordering would hand out
// references to members not yet built.
struct Fixture {
    FakeCaptureService capture;
    CaptureViewModel viewModel {capture};
    // The raw pointer lets tests drive the updater after the unique_ptr on the next line takes
    // ownership of it.
    FakeUpdater *updater = new FakeUpdater;
    UpdateService updates {std::unique_ptr<Updater>(updater)};
    QStringList calls;
    CaptureShortcuts shortcuts;
    MenuBarView view {viewModel, updates,
        {[this] { calls << "history"; }, [this] { calls << "preferences"; }, [this] { calls << "quit"; }}, shortcuts,
        DetachedFlow {}};
};

// Turns separators into "---" so that the order of titles and separators compares as a single
// string list.
QStringList titles(const QList<MenuBarItem> &items)
{
    QStringList result;
    for (const auto &item : items)
        result << (item.isSeparator() ? QStringLiteral("---") : item.title);
    return result;
}

} // namespace

// The list has 13 entries with separators at indices 5, 7 and 11. Later tests index into it: 6 is
// Screenshot History, 9 is About, 10 is Check for Updates and 12 is Quit.
TEST(MenuBarView, listsTheItemsInOrderWithTheirSeparators)
{
    Fixture f;
    EXPECT_EQ(titles(f.view.items()),
        QStringList({"Capture Region", "Capture Window", "Capture Fullscreen", "Capture Scroll", "Capture Text (OCR)",
            "---", "Screenshot History", "---", "Preferences...", "About Framelark", "Check for Updates...", "---",
            "Quit Framelark"}));
}

TEST(MenuBarView, showsShortcutsAndHelpTexts)
{
    Fixture f;
    // Keyed by title. QMap's operator[] yields an empty string for a title that was never stored,
    // which the empty-shortcut expectations below also accept.
    QMap<QString, QString> shortcuts;
    QMap<QString, QString> toolTips;
    for (const auto &item : f.view.items()) {
        if (item.isSeparator())
            continue;
        shortcuts[item.title] = item.shortcutText();
        if (!item.toolTip.isEmpty())
            toolTips[item.title] = item.toolTip;
    }
    EXPECT_EQ(shortcuts["Capture Region"], "Ctrl+Super+4");
    EXPECT_EQ(shortcuts["Capture Window"], "Ctrl+Super+5");
    EXPECT_EQ(shortcuts["Capture Fullscreen"], "Ctrl+Super+6");
    EXPECT_EQ(shortcuts["Capture Scroll"], "Ctrl+Super+7");
    EXPECT_EQ(shortcuts["Capture Text (OCR)"], "Ctrl+Super+8");
    // Keys that would not work with the menu closed are not shown.
    EXPECT_EQ(shortcuts["Screenshot History"], "");
    EXPECT_EQ(shortcuts["Preferences..."], "");
    EXPECT_EQ(shortcuts["About Framelark"], "");
    EXPECT_EQ(shortcuts["Check for Updates..."], "");
    EXPECT_EQ(shortcuts["Quit Framelark"], "");
    // Only the two capture items that need a two-step gesture carry help text.
    EXPECT_EQ(toolTips.size(), 2);
    EXPECT_EQ(toolTips["Capture Scroll"], "Select area, then scroll to capture long content");
    EXPECT_EQ(toolTips["Capture Text (OCR)"], "Select area to extract text using OCR");
}

TEST(MenuBarView, captureItemsAreDisabledWhileTheMenusOwnCaptureRuns)
{
    Fixture f;
    // Captures started from now on stay running until finishAll, so the busy state can be
    // observed.
    f.capture.holdFlows = true;
    // Skips separators and gives ten flags: five captures, history, preferences, about, check for
    // updates and quit. The ninth flag is false because the fake updater cannot check until
    // setCanCheck(true).
    auto enabledOf = [&] {
        QList<bool> enabled;
        for (const auto &item : f.view.items())
            if (!item.isSeparator())
                enabled << item.enabled;
        return enabled;
    };
    // Update checks stay off: this build has no update package.
    EXPECT_EQ(enabledOf(), QList<bool>({true, true, true, true, true, true, true, true, false, true}));

    // A capture started elsewhere (the hot keys) does not disable the menu.
    CaptureViewModel hotKeys(f.capture);
    // A second view model over the same fake service starts a region capture. It shows up in
    // capture.started but not in the menu's own busy flag.
    auto fromKeys = hotKeys.captureRegion();
    EXPECT_EQ(enabledOf(), QList<bool>({true, true, true, true, true, true, true, true, false, true}));

    f.view.choose(Command::captureWindow);
    ASSERT_TRUE(test::waitUntil([&] { return f.capture.started.contains("window"); }));
    // Only the five capture flags drop; history, preferences, about and quit stay enabled while
    // the menu's capture runs.
    EXPECT_EQ(enabledOf(), QList<bool>({false, false, false, false, false, true, true, true, false, true}));
    // The menu's own busy flag also drops a second request.
    f.view.choose(Command::captureRegion);
    // The predicate never holds, so this only runs the event loop until the 50 timeout. That gives
    // a dropped request time to show up before started is checked.
    test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(f.capture.started, QStringList({"region", "window"}));

    f.capture.finishAll();
    // The capture items come back only after the view model's isCapturing flag has fallen, which
    // needs the event loop after finishAll.
    ASSERT_TRUE(test::waitUntil([&] { return !f.viewModel.isCapturing(); }));
    EXPECT_EQ(enabledOf(), QList<bool>({true, true, true, true, true, true, true, true, false, true}));
}

TEST(MenuBarView, checkForUpdatesFollowsTheUpdater)
{
    Fixture f;
    // Index 10 of the 13-entry list; the ASSERT below guards that assumption before the index is
    // relied on.
    auto checkItem = [&] { return f.view.items()[10]; };
    ASSERT_EQ(checkItem().command, Command::checkForUpdates);
    EXPECT_FALSE(checkItem().enabled);
    f.updater->setCanCheck(true);
    EXPECT_TRUE(checkItem().enabled);
    f.view.choose(Command::checkForUpdates);
    // While enabled, choosing the item forwards exactly one check to the updater.
    EXPECT_EQ(f.updater->checks, 1);
    f.updater->setCanCheck(false);
    EXPECT_FALSE(checkItem().enabled);
    // The QMenu action at the same index follows the item's enabled state when the updater's state
    // changes.
    EXPECT_FALSE(f.view.menu()->actions()[10]->isEnabled());
}

TEST(MenuBarView, theQMenuMirrorsTheItems)
{
    Fixture f;
    QMenu *menu = f.view.menu();
    const QList<MenuBarItem> items = f.view.items();
    const QList<QAction *> actions = menu->actions();
    // There is one action per item, separators included, so item and action indices line up.
    ASSERT_EQ(actions.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), items[i].isSeparator()) << i;
        EXPECT_EQ(actions[i]->isEnabled(), items[i].enabled) << i;
    }
    // A shortcut follows the title after a tab; an entry without a shown shortcut carries its
    // title alone.
    EXPECT_EQ(actions[0]->text(), "Capture Region\tCtrl+Super+4");
    EXPECT_EQ(actions[9]->text(), "About Framelark");
    EXPECT_EQ(actions[6]->text(), "Screenshot History");
    EXPECT_EQ(actions[12]->text(), "Quit Framelark");

    f.capture.holdFlows = true;
    // Triggering the QAction starts the fullscreen capture as choose would. With flows held, the
    // capture entries stay disabled until finishAll.
    actions[2]->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return f.capture.started == QStringList({"fullscreen"}); }));
    EXPECT_FALSE(actions[0]->isEnabled());
    f.capture.finishAll();
    ASSERT_TRUE(test::waitUntil([&] { return actions[0]->isEnabled(); }));
}

// A click at the tray icon opens a menu the program draws itself, whoever
// draws the tray's own: the same entries, each key after a tab in the
// desktop's names ("Ctrl+Super+4", never Qt's "Meta+Ctrl+4"), kept in step
// with the tray's.
TEST(MenuBarView, theMenuAtThePointerMirrorsTheItemsWithTheKeysInTheDesktopsNames)
{
    Fixture f;
    QMenu *tray = f.view.menu();
    QMenu *pointer = f.view.pointerMenu();
    // The pointer menu is a separate QMenu object, not the tray's.
    ASSERT_NE(pointer, tray);
    const QList<QAction *> actions = pointer->actions();
    ASSERT_EQ(actions.size(), f.view.items().size());
    // The keys of the first five entries, the capture items, in list order.
    const QStringList keys = {"4", "5", "6", "7", "8"};
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(
            actions[i]->text().toStdString(), (f.view.items()[i].title + "\tCtrl+Super+" + keys[i]).toStdString());
        // The key appears only in the text. No QKeySequence is bound to the action, so the menu
        // does not claim the key itself.
        EXPECT_TRUE(actions[i]->shortcut().isEmpty()) << i;
    }
    EXPECT_EQ(actions[6]->text(), "Screenshot History");

    // Marking key 5 rewrites the pointer menu's Capture Window text in place; clearing the set
    // restores it before the capture check.
    f.shortcuts.setUnavailable({5});
    EXPECT_EQ(actions[1]->text(), "Capture Window\tCtrl+Super+5 (in use by another program)");
    f.shortcuts.setUnavailable({});

    f.capture.holdFlows = true;
    actions[2]->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return f.capture.started == QStringList({"fullscreen"}); }));
    EXPECT_FALSE(actions[0]->isEnabled());
    // A capture started from either menu disables the capture entries in both.
    EXPECT_FALSE(tray->actions()[0]->isEnabled());
    f.capture.finishAll();
    ASSERT_TRUE(test::waitUntil([&] { return actions[0]->isEnabled() && tray->actions()[0]->isEnabled(); }));
}

// Whichever entries the icon theme has pictures for (all, some or none),
// every entry of both menus has an icon of one size, so that every title
// starts in one column; the theme's picture is used where it has one. A
// panel drawing the menu leaves an entry without an icon further left.
TEST(MenuBarView, everyEntryOfBothMenusHasAnIconOfOneSizeWhateverTheThemeHas)
{
    // The "all" case gives the theme every one of these names; the check below compares each
    // entry's iconName against the case's list.
    const QStringList allNames = {"select-rectangular", "window", "view-fullscreen", "go-down", "edit-select-text",
        "document-open-recent", "preferences-system", "help-about", "view-refresh", "application-exit"};
    const struct {
        const char *theme;
        QStringList names;
    } cases[] = {
        {"none", {}},
        {"some", {"view-fullscreen", "help-about", "application-exit"}},
        {"all", allNames},
    };
    // Each case installs its theme first and then builds a fresh Fixture, so both menus pick their
    // icons from that theme. The Fixture is destroyed before the theme at the end of each pass.
    for (const auto &c : cases) {
        QList<std::pair<QString, QColor>> icons;
        for (const QString &name : c.names)
            icons.append({name, Qt::red});
        test::IconTheme theme(QString::fromLatin1(c.theme), icons);
        Fixture f;
        for (QMenu *menu : {f.view.menu(), f.view.pointerMenu()}) {
            const QList<QAction *> actions = menu->actions();
            const QList<MenuBarItem> items = f.view.items();
            ASSERT_EQ(actions.size(), items.size());
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (items[i].isSeparator())
                    continue;
                const std::string entry = std::string(c.theme) + ": " + items[i].title.toStdString();
                const QIcon icon = actions[i]->icon();
                ASSERT_FALSE(icon.isNull()) << entry;
                // Every icon, from the theme or a fallback, has to provide exactly 16x16 so that
                // titles align.
                EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(16, 16)) << entry;
                // The theme's own picture, plain red here, where it has one.
                const QImage picture = icon.pixmap(16, 16).toImage();
                // The centre pixel of the 16x16 pixmap is red only where the theme's plain red
                // picture was used. A fallback icon must not be red there.
                const bool red = picture.pixelColor(8, 8) == QColor(Qt::red);
                EXPECT_EQ(red, c.names.contains(items[i].iconName)) << entry;
            }
        }
    }
}

// A key another program holds is marked in the menu, which still offers
// its capture; one the program gets back loses the mark.
TEST(MenuBarView, aKeyHeldByAnotherProgramIsMarkedInTheMenu)
{
    Fixture f;
    QMenu *menu = f.view.menu();
    // setUnavailable takes key numbers; {5} marks the Capture Window key.
    f.shortcuts.setUnavailable({5});
    EXPECT_EQ(menu->actions()[1]->text(), "Capture Window\tCtrl+Super+5 (in use by another program)");
    // The marked entry stays enabled because its capture still works from the menu.
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    EXPECT_EQ(menu->actions()[0]->text(), "Capture Region\tCtrl+Super+4");
    f.shortcuts.setUnavailable({});
    EXPECT_EQ(menu->actions()[1]->text(), "Capture Window\tCtrl+Super+5");
}

// Hovering an item shows its help text, and nothing for an item without one.
TEST(MenuBarView, onlyItemsWithHelpTextsShowATooltip)
{
    Fixture f;
    QMenu *menu = f.view.menu();
    // Tooltip events need the menu to be shown, so that actionGeometry gives real rectangles.
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); }));
    // Sends a ToolTip help event at the centre of the action's rectangle, as the pointer resting
    // there would.
    const auto hover = [&](QAction *action) {
        const QPoint at = menu->actionGeometry(action).center();
        QHelpEvent event(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QCoreApplication::sendEvent(menu, &event);
    };
    QList<QPair<QAction *, QString>> helped;
    const QList<MenuBarItem> items = f.view.items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].isSeparator())
            continue;
        QAction *action = menu->actions()[i];
        // Entries with help are collected and hovered only after all the others. That way a
        // tooltip they show cannot still be visible during the checks for entries without help.
        if (!items[i].toolTip.isEmpty()) {
            helped.append({action, items[i].toolTip});
            continue;
        }
        hover(action);
        EXPECT_FALSE(QToolTip::isVisible()) << items[i].title.toStdString() << ": " << QToolTip::text().toStdString();
    }
    ASSERT_EQ(helped.size(), 2);
    for (const auto &[action, help] : helped) {
        hover(action);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), help);
    }
    menu->hide();
}

// Each of these commands runs its own Fixture callback, in the order chosen.
TEST(MenuBarView, historyPreferencesAndQuitGoToTheirCommands)
{
    Fixture f;
    f.view.choose(Command::toggleHistory);
    f.view.choose(Command::openPreferences);
    f.view.choose(Command::quit);
    EXPECT_EQ(f.calls, QStringList({"history", "preferences", "quit"}));
}

TEST(MenuBarView, aboutShowsTheNameAndVersionInOnePanel)
{
    Fixture f;
    // The application version is process-wide, so it is saved here and restored at the end.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion({});
    // With an empty application version, applicationVersion() falls back to "1.0".
    EXPECT_EQ(MenuBarView::applicationVersion(), "1.0");
    QCoreApplication::setApplicationVersion("2.3.4");

    f.view.choose(Command::showAbout);
    QMessageBox *panel = f.view.aboutPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text(), "Framelark");
    // The informative text is the description, a blank line, then "Version " followed by the
    // application version.
    EXPECT_EQ(panel->informativeText(), "Fast, lightweight screenshot tool for Linux\n\nVersion 2.3.4");
    // Wide enough for its title and the frame's buttons beside it.
    ASSERT_TRUE(test::waitUntil([&] { return panel->width() > 178; }));
    EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->windowTitle()) + 160);
    f.view.choose(Command::showAbout);
    // A second showAbout reuses the open panel instead of creating another.
    EXPECT_EQ(f.view.aboutPanel(), panel);
    panel->close();
    // Closing the panel resets aboutPanel() to null after the event loop runs.
    ASSERT_TRUE(test::waitUntil([&] { return f.view.aboutPanel() == nullptr; }));
    QCoreApplication::setApplicationVersion(saved);
}
