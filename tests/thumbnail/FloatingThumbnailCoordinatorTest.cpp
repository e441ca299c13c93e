#include "ThumbnailFixture.h"

#include "support/SelfDrawingWindow.h"

#include "platform/SettingsWriter.h"

#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailItemView.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailPanelService.h"
#include "thumbnail/FloatingThumbnailView.h"
#include "thumbnail/FloatingThumbnailViewModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

namespace framelark::test {
namespace {

// Hands every event the application filters to a function.
class EventWatch : public QObject
{
public:
    explicit EventWatch(std::function<void(QObject *, QEvent *)> seen)
        : m_seen(std::move(seen))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_seen(watched, event);
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> m_seen;
};

class CoordinatorTest : public ThumbnailFixture
{
protected:
    CoordinatorTest()
    {
        screens.list = {
            {1, {0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true},
            {2, {1280, 0, 640, 1024}, {1280, 0, 640, 1024}, false},
        };
        screens.cursor = {100, 100};
        coordinator = std::make_unique<FloatingThumbnailCoordinator>(services());
        coordinator->hideSettleDelayMs = 0;
    }

    std::shared_ptr<FloatingThumbnailViewModel> present(QColor colour, DisplayID display = 1)
    {
        runTask(coordinator->present(capture(colour, CaptureMode::region({0, 0, 320, 200}, display))));
        return coordinator->viewModels().isEmpty() ? nullptr : coordinator->viewModels().first();
    }

    FloatingThumbnailPanel *panelOf(const std::shared_ptr<FloatingThumbnailViewModel> &vm)
    {
        auto *service = coordinator->panelService(vm->id());
        return service ? service->panel() : nullptr;
    }

    // Top-left of slot `index` on the first screen for a card-sized panel.
    static QPoint slot(int index) { return {20, 1000 - 20 - index * 133 - 125}; }

    // A user who has never captured and never seen the tip. The flags'
    // writer first stores what cards already made handed it, or their flags
    // could land after these are removed.
    void forgetTheTip()
    {
        ASSERT_TRUE(flags.flush());
        QSettings().remove(QStringLiteral("coach.seenThumbnailTip"));
        QSettings().remove(QStringLiteral("coach.completedFirstCapture"));
    }

    // The first card marks the first capture through the settings' writer,
    // which stores it in its own time: the next card asks for the tip only
    // once it is there.
    static bool firstCaptureStored()
    {
        return waitUntil([] { return QSettings().value(QStringLiteral("coach.completedFirstCapture")).toBool(); });
    }

    std::unique_ptr<FloatingThumbnailCoordinator> coordinator;
};

TEST_F(CoordinatorTest, aCaptureBecomesAPanelInTheBottomSlot)
{
    auto vm = present(Qt::red);
    ASSERT_TRUE(vm);
    FloatingThumbnailPanel *panel = panelOf(vm);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(200, 125));
    EXPECT_EQ(panel->pos(), slot(0));
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(coordinator->isFollowingMouse());
}

TEST_F(CoordinatorTest, theFifthCaptureSavesAndEvictsTheOldest)
{
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QList<std::shared_ptr<FloatingThumbnailViewModel>> shown;
    for (const QColor &c : colours)
        shown.append(present(c));
    auto oldest = shown.first();
    const QUuid oldestHistory = *oldest->historyId();
    auto *oldestPanel = panelOf(oldest);
    ASSERT_EQ(oldestPanel->pos(), slot(3));

    auto newest = present(Qt::cyan);
    ASSERT_TRUE(waitUntil([&] { return coordinator->viewModels().size() == 4; }));

    const auto models = coordinator->viewModels();
    EXPECT_EQ(models.first(), newest);
    EXPECT_FALSE(models.contains(oldest));
    EXPECT_FALSE(coordinator->panelService(oldest->id()));
    ASSERT_EQ(exporter.saved.size(), 1);
    EXPECT_EQ(QImage(exporter.saved[0]).pixelColor(5, 5), QColor(Qt::red));
    ASSERT_EQ(history.links.size(), 1);
    EXPECT_EQ(history.links[0].first, oldestHistory);
    for (int i = 0; i < models.size(); ++i)
        EXPECT_EQ(panelOf(models[i])->pos(), slot(i)) << "slot " << i;
}

TEST_F(CoordinatorTest, anEvictedThumbnailWhoseSaveFailsStaysOnScreen)
{
    for (QColor c : {Qt::red, Qt::green, Qt::blue, Qt::yellow})
        present(c);
    auto oldest = coordinator->viewModels().last();
    exporter.failSaves = true;
    present(Qt::cyan);
    ASSERT_TRUE(waitUntil([&] { return !oldest->errorMessage().isEmpty(); }));

    EXPECT_EQ(coordinator->viewModels().size(), 5);
    EXPECT_TRUE(coordinator->viewModels().contains(oldest));
    ASSERT_TRUE(panelOf(oldest));
    EXPECT_TRUE(panelOf(oldest)->isVisible());
    EXPECT_FALSE(oldest->image().isNull());

    // The next capture tries the save again.
    exporter.failSaves = false;
    present(Qt::magenta);
    ASSERT_TRUE(waitUntil([&] { return !coordinator->viewModels().contains(oldest); }));
    EXPECT_EQ(coordinator->viewModels().size(), 4);
    EXPECT_EQ(exporter.saved.size(), 2);
}

// No card: the capture is recorded all the same, and copied only when
// auto-copy is on.
TEST_F(CoordinatorTest, withThumbnailsOffACaptureIsRecordedAndCopiedOnlyWithAutoCopy)
{
    settings.showThumbnail = false;
    for (const bool autoCopy : {false, true}) {
        SCOPED_TRACE(autoCopy ? "auto-copy on" : "auto-copy off");
        settings.autoCopy = autoCopy;
        history.items.clear();
        exporter.copied.clear();
        runTask(coordinator->present(capture(Qt::red)));
        EXPECT_TRUE(coordinator->viewModels().isEmpty());
        ASSERT_EQ(history.items.size(), 1);
        EXPECT_EQ(QImage(history.items[0].imagePath).pixelColor(1, 1), QColor(Qt::red));
        ASSERT_EQ(exporter.copied.size(), autoCopy ? 1 : 0);
        if (autoCopy) {
            EXPECT_EQ(exporter.copied[0].pixelColor(1, 1), QColor(Qt::red));
        }
    }
    // History switched off records nothing.
    history.enabled = false;
    history.items.clear();
    runTask(coordinator->present(capture(Qt::red)));
    EXPECT_TRUE(history.items.isEmpty());
}

// The panel does not wait for the history: it is on the screen while the
// record is still being written, and a dismissal meanwhile is final.
TEST_F(CoordinatorTest, thePanelShowsBeforeTheHistoryRecordIsWritten)
{
    history.held = true;
    QCoro::Task<> presenting = coordinator->present(capture(Qt::red));
    ASSERT_EQ(coordinator->viewModels().size(), 1);
    const auto vm = coordinator->viewModels().first();
    ASSERT_TRUE(panelOf(vm));
    EXPECT_TRUE(panelOf(vm)->isVisible());
    EXPECT_FALSE(vm->historyId());

    coordinator->dismiss(vm->id());
    history.held = false;
    runTask(std::move(presenting));
    EXPECT_EQ(history.items.size(), 1);
    EXPECT_TRUE(coordinator->viewModels().isEmpty());
    EXPECT_TRUE(vm->image().isNull());
    EXPECT_FALSE(vm->historyId());
}

TEST_F(CoordinatorTest, anUnusableCaptureShowsNoPanel)
{
    history.enabled = false;
    runTask(coordinator->present(capture(Qt::red).withImage(QImage())));
    EXPECT_TRUE(coordinator->viewModels().isEmpty());
    EXPECT_FALSE(coordinator->isFollowingMouse());
}

TEST_F(CoordinatorTest, dismissingClosesTheGapAndTheLastOneStopsFollowingTheMouse)
{
    auto first = present(Qt::red);
    auto second = present(Qt::green);
    EXPECT_EQ(panelOf(first)->pos(), slot(1));

    second->dismiss();
    coordinator->dismiss(second->id());
    EXPECT_EQ(coordinator->viewModels().size(), 1);
    EXPECT_TRUE(second->image().isNull());
    EXPECT_EQ(panelOf(first)->pos(), slot(0));

    first->dismiss();
    EXPECT_TRUE(coordinator->viewModels().isEmpty());
    EXPECT_FALSE(coordinator->isFollowingMouse());
}

TEST_F(CoordinatorTest, countdownEndClosesThePanel)
{
    settings.delay = 1;
    auto vm = present(Qt::red);
    timers.made.last()->fire(10);
    ASSERT_TRUE(waitUntil([&] { return coordinator->viewModels().isEmpty(); }));
    EXPECT_EQ(exporter.saved.size(), 1);
    EXPECT_EQ(history.links.size(), 1);
}

TEST_F(CoordinatorTest, hiddenDuringACaptureAndBackAfterIt)
{
    settings.delay = 2;
    auto a = present(Qt::red);
    auto b = present(Qt::green);
    timers.made[0]->fire(5);

    runTask(coordinator->hideAllTemporarily());
    EXPECT_FALSE(panelOf(a)->isVisible());
    EXPECT_FALSE(panelOf(b)->isVisible());
    timers.made[0]->fire(50);
    EXPECT_NEAR(a->remainingTime(), 1.5, 1e-9);

    coordinator->restoreHidden();
    EXPECT_TRUE(panelOf(a)->isVisible());
    EXPECT_TRUE(panelOf(b)->isVisible());
    EXPECT_EQ(panelOf(a)->pos(), slot(1));
    timers.made[0]->fire(1);
    EXPECT_NEAR(a->remainingTime(), 1.4, 1e-9);
}

// The capture goes on once the screen shows no card, not after a fixed
// pause: at once with none on the screen, and over a window that draws
// itself, once that window has drawn where the card was.
TEST_F(CoordinatorTest, hidingLastsUntilTheScreenShowsNoCard)
{
    coordinator->hideSettleDelayMs = 3'600'000;
    {
        QCoro::Task<> hiding = coordinator->hideAllTemporarily();
        EXPECT_TRUE(hiding.isReady()) << "waited with no card on the screen";
    }

    SelfDrawingWindow beneath(QRect(0, 700, 500, 300), QColor(30, 160, 60));
    auto vm = present(Qt::red);
    const QRect card = panelOf(vm)->frameGeometry();
    ASSERT_TRUE(waitUntil([&] { return screenPixel(card.center()) != beneath.colour(); }));
    bool hidden = false;
    const auto hide = [&]() -> QCoro::Task<> {
        co_await coordinator->hideAllTemporarily();
        hidden = true;
    };
    QCoro::Task<> hiding = hide();
    ASSERT_TRUE(waitUntil([&] { return !beneath.exposed().isEmpty(); }));
    ASSERT_TRUE(catchUpWithServer());
    EXPECT_FALSE(hidden) << "the screen still shows the card";

    beneath.drawExposed();
    ASSERT_TRUE(waitUntil([&] { return hidden; }));
    EXPECT_EQ(screenPixel(card.center()), beneath.colour());
    coordinator->restoreHidden();
    EXPECT_TRUE(panelOf(vm)->isVisible());
}

TEST_F(CoordinatorTest, editorRoundTrip)
{
    settings.delay = 3;
    auto vm = present(Qt::red);
    vm->edit();
    ASSERT_EQ(editor.opened, 1);
    EXPECT_EQ(editor.openedImage.pixelColor(1, 1), QColor(Qt::red));

    // A second thumbnail asks while the editor keeps its picture: the editor
    // comes forward, and the card is handed back working, counting down and
    // ready to edit once the editor is free.
    auto other = present(Qt::blue);
    other->edit();
    EXPECT_EQ(editor.opened, 1);
    EXPECT_EQ(editor.broughtToFront, 1);
    EXPECT_EQ(other->thumbnailState(), ThumbnailState::preview);
    EXPECT_TRUE(other->isCountingDown());

    editor.finish(picture(Qt::yellow));
    EXPECT_EQ(vm->thumbnailState(), ThumbnailState::preview);
    EXPECT_EQ(vm->image().pixelColor(1, 1), QColor(Qt::yellow));
    EXPECT_TRUE(vm->isCountingDown());
    // The history holds what the card shows.
    const ThumbnailHistory::Record recorded = history.items[0];
    ASSERT_TRUE(waitUntil([&] { return history.replaced.contains(recorded.id); }));
    EXPECT_EQ(QImage(recorded.imagePath).pixelColor(1, 1), QColor(Qt::yellow));

    vm->edit();
    editor.close();
    EXPECT_EQ(vm->thumbnailState(), ThumbnailState::preview);
    EXPECT_EQ(vm->image().pixelColor(1, 1), QColor(Qt::yellow));

    // A thumbnail dismissed while its editor is open never loses the edit:
    // the edited picture comes back as a new card.
    other->dismiss();
    vm->edit();
    vm->dismiss();
    ASSERT_TRUE(waitUntil([&] { return coordinator->viewModels().isEmpty(); }));
    editor.finish(picture(Qt::black));
    EXPECT_TRUE(vm->image().isNull());
    ASSERT_TRUE(waitUntil([&] { return coordinator->viewModels().size() == 1; }));
    const auto returned = coordinator->viewModels().first();
    EXPECT_EQ(returned->image().pixelColor(1, 1), QColor(Qt::black));
    // ...on the capture's own history item, which now holds it.
    ASSERT_TRUE(waitUntil([&] { return returned->historyId().has_value(); }));
    EXPECT_EQ(history.items.size(), 2);
    EXPECT_EQ(*returned->historyId(), recorded.id);
    EXPECT_EQ(QImage(recorded.imagePath).pixelColor(1, 1), QColor(Qt::black));
}

TEST_F(CoordinatorTest, redactionAskedWhileAnEditorIsOpenIsNotLeftPending)
{
    auto vm = present(Qt::red);
    vm->edit();
    auto other = present(Qt::blue);
    editor.setPendingAutoRedact(true); // as the card's Redact sets it
    other->edit();
    EXPECT_EQ(editor.opened, 1);
    EXPECT_FALSE(editor.pendingAutoRedact());
}

TEST_F(CoordinatorTest, theStackFollowsThePointerToAnotherScreen)
{
    auto a = present(Qt::red);
    auto b = present(Qt::green, 2);
    EXPECT_EQ(panelOf(b)->pos(), QPoint(1280 + 20, 1024 - 20 - 125));
    EXPECT_EQ(panelOf(a)->pos(), slot(1));

    screens.cursor = {1500, 500};
    coordinator->followMouseScreen();
    EXPECT_EQ(coordinator->currentScreen(), DisplayID(2));
    EXPECT_EQ(panelOf(a)->pos(), QPoint(1280 + 20, 1024 - 20 - 133 - 125));
    EXPECT_EQ(panelOf(b)->pos(), QPoint(1280 + 20, 1024 - 20 - 125));

    screens.cursor = {10, 10};
    coordinator->followMouseScreen();
    EXPECT_EQ(panelOf(a)->pos(), slot(1));
    EXPECT_EQ(panelOf(b)->pos(), slot(0));
}

TEST_F(CoordinatorTest, panelKeys)
{
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *expected; // "copy", "save", "saveAs", "dismiss" or "" for none
    };
    const QList<Case> cases = {
        {"C", Qt::Key_C, Qt::NoModifier, "copy"},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "copy"},
        {"S", Qt::Key_S, Qt::NoModifier, "save"},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "save"},
        {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "saveAs"},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "dismiss"},
        {"Shift+S", Qt::Key_S, Qt::ShiftModifier, ""},
        {"Alt+C", Qt::Key_C, Qt::AltModifier, ""},
        {"Ctrl+Escape", Qt::Key_Escape, Qt::ControlModifier, ""},
    };
    FloatingThumbnailPanel panel(false, windowHints);
    QString called;
    panel.onCopy = [&] { called = QStringLiteral("copy"); };
    panel.onSave = [&] { called = QStringLiteral("save"); };
    panel.onSaveAs = [&] { called = QStringLiteral("saveAs"); };
    panel.onDismiss = [&] { called = QStringLiteral("dismiss"); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        called.clear();
        QTest::keyClick(&panel, c.key, c.modifiers);
        EXPECT_EQ(called, QString::fromLatin1(c.expected));
    }
}

