#include "HistoryPanelFixture.h"

#include "history/HistoryCoordinator.h"
#include "history/HistoryGridView.h"
#include "history/HistoryPanelView.h"
#include "settings/ButtonFocus.h"
#include "support/UnwritableFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;
using namespace std::chrono_literals;

// Keys as a keyboard sends them: to whichever widget has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

TEST(HistoryCoordinator, KeysMoveDeleteOpenAndEscapeLeavesSelectionFirst)
{
    HistoryPanelFixture f;
    // Three columns at the default width: "Today" holds a row of three and a
    // row of one, "Older" a row of three.
    const QUuid o2 = f.record(24h * 42);
    const QUuid o1 = f.record(24h * 41);
    const QUuid o0 = f.record(24h * 40);
    const QUuid t3 = f.record(4min);
    const QUuid t2 = f.record(3min);
    const QUuid t1 = f.record(2min);
    const QUuid t0 = f.record(1min);
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    QWidget *panel = coordinator.panel();
    HistoryViewModel *model = coordinator.viewModel();
    ASSERT_TRUE(waitUntil([&] { return panel->isActiveWindow(); }));
    ASSERT_EQ(coordinator.panelView()->grid()->columnCount(), 3);
    EXPECT_EQ(QApplication::focusWidget(), coordinator.panelView()->grid());
    // The grid takes the keyboard on the newest capture.
    EXPECT_EQ(model->focusedItemId(), t0);

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QUuid focused;
    } moves[] = {
        {Qt::Key_Right, {}, t1},
        {Qt::Key_Down, {}, t3}, // the next row's nearest cell
        {Qt::Key_Down, Qt::ShiftModifier, o0}, // into the next section; Shift changes nothing
        {Qt::Key_Down, {}, o0}, // the last row: it stays
        {Qt::Key_Right, {}, o1},
        {Qt::Key_Up, {}, t3},
        {Qt::Key_Up, {}, t0},
        {Qt::Key_Up, {}, t0}, // the first row: it stays
        {Qt::Key_Left, {}, o2}, // wraps to the last
        {Qt::Key_Right, {}, t0}, // and back to the first
        {Qt::Key_End, {}, o2},
        {Qt::Key_Home, {}, t0},
        {Qt::Key_PageDown, {}, o0},
        {Qt::Key_PageUp, {}, t0},
    };
    for (const auto &move : moves) {
        press(move.key, move.modifiers);
        ASSERT_EQ(model->focusedItemId(), move.focused) << QKeySequence(move.key).toString().toStdString();
    }

    // A chip clicked with the mouse leaves the keyboard with the grid: Space
    // then previews, it does not press the chip.
    QAbstractButton *favorites = coordinator.panelView()->filterChips()[4];
    QTest::mouseClick(coordinator.panelView()->filterChips()[3], Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), coordinator.panelView()->grid());
    press(Qt::Key_Right);
    EXPECT_EQ(model->focusedItemId(), t1);
    press(Qt::Key_Space);
    EXPECT_FALSE(favorites->isChecked());
    EXPECT_EQ(model->dateFilter(), HistoryDateFilter::all);
    ASSERT_TRUE(waitUntil([&] { return coordinator.preview() && coordinator.preview()->isVisible(); }));
    coordinator.preview()->close();
    ASSERT_TRUE(waitUntil([&] { return !coordinator.preview() && panel->isActiveWindow(); }));

    press(Qt::Key_Return);
    EXPECT_EQ(f.edited, QStringList({*f.store.imagePath(*f.store.item(t1))}));
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.copied.size(), 1);
    // Ctrl+Shift+C is another shortcut.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(coordinator.handleKeyDown(&shifted));

    // Outside selection mode Delete takes the focused capture; the focus
    // passes to the next.
    press(Qt::Key_Delete);
    EXPECT_FALSE(f.store.item(t1));
    EXPECT_EQ(model->focusedItemId(), t2);

    // In selection mode it takes the selection, after asking: Return keeps
    // them, "Delete" deletes them and leaves the focused one alone.
    model->setSelectionMode(true);
    model->setSelectedIds({o1, o2});
    press(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return coordinator.panelView()->deleteConfirmation(); }));
    QMessageBox *question = coordinator.panelView()->deleteConfirmation();
    ASSERT_TRUE(
        waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == question; }));
    EXPECT_EQ(question->text(), "Delete 2 Screenshots?");
    // Wide enough for its title and the buttons a window manager puts
    // beside it, so the question is not cut in its title bar.
    QFont bold = question->font();
    bold.setBold(true);
    EXPECT_GE(question->width(), QFontMetrics(bold).horizontalAdvance(question->windowTitle()) + 160);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !coordinator.panelView()->deleteConfirmation(); }));
    EXPECT_TRUE(f.store.item(o1) && f.store.item(o2));
    EXPECT_EQ(model->selectedIds(), QSet<QUuid>({o1, o2}));
    press(Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return coordinator.panelView()->deleteConfirmation(); }));
    question = coordinator.panelView()->deleteConfirmation();
    for (QAbstractButton *button : question->buttons())
        if (button->text() == "Delete")
            button->click();
    EXPECT_FALSE(f.store.item(o1));
    EXPECT_FALSE(f.store.item(o2));
    EXPECT_TRUE(f.store.item(t2));
    EXPECT_FALSE(model->isSelectionMode());

    // Escape leaves selection mode first, then closes.
    ASSERT_TRUE(waitUntil([&] { return panel->isActiveWindow(); }));
    model->setSelectionMode(true);
    model->setSelectedIds({t0});
    press(Qt::Key_Escape);
    EXPECT_FALSE(model->isSelectionMode());
    EXPECT_TRUE(model->selectedIds().isEmpty());
    EXPECT_TRUE(coordinator.panel());
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !coordinator.panel(); }));
    Q_UNUSED(t3);
}

