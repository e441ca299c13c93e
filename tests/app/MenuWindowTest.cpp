// The window with the tray menu's entries, for a desktop without a tray,
// driven from the keyboard as a user does.

#include "app/MenuBarView.h"
#include "app/MenuWindow.h"

#include "app/UpdateService.h"
#include "capture/CaptureViewModel.h"
#include "fakes/FakeUpdater.h"
#include "settings/CaptureShortcuts.h"
#include "support/FakeCaptureService.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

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