TEST_F(CoordinatorTest, keysOnAPanelActOnItsThumbnail)
{
    auto vm = present(Qt::red);
    FloatingThumbnailPanel *panel = panelOf(vm);
    EXPECT_FALSE(panel->isActiveWindow());
    // A click on the picture gives the panel the keyboard.
    QTest::mouseClick(panel->childAt(100, 60), Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_TRUE(waitUntil([&] { return panel->isActiveWindow(); }));
    QTest::keyClick(panel, Qt::Key_S);
    QTest::keyClick(panel, Qt::Key_S);
    ASSERT_TRUE(waitUntil([&] { return coordinator->viewModels().isEmpty(); }));
    QTest::qWait(30);
    EXPECT_EQ(exporter.saved.size(), 1);
}

// The program's thumbnail panels, shown or not.
QList<FloatingThumbnailPanel *> thumbnailPanels()
{
    QList<FloatingThumbnailPanel *> panels;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *panel = qobject_cast<FloatingThumbnailPanel *>(widget))
            panels.append(panel);
    return panels;
}

// A card's window is made on the server with a score of requests and round
// trips; a card that went hands its window to the next, which then holds
// only its own picture and answers only for its own thumbnail.
TEST_F(CoordinatorTest, aCardThatWentLendsItsWindowToTheNext)
{
    auto first = present(Qt::red);
    const WId window = panelOf(first)->winId();
    first->dismiss();
    ASSERT_TRUE(coordinator->viewModels().isEmpty());

    auto second = present(Qt::green);
    FloatingThumbnailPanel *panel = panelOf(second);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->winId(), window);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), slot(0));
    EXPECT_EQ(panel->size(), QSize(200, 125));
    EXPECT_EQ(panel->layout()->count(), 1);
    EXPECT_EQ(panel->grab().toImage().pixelColor(panel->rect().center()), QColor(Qt::green));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(coordinator->viewModels().isEmpty());
    EXPECT_FALSE(panel->isVisible());
}

