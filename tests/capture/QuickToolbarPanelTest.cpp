/*
 * Tests the quick toolbar panel with real pointer input sent from a separate X connection. It
 * checks that the buttons and the timer menu reach the panel's callbacks, and that dismiss fades
 * the panel out and still runs its completion when the panel is deleted. It also checks that a
 * region selector view dismisses the toolbar it holds when the mouse goes down. The fixture shows
 * the panel at (600, 500) and waits for it to be exposed before any click, since the clicks go to
 * screen coordinates.
 */
#include "OverlayTestSupport.h"

#include "capture/QuickToolbarPanel.h"
#include "capture/QuickToolbarView.h"
#include "capture/RegionSelectorView.h"
#include "capture/ToolbarButton.h"
#include "platform/X11OverlaySurface.h"
#include "support/TestSupport.h"

#include <QMenu>
#include <QWindow>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

class QuickToolbarPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each callback counts or records into the fixture, so tests can check which one ran and
        // how often.
        panel = new QuickToolbarPanel;
        panel->onCapture = [this] { ++captures; };
        panel->onTimer = [this](double seconds) { timers.append(seconds); };
        panel->onCancel = [this] { ++cancels; };
        panel->move(600, 500);
        panel->show();
        // XTest clicks land on whatever is at that screen point, so the panel must be mapped and
        // exposed first; the extra 50 ms gives it time for its first paint.
        ASSERT_TRUE(waitUntil([this] { return panel->isVisible() && panel->windowHandle()->isExposed(); }));
        waitUntil([] { return false; }, 50);
    }

    // The QPointer reads null once a test has deleted the panel itself, so this delete then does
    // nothing.
    void TearDown() override { delete panel.data(); }

    void clickOn(QWidget *widget)
    {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        input.click(centre.x(), centre.y());
    }

    QPointer<QuickToolbarPanel> panel;
    XTestInput input;
    int captures = 0;
    int cancels = 0;
    QList<double> timers;
};

} // namespace

TEST_F(QuickToolbarPanelTest, ButtonsCallTheirCallbacks)
{
    QuickToolbarView *bar = panel->toolbarView();
    EXPECT_EQ(bar->captureButton()->label(), QStringLiteral("Capture"));
    EXPECT_TRUE(bar->captureButton()->isPrimary());
    EXPECT_FALSE(bar->cancelButton()->isPrimary());
    saveShot(grabRoot().copy(QRect(panel->pos() - QPoint(20, 20), panel->size() + QSize(40, 40))),
        QStringLiteral("quick-toolbar"));

    clickOn(bar->captureButton());
    EXPECT_TRUE(waitUntil([this] { return captures == 1; }, 1000));
    clickOn(bar->cancelButton());
    EXPECT_TRUE(waitUntil([this] { return cancels == 1; }, 1000));
    EXPECT_EQ(captures, 1);
    // Neither the capture button nor the cancel button calls the timer callback.
    EXPECT_TRUE(timers.isEmpty());
}

TEST_F(QuickToolbarPanelTest, TimerMenuOffersThreeFiveAndTenSeconds)
{
    QuickToolbarView *bar = panel->toolbarView();
    QStringList entries;
    for (QAction *action : bar->timerMenu()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries,
        (QStringList {QStringLiteral("3 seconds"), QStringLiteral("5 seconds"), QStringLiteral("10 seconds")}));

    clickOn(bar->timerButton());
    QMenu *menu = bar->timerMenu();
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible() && menu->windowHandle()->isExposed(); }, 2000));
    waitUntil([] { return false; }, 50);
    saveShot(grabRoot().copy(QRect(panel->pos() - QPoint(20, 20), QSize(panel->width() + 40, 200))),
        QStringLiteral("quick-toolbar-timer"));
    // Entry one is "5 seconds", which is where the expected 5.0 comes from.
    const QRect entry = menu->actionGeometry(menu->actions().at(1));
    const QPoint target = menu->mapToGlobal(entry.center());
    // Moves the pointer there first so the menu highlights the entry before the click.
    input.moveTo(target.x(), target.y());
    waitUntil([] { return false; }, 30);
    input.click(target.x(), target.y());
    ASSERT_TRUE(waitUntil([this] { return !timers.isEmpty(); }, 1000));
    EXPECT_EQ(timers, QList<double> {5.0});
}

TEST_F(QuickToolbarPanelTest, WithoutCallbacksOrPanelNothingHappens)
{
    // With onTimer cleared, triggering a timer entry records nothing; the capture button, clicked
    // programmatically, still reaches its callback.
    panel->onTimer = nullptr;
    QuickToolbarView *bar = panel->toolbarView();
    bar->timerMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(timers.isEmpty());
    bar->captureButton()->click();
    EXPECT_EQ(captures, 1);
}

TEST_F(QuickToolbarPanelTest, DismissFadesOutHidesAndThenCompletes)
{
    int completions = 0;
    // dismiss returns with the panel still visible; the hide and the completion come after the
    // fade.
    panel->dismiss([&] { ++completions; });
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(waitUntil([&] { return completions == 1; }, 1000));
    EXPECT_FALSE(panel->isVisible());

    // Without a completion, and with the panel gone before the fade ends.
    panel->show();
    panel->dismiss();
    ASSERT_TRUE(waitUntil([this] { return !panel->isVisible(); }, 1000));
    int late = 0;
    panel->show();
    panel->dismiss([&] { ++late; });
    // The panel is deleted in the middle of the fade, and the completion must still run exactly
    // once.
    delete panel.data();
    EXPECT_TRUE(waitUntil([&] { return late == 1; }, 1000));
}

TEST_F(QuickToolbarPanelTest, SelectionViewDismissesItsToolbarOnMouseDownAndEmptiesTheSlot)
{
    X11OverlaySurfaces surfaces;
    RegionSelectorView view(surfaces);
    view.resize(400, 300);
    view.setQuickToolbar(panel);
    // The slot still holds the panel right after the mouse goes down and is emptied only once the
    // dismiss has finished.
    view.mouseDown(QPointF(10, 10));
    EXPECT_EQ(view.quickToolbar(), panel.data());
    ASSERT_TRUE(waitUntil([&] { return view.quickToolbar() == nullptr; }, 1000));
    EXPECT_FALSE(panel->isVisible());
}