// The keys act on what the grid shows: a filter that hides the focused
// capture moves the focus to a capture it shows, or to none.
// A deletion from the panel whose index cannot be written (the history's
// folder made unwritable while the panel is open) says so in the panel, why
// and where: the capture is back at the next start.
TEST(HistoryCoordinator, ADeletionThatCannotBeSavedSaysSoInThePanel)
{
    HistoryPanelFixture f;
    f.record(2min);
    const QUuid newest = f.record(1min);
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    ASSERT_TRUE(waitUntil([&] { return coordinator.panel()->isActiveWindow(); }));
    const UnwritableFolder frozen(f.store.historyDirectoryPath());
    ASSERT_TRUE(frozen.holds());

    press(Qt::Key_Home);
    ASSERT_EQ(coordinator.viewModel()->focusedItemId(), newest);
    press(Qt::Key_Delete);
    QLabel *notice = coordinator.panelView()->notice();
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().startsWith("Cannot delete the screenshot: ")) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().endsWith(
        "The history in " + f.store.historyDirectoryPath()
        + " cannot be saved; the screenshot comes back at the next start unless it can be saved before then."))
        << notice->text().toStdString();
}

TEST(HistoryCoordinator, KeysActOnlyOnTheCapturesShown)
{
    HistoryPanelFixture f;
    const QUuid favourite = f.record(3min);
    const QUuid plain = f.record(2min);
    f.store.toggleFavorite(favourite).waitForFinished();
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    ASSERT_TRUE(waitUntil([&] { return coordinator.panel()->isActiveWindow(); }));
    HistoryViewModel *model = coordinator.viewModel();
    press(Qt::Key_Home);
    ASSERT_EQ(model->focusedItemId(), plain);

    QAbstractButton *favorites = coordinator.panelView()->filterChips()[4];
    QTest::mouseClick(favorites, Qt::LeftButton);
    ASSERT_EQ(model->dateFilter(), HistoryDateFilter::favorites);
    EXPECT_EQ(model->focusedItemId(), favourite);
    press(Qt::Key_Return);
    EXPECT_EQ(f.edited, QStringList({*f.store.imagePath(*f.store.item(favourite))}));
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.copied, f.edited);
    press(Qt::Key_Delete);
    EXPECT_FALSE(f.store.item(favourite));
    EXPECT_TRUE(f.store.item(plain));

    // Nothing shown, nothing focused: the keys change nothing.
    EXPECT_EQ(model->focusedItemId(), std::nullopt);
    for (const int key : {Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space})
        press(key);
    EXPECT_TRUE(f.store.item(plain));
    EXPECT_EQ(f.edited.size(), 1);
    EXPECT_FALSE(coordinator.preview());

    // A mode the focused capture has keeps it focused.
    QTest::mouseClick(coordinator.panelView()->filterChips()[3], Qt::LeftButton);
    press(Qt::Key_Home);
    ASSERT_EQ(model->focusedItemId(), plain);
    model->setModeFilter(HistoryCaptureMode::region);
    EXPECT_EQ(model->focusedItemId(), plain);
    model->setModeFilter(HistoryCaptureMode::window);
    EXPECT_EQ(model->focusedItemId(), std::nullopt);
}