// The first card of all has its window made while the capture runs, not
// after the selection.
TEST_F(CoordinatorTest, aCaptureReadiesItsCardsWindow)
{
    const QList<FloatingThumbnailPanel *> before = thumbnailPanels();
    const auto made = [&] {
        QList<FloatingThumbnailPanel *> panels = thumbnailPanels();
        panels.removeIf([&](FloatingThumbnailPanel *panel) { return before.contains(panel); });
        return panels;
    };
    runTask(coordinator->hideAllTemporarily());
    ASSERT_TRUE(waitUntil([&] { return made().size() == 1; }));
    FloatingThumbnailPanel *ready = made().first();
    EXPECT_FALSE(ready->isVisible());
    coordinator->restoreHidden();

    auto vm = present(Qt::red);
    EXPECT_EQ(panelOf(vm), ready);
    EXPECT_TRUE(ready->isVisible());
    EXPECT_EQ(made().size(), 1);
}

// Cards shown together each have a window; once they went, one window is
// kept for the next card and the others go.
TEST_F(CoordinatorTest, cardsShownTogetherHaveAWindowEachAndOneIsKept)
{
    const QList<FloatingThumbnailPanel *> before = thumbnailPanels();
    auto a = present(Qt::red);
    auto b = present(Qt::green);
    const WId windowOfA = panelOf(a)->winId();
    const WId windowOfB = panelOf(b)->winId();
    EXPECT_NE(windowOfA, windowOfB);
    a->dismiss();
    b->dismiss();

    auto c = present(Qt::blue);
    const WId windowOfC = panelOf(c)->winId();
    EXPECT_TRUE(windowOfC == windowOfA || windowOfC == windowOfB);
    EXPECT_TRUE(waitUntil([&] {
        QList<FloatingThumbnailPanel *> panels = thumbnailPanels();
        panels.removeIf([&](FloatingThumbnailPanel *panel) { return before.contains(panel); });
        return panels == QList<FloatingThumbnailPanel *> {panelOf(c)};
    }));
}

// A window is translucent or not from the moment it is made: one kept from
// before a compositor came would show square, black corners.
TEST_F(CoordinatorTest, aKeptWindowIsNotUsedOnceACompositorCame)
{
    auto first = present(Qt::red);
    const WId window = panelOf(first)->winId();
    ASSERT_FALSE(panelOf(first)->translucent());
    first->dismiss();

    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    QWidget compositor;
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr);
    ASSERT_TRUE(atom);
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    xcb_set_selection_owner(c, xcb_window_t(compositor.winId()), selection, XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto leave = qScopeGuard([&] {
        xcb_set_selection_owner(c, XCB_NONE, selection, XCB_CURRENT_TIME);
        xcb_flush(c);
        EXPECT_TRUE(waitUntil([this] { return !desktopCompositor.isActive(); }));
    });
    ASSERT_TRUE(waitUntil([this] { return desktopCompositor.isActive(); }));

    auto second = present(Qt::green);
    EXPECT_NE(panelOf(second)->winId(), window);
    EXPECT_TRUE(panelOf(second)->translucent());
    second->dismiss();
}

TEST_F(CoordinatorTest, dragShrinksThePanelAboutItsCentreAndRestoresIt)
{
    auto vm = present(Qt::red);
    FloatingThumbnailPanel *panel = panelOf(vm);
    const QRect before = panel->geometry();
    coordinator->panelDragStateChanged(vm->id(), true);
    EXPECT_EQ(panel->size(), QSize(170, 106));
    EXPECT_NEAR(QRectF(panel->geometry()).center().x(), QRectF(before).center().x(), 1);
    coordinator->panelDragStateChanged(vm->id(), false);
    EXPECT_EQ(panel->geometry(), before);
}

} // namespace
} // namespace framelark::test