// Tab reaches the panel's own controls, and each then gets its own keys; the
// grid's keys apply when the grid has the keyboard.
TEST(HistoryCoordinator, ThePanelsControlsTakeTheirOwnKeys)
{
    HistoryPanelFixture f;
    const QUuid second = f.record(2min);
    const QUuid first = f.record(1min);
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    ASSERT_TRUE(waitUntil([&] { return coordinator.panel()->isActiveWindow(); }));
    HistoryPanelView *view = coordinator.panelView();
    HistoryViewModel *model = coordinator.viewModel();
    press(Qt::Key_Home);
    ASSERT_EQ(model->focusedItemId(), first);
    const auto tabTo = [](QWidget *control, int key = Qt::Key_Tab) {
        for (int i = 0; i < 12 && QApplication::focusWidget() != control; ++i)
            press(key);
        return QApplication::focusWidget() == control;
    };

    // The Mode box: the arrows change the mode; Return and Delete are not
    // the grid's.
    ASSERT_TRUE(tabTo(view->modePicker()));
    press(Qt::Key_Down);
    EXPECT_EQ(model->modeFilter(), HistoryCaptureMode::fullscreen);
    press(Qt::Key_Up);
    EXPECT_EQ(model->modeFilter(), std::nullopt);
    press(Qt::Key_Return);
    press(Qt::Key_Delete);
    EXPECT_TRUE(f.edited.isEmpty());
    EXPECT_EQ(f.store.items().size(), 2);

    // The selection switch, Select All and Delete Selected answer Space.
    ASSERT_TRUE(tabTo(view->selectionButton()));
    press(Qt::Key_Space);
    EXPECT_TRUE(model->isSelectionMode());
    EXPECT_FALSE(coordinator.preview());
    ASSERT_TRUE(tabTo(view->selectAllButton()));
    press(Qt::Key_Space);
    EXPECT_EQ(model->selectedIds(), QSet<QUuid>({first, second}));
    ASSERT_TRUE(tabTo(view->deleteSelectedButton()));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return view->deleteConfirmation(); }));
    for (QAbstractButton *button : view->deleteConfirmation()->buttons())
        if (button->text() == "Cancel")
            button->click();
    ASSERT_TRUE(waitUntil([&] { return !view->deleteConfirmation() && coordinator.panel()->isActiveWindow(); }));
    EXPECT_EQ(f.store.items().size(), 2);

    // Escape, which no control uses, still leaves selection mode.
    ASSERT_TRUE(tabTo(view->selectAllButton()));
    press(Qt::Key_Escape);
    EXPECT_FALSE(model->isSelectionMode());
    EXPECT_TRUE(coordinator.panel());

    // Back in the grid, its keys are the grid's again.
    ASSERT_TRUE(tabTo(view->grid()));
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    EXPECT_EQ(model->focusedItemId(), second);
}