namespace framelark::test {
namespace {

TEST_F(CoordinatorTest, theFirstCaptureTipShowsFromTheSecondThumbnailUntilDismissed)
{
    forgetTheTip();
    const auto itemOf = [&](const std::shared_ptr<FloatingThumbnailViewModel> &vm) {
        return static_cast<FloatingThumbnailItemView *>(panelOf(vm)->content());
    };

    auto first = present(Qt::red);
    EXPECT_FALSE(itemOf(first)->tip());
    EXPECT_TRUE(firstCaptureStored());

    auto second = present(Qt::green);
    QWidget *tip = itemOf(second)->tip();
    ASSERT_TRUE(tip);
    FloatingThumbnailPanel *panel = panelOf(second);
    EXPECT_GT(panel->height(), 125 + 8);
    // The card keeps its slot; the tip hangs below it.
    EXPECT_EQ(panel->y() + panel->height(), 1000 - 20);
    {
        const QString dir = qEnvironmentVariable("FRAMELARK_SHOT_DIR", testTempDir());
        panel->grab().save(QDir(dir).filePath(QStringLiteral("card-tip.png")));
    }

    QAbstractButton *close = tip->findChild<QAbstractButton *>();
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(flags.flush());
    EXPECT_TRUE(QSettings().value(QStringLiteral("coach.seenThumbnailTip")).toBool());
    EXPECT_FALSE(itemOf(second)->tip());
    EXPECT_EQ(panel->size(), QSize(200, 125));
    EXPECT_EQ(panel->pos(), slot(0));

    auto third = present(Qt::blue);
    EXPECT_FALSE(itemOf(third)->tip());
}

// A card with the tip under it is taller; the stack makes room for it, and
// only one card shows the tip, which counts as seen once its card goes.
TEST_F(CoordinatorTest, cardsNeverOverlapAndTheTipShowsOnOneCard)
{
    forgetTheTip();
    present(Qt::red);
    ASSERT_TRUE(firstCaptureStored());
    for (QColor c : {Qt::green, Qt::blue, Qt::yellow})
        present(c);
    const auto models = coordinator->viewModels();
    ASSERT_EQ(models.size(), 4);

    QList<QRect> frames;
    int tips = 0;
    for (const auto &vm : models) {
        frames.append(panelOf(vm)->geometry());
        tips += static_cast<FloatingThumbnailItemView *>(panelOf(vm)->content())->tip() ? 1 : 0;
    }
    EXPECT_EQ(tips, 1);
    {
        QTest::qWait(50);
        const QString dir = qEnvironmentVariable("FRAMELARK_SHOT_DIR", testTempDir());
        QGuiApplication::primaryScreen()
            ->grabWindow(0, 0, 1000 - 720, 300, 720)
            .save(QDir(dir).filePath(QStringLiteral("stack-tip.png")));
    }
    for (int i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(QRect(0, 0, 1280, 1000).contains(frames[i])) << "card " << i;
        for (int j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(frames[i].intersects(frames[j])) << "cards " << i << " and " << j;
    }

    // The card with the tip (the second capture, third from the bottom) goes.
    auto withTip = models[2];
    ASSERT_TRUE(static_cast<FloatingThumbnailItemView *>(panelOf(withTip)->content())->tip());
    withTip->dismiss();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QSettings().value(QStringLiteral("coach.seenThumbnailTip")).toBool();
    }));
    auto later = present(Qt::cyan);
    EXPECT_FALSE(static_cast<FloatingThumbnailItemView *>(panelOf(later)->content())->tip());
}

TEST_F(CoordinatorTest, theRedactButtonAsksTheEditorForAutomaticRedaction)
{
    auto vm = present(Qt::red);
    auto *item = static_cast<FloatingThumbnailItemView *>(panelOf(vm)->content());
    // With an editor to open, the card offers Redact beside Edit.
    item->card()->setHovered(true);
    const auto buttons = item->card()->findChildren<QAbstractButton *>();
    const auto redact = std::find_if(
        buttons.cbegin(), buttons.cend(), [](QAbstractButton *b) { return b->accessibleName() == "Redact"; });
    ASSERT_NE(redact, buttons.cend());
    EXPECT_TRUE((*redact)->isVisible());
    item->card()->setHovered(false);

    item->card()->onAutoRedact();
    EXPECT_TRUE(editor.autoRedact);
    EXPECT_EQ(editor.opened, 1);
    EXPECT_EQ(vm->thumbnailState(), ThumbnailState::editing);
}

TEST_F(CoordinatorTest, panelsSlideInFromTheLeft)
{
    coordinator->setAnimated(true);
    // Every place a panel takes on its way, from its first: under load the
    // slide may be under way before the test looks.
    QList<QPoint> places;
    const auto watch = std::make_unique<EventWatch>([&](QObject *watched, QEvent *event) {
        if (event->type() == QEvent::Move && qobject_cast<FloatingThumbnailPanel *>(watched))
            places << static_cast<QWidget *>(watched)->pos();
    });
    qApp->installEventFilter(watch.get());
    auto vm = present(Qt::red);
    QPointer<FloatingThumbnailPanel> panel = panelOf(vm);
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.first(), slot(0) - QPoint(200 + 20, 0));
    EXPECT_TRUE(waitUntil([&] { return panel->pos() == slot(0); }));

    // It slides out to the left with its picture; then the picture goes and
    // the panel is left hidden for the next card.
    QPointer<FloatingThumbnailItemView> item = static_cast<FloatingThumbnailItemView *>(panel->content());
    vm->dismiss();
    EXPECT_TRUE(vm->image().isNull());
    EXPECT_TRUE(item->card()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !item; }));
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_LT(places.last().x(), slot(0).x() - 100) << "it did not slide out to the left";
}