TEST(HistoryCoordinator, TheFocusedCellIsKeptInView)
{
    HistoryPanelFixture f;
    QList<QUuid> ids;
    for (int i = 0; i < 30; ++i)
        ids.prepend(f.record(std::chrono::minutes(i + 1)));
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    coordinator.panel()->resize(HistoryCoordinator::minimumSize);
    ASSERT_TRUE(waitUntil([&] { return coordinator.panel()->isActiveWindow(); }));
    HistoryGridView *grid = coordinator.panelView()->grid();
    const auto focusedInView = [&] {
        const QRectF cell = grid->cellRect(*coordinator.viewModel()->focusedItemId());
        return QRectF(grid->viewport()->rect()).contains(cell);
    };
    for (const int key : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Left}) {
        press(key);
        EXPECT_TRUE(focusedInView()) << QKeySequence(key).toString().toStdString();
    }
    // Home shows the top of the grid, the first section's header included.
    press(Qt::Key_End);
    press(Qt::Key_Home);
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->minimum());
    EXPECT_GE(grid->sections().first().header.top() - grid->verticalScrollBar()->value(), 0);

    // Page Down goes more than a row down, and every press of it further.
    press(Qt::Key_Home);
    press(Qt::Key_PageDown);
    const qsizetype afterOnePage = ids.indexOf(*coordinator.viewModel()->focusedItemId());
    EXPECT_GT(afterOnePage, grid->columnCount());
    press(Qt::Key_PageDown);
    EXPECT_GT(ids.indexOf(*coordinator.viewModel()->focusedItemId()), afterOnePage);
    EXPECT_TRUE(focusedInView());
}

TEST(HistoryCoordinator, SpaceShowsAndHidesThePreviewOfTheFocusedItem)
{
    HistoryPanelFixture f;
    const QUuid a = f.record(1min);
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(coordinator.handleKeyDown(&space));
    EXPECT_FALSE(coordinator.preview());
    coordinator.viewModel()->setFocusedItemId(a);
    coordinator.handleKeyDown(&space);
    ASSERT_TRUE(coordinator.preview());
    EXPECT_TRUE(coordinator.preview()->hasImage());
    // The panel is an ordinary window, and the preview belongs to it, so the
    // window manager keeps the preview in front of it.
    EXPECT_FALSE(coordinator.panel()->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(waitUntil([&] { return coordinator.preview()->isVisible(); }));
    ASSERT_TRUE(coordinator.preview()->windowHandle());
    EXPECT_EQ(coordinator.preview()->windowHandle()->transientParent(), coordinator.panel()->windowHandle());
    coordinator.handleKeyDown(&space);
    EXPECT_TRUE(waitUntil([&] { return !coordinator.preview(); }));
}

TEST(HistoryCoordinator, TheFrameIsKeptAndAReopeningDuringTheFadeKeepsAWorkingPanel)
{
    QSettings().remove(HistoryCoordinator::frameKey);
    HistoryPanelFixture f;
    f.record(1min);
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    coordinator.panel()->setGeometry(40, 50, 400, 500);
    coordinator.closePanel();
    ASSERT_TRUE(f.settings.flush());
    EXPECT_EQ(QSettings().value(HistoryCoordinator::frameKey).toString(), "{{40, 50}, {400, 500}}");

    // Opened again before the fade ends: the fade's end leaves the new one.
    coordinator.openPanel();
    QPointer<QWidget> reopened = coordinator.panel();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->geometry(), QRect(40, 50, 400, 500));
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(coordinator.panel(), reopened.data());
    ASSERT_TRUE(coordinator.viewModel());
    EXPECT_EQ(coordinator.viewModel()->items().size(), 1);
    EXPECT_TRUE(coordinator.isPanelVisible());

    // The close button closes as Escape does, keeping the frame.
    reopened->close();
    EXPECT_TRUE(waitUntil([&] { return !coordinator.panel(); }));

    // A frame on no screen gives a centred panel.
    f.settings.write({{HistoryCoordinator::frameKey, QStringLiteral("{{90000, 90000}, {400, 500}}")}});
    coordinator.openPanel();
    EXPECT_EQ(coordinator.panel()->size(), HistoryCoordinator::defaultSize);
    f.settings.write({{HistoryCoordinator::frameKey, QVariant()}});
}