// Whether cards slide is the coordinator's own: another one that slides its
// cards leaves this one's standing where they end at once.
TEST_F(CoordinatorTest, theSlidesAreSwitchedForEachCoordinatorAlone)
{
    FloatingThumbnailCoordinator sliding(services());
    sliding.setAnimated(true);
    runTask(sliding.present(capture(Qt::red)));
    ASSERT_TRUE(sliding.isAnimated());
    ASSERT_FALSE(coordinator->isAnimated());

    auto vm = present(Qt::blue);
    EXPECT_EQ(panelOf(vm)->pos(), slot(0));
    EXPECT_EQ(panelOf(vm)->windowOpacity(), 1.0);
}

} // namespace
} // namespace framelark::test

namespace framelark::test {
namespace {

// The stack as it stands on the screen (masks and all), for a person to check.
TEST_F(CoordinatorTest, stackOnTheScreen)
{
    settings.delay = 4;
    for (QColor c : {Qt::red, Qt::darkGreen, Qt::blue})
        present(c);
    auto top = coordinator->viewModels().first();
    top->setHovered(true);
    auto *item = static_cast<FloatingThumbnailItemView *>(panelOf(top)->content());
    item->card()->setHovered(true);
    timers.made[0]->fire(20);
    coordinator->viewModels()[1]->edit();
    // The newest (blue, hovered) sits in the bottom slot, the oldest (red) on
    // top; outside the rounded corners the desktop shows through. The panels
    // paint in their own time: wait until the screen shows them.
    QImage shot;
    const auto drawn = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 1000 - 450, 300, 450).toImage();
        return shot.pixelColor(20 + 100, 450 - 20 - 62).blue() > 150
            && shot.pixelColor(20 + 100, 450 - 20 - 2 * 133 - 62).red() > 200
            && shot.pixelColor(20, 450 - 20 - 1) == shot.pixelColor(5, 5);
    };
    const bool shown = waitUntil(drawn);
    const QString dir = qEnvironmentVariable("FRAMELARK_SHOT_DIR", testTempDir());
    ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("stack.png"))));
    EXPECT_TRUE(shown) << "bottom slot " << shot.pixelColor(20 + 100, 450 - 20 - 62).name().toStdString()
                       << ", top slot " << shot.pixelColor(20 + 100, 450 - 20 - 2 * 133 - 62).name().toStdString()
                       << ", corner " << shot.pixelColor(20, 450 - 20 - 1).name().toStdString() << ", desktop "
                       << shot.pixelColor(5, 5).name().toStdString();
}

} // namespace
} // namespace framelark::test

namespace framelark::test {
namespace {

TEST_F(CoordinatorTest, aThumbnailEndingDuringItsDragKeepsItsPanelUntilTheDragIsOver)
{
    settings.delay = 1;
    auto vm = present(Qt::red);
    QPointer<FloatingThumbnailPanel> panel = panelOf(vm);
    coordinator->panelDragStateChanged(vm->id(), true);
    timers.made.last()->fire(20);
    EXPECT_DOUBLE_EQ(vm->remainingTime(), 1);

    vm->dismiss();
    EXPECT_TRUE(coordinator->viewModels().isEmpty());
    QTest::qWait(20);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());

    coordinator->panelDragStateChanged(vm->id(), false);
    // Deferred deletions wait for an event loop; the test body runs outside one.
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !panel;
    }));
}

} // namespace
} // namespace framelark::test