TEST(HistoryCoordinator, AStoredFrameIsUsedOnlyWhenItFitsAScreen)
{
    HistoryPanelFixture f;
    f.record(1min);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto at = [](int x, int y, int width = 520, int height = 600) {
        return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(x).arg(y).arg(width).arg(height);
    };
    const struct {
        QString stored;
        std::optional<QRect> used; // none: the centred default
    } cases[] = {
        {"{{40, 50}, {400, 500}}", QRect(40, 50, 400, 500)},
        // Partly off the screen's left edge, its top edge and most of it on.
        {"{{-100, 20}, {400, 500}}", QRect(-100, 20, 400, 500)},
        // Its title bar above the screen.
        {"{{-100, -20}, {400, 500}}", std::nullopt},
        {at(-500, -580), std::nullopt},
        // Only a corner on the screen.
        {at(screen.right() - 19, screen.bottom() - 19), std::nullopt},
        // Its top edge on the screen, but most of it beside or below it.
        {at(screen.right() - 149, 40), std::nullopt},
        {at(40, screen.bottom() - 99), std::nullopt},
        {"{{2147483647, 2147483647}, {2147483647, 2147483647}}", std::nullopt},
        {"{{0, 0}, {100000, 100000}}", std::nullopt},
        {"{{0, 0}, {1e400, 500}}", std::nullopt},
        {"{{-99999999999999999999, 0}, {400, 500}}", std::nullopt},
        {"{{90000, 90000}, {400, 500}}", std::nullopt},
        {"{{0, 0}, {0, 500}}", std::nullopt},
        {"rubbish", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        f.settings.write({{HistoryCoordinator::frameKey, c.stored}});
        HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
        coordinator.openPanel();
        ASSERT_TRUE(coordinator.panel());
        const QRect frame = coordinator.panel()->geometry();
        if (c.used) {
            EXPECT_EQ(frame, *c.used);
        } else {
            EXPECT_EQ(frame.size(), HistoryCoordinator::defaultSize);
            EXPECT_TRUE(screen.contains(frame));
        }
        // What is saved on close is the frame the panel really had.
        coordinator.closePanel();
        EXPECT_EQ(f.settings.value(HistoryCoordinator::frameKey).toString(),
            QStringLiteral("{{%1, %2}, {%3, %4}}")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height()));
    }
    f.settings.write({{HistoryCoordinator::frameKey, QVariant()}});
}

// Filtering and picking several captures work from the keyboard alone: Tab
// reaches the date and Favorites chips, which show the ring and are chosen
// by Space or Return, and in selection mode Space ticks and unticks the
// focused capture, which Delete then removes, and only it.
TEST(HistoryCoordinator, ChipsAreChosenAndCapturesTickedByKeys)
{
    HistoryPanelFixture f;
    const QUuid old = f.record(24h * 40);
    const QUuid second = f.record(2min);
    const QUuid first = f.record(1min);
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    ASSERT_TRUE(waitUntil([&] { return coordinator.panel()->isActiveWindow(); }));
    HistoryPanelView *view = coordinator.panelView();
    HistoryViewModel *model = coordinator.viewModel();
    const auto tabTo = [](QWidget *control) {
        for (int i = 0; i < 16 && QApplication::focusWidget() != control; ++i)
            press(Qt::Key_Tab);
        return QApplication::focusWidget() == control;
    };

    const struct {
        int chip;
        int key;
        HistoryDateFilter chosen;
        int shown;
    } choices[] = {
        {0, Qt::Key_Space, HistoryDateFilter::today, 2},
        {4, Qt::Key_Return, HistoryDateFilter::favorites, 0},
        {3, Qt::Key_Enter, HistoryDateFilter::all, 3},
    };
    for (const auto &c : choices) {
        QAbstractButton *chip = view->filterChips()[c.chip];
        ASSERT_TRUE(tabTo(chip)) << c.chip;
        EXPECT_TRUE(ButtonFocus::showsRing(*chip)) << c.chip;
        press(c.key);
        EXPECT_EQ(model->dateFilter(), c.chosen) << c.chip;
        EXPECT_TRUE(chip->isChecked()) << c.chip;
        EXPECT_EQ(model->filteredItems().size(), c.shown) << c.chip;
    }

    ASSERT_TRUE(tabTo(view->selectionButton()));
    press(Qt::Key_Space);
    ASSERT_TRUE(model->isSelectionMode());
    ASSERT_TRUE(tabTo(view->grid()));
    press(Qt::Key_Home);
    ASSERT_EQ(model->focusedItemId(), first);
    press(Qt::Key_Space);
    EXPECT_EQ(model->selectedIds(), QSet<QUuid>({first}));
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    EXPECT_EQ(model->selectedIds(), QSet<QUuid>({first, second}));
    press(Qt::Key_Space);
    EXPECT_EQ(model->selectedIds(), QSet<QUuid>({first}));
    EXPECT_FALSE(coordinator.preview());
    press(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return !f.store.item(first); }));
    EXPECT_TRUE(f.store.item(second));
    EXPECT_TRUE(f.store.item(old));
}

// The grid takes the keyboard with a capture focused, which the keys then
// act on at once: the first when the panel opens, and the first in view
// again when Tab comes back after the focused one went out of the list (a
// filter that showed nothing), in selection mode too.
TEST(HistoryCoordinator, TheGridTakesTheKeyboardWithACaptureFocused)
{
    HistoryPanelFixture f;
    const QUuid second = f.record(2min);
    const QUuid first = f.record(1min);
    HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
    coordinator.openPanel();
    ASSERT_TRUE(waitUntil([&] { return coordinator.panel()->isActiveWindow(); }));
    HistoryPanelView *view = coordinator.panelView();
    HistoryViewModel *model = coordinator.viewModel();
    ASSERT_EQ(QApplication::focusWidget(), view->grid());
    EXPECT_EQ(model->focusedItemId(), first);
    press(Qt::Key_Return);
    EXPECT_EQ(f.edited, QStringList({*f.store.imagePath(*f.store.item(first))}));

    const auto tabTo = [](QWidget *control) {
        for (int i = 0; i < 16 && QApplication::focusWidget() != control; ++i)
            press(Qt::Key_Tab);
        return QApplication::focusWidget() == control;
    };
    ASSERT_TRUE(tabTo(view->filterChips()[4]));
    press(Qt::Key_Space);
    ASSERT_EQ(model->dateFilter(), HistoryDateFilter::favorites);
    ASSERT_TRUE(tabTo(view->selectionButton()));
    press(Qt::Key_Space);
    ASSERT_TRUE(model->isSelectionMode());
    ASSERT_TRUE(tabTo(view->filterChips()[3]));
    press(Qt::Key_Space);
    ASSERT_EQ(model->filteredItems().size(), 2);
    ASSERT_TRUE(tabTo(view->grid()));
    EXPECT_EQ(model->focusedItemId(), first);
    press(Qt::Key_Space);
    EXPECT_EQ(model->selectedIds(), QSet<QUuid>({first}));
    EXPECT_TRUE(f.store.item(second));
}
