#include "OverlayTestSupport.h"

#include "capture/MagnifierView.h"
#include "capture/RegionSelectorCoordinator.h"
#include "capture/RegionSelectorPanel.h"
#include "capture/RegionSelectorView.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11KeyEventPointer.h"
#include "platform/X11OverlaySurface.h"
#include "platform/X11OwnWindows.h"
#include "platform/X11Screens.h"
#include "support/SelfDrawingWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

using namespace framelark;
using namespace framelark::test;

namespace {

using Selection = std::optional<RegionSelectionResult>;

QColor dimmedColor(const QColor &c)
{
    // Black at 40 % over the colour.
    return QColor(qRound(c.red() * 0.6), qRound(c.green() * 0.6), qRound(c.blue() * 0.6));
}

bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

struct PanelsAtResult {
    bool done = false;
    int shown = -1;
    int existing = -1;
};

// Counts the selection panels when the caller gets the result back.
QCoro::Task<void> countPanelsAtResult(RegionSelectorCoordinator *coordinator, std::shared_ptr<PanelsAtResult> counts)
{
    co_await coordinator->selectRegion();
    counts->shown = 0;
    counts->existing = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!qobject_cast<RegionSelectorPanel *>(widget))
            continue;
        ++counts->existing;
        counts->shown += widget->isVisible();
    }
    counts->done = true;
}

class RegionSelectorTest : public OverlayTest<Selection>
{
protected:
    static void SetUpTestSuite() { scene = new DesktopScene; }
    static void TearDownTestSuite()
    {
        delete scene;
        scene = nullptr;
    }

    void SetUp() override { input.moveTo(100, 100); }

    void TearDown() override
    {
        coordinator.cancel();
        waitForClosing();
    }

    void open()
    {
        openWith(coordinator.selectRegion(), [this] { return coordinator.isReady(); });
    }

    RegionSelectorView *view() const { return coordinator.keyView(); }

    static inline DesktopScene *scene = nullptr;
    X11Screens screens;
    X11DisplayCapture displayCapture {screens};
    CountingDisplayCapture capture {displayCapture};
    XTestInput input;
    OverlaySession overlays;
    X11OwnWindows ownWindows;
    X11OverlaySurfaces surfaces;
    X11KeyEventPointers keyPointers;
    RegionSelectorCoordinator coordinator {screens, capture, ownWindows, overlays, surfaces, keyPointers};
};

} // namespace

TEST_F(RegionSelectorTest, DragGivesTheRectangleInGlobalCoordinatesAndReleasesTheInput)
{
    open();
    ASSERT_EQ(coordinator.panels().size(), 1);
    EXPECT_FALSE(input.canGrabKeyboard());
    EXPECT_FALSE(input.canGrabPointer());

    input.drag({200, 150}, {520, 400});
    const Selection selection = result();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->rect, (Rect {200, 150, 320, 250}));
    EXPECT_EQ(selection->delay, 0);
    EXPECT_TRUE(coordinator.panels().isEmpty());
    EXPECT_TRUE(input.canGrabKeyboard());
    EXPECT_TRUE(input.canGrabPointer());
}

// The caller goes on (to its pause and its capture) with the panels off the
// screen; giving their memory back waits until then.
TEST_F(RegionSelectorTest, TheResultComesWithThePanelsHiddenAndTheyGoAfterwards)
{
    auto counts = std::make_shared<PanelsAtResult>();
    QCoro::Task<void> counting = countPanelsAtResult(&coordinator, counts);
    ASSERT_TRUE(waitUntil([this] { return coordinator.isReady(); }));
    input.drag({200, 150}, {520, 400});
    ASSERT_TRUE(waitUntil([&] { return counts->done; }));
    EXPECT_EQ(counts->shown, 0);
    EXPECT_EQ(counts->existing, 1);
    EXPECT_TRUE(waitUntil([] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<RegionSelectorPanel *>(widget))
                return false;
        return true;
    }));
}

// The frozen screen goes with the caller's result: nothing of the overlay
// keeps a screen's picture (33 MB at 3840x2160) until the next selection.
TEST_F(RegionSelectorTest, TheFrozenScreenIsTheCallersAlone)
{
    open();
    input.drag({200, 150}, {520, 400});
    Selection selection = result();
    outcome->value.reset();
    ASSERT_TRUE(selection);
    const QImage frozen = std::exchange(selection->frozenScreen, QImage());
    ASSERT_FALSE(frozen.isNull());
    selection.reset();
    EXPECT_TRUE(waitUntil([&] { return frozen.isDetached(); }));
}

// After a choice the capture waits for the overlay to be gone from the
// screen within the selection: over a window that draws itself, until that
// window has drawn there again (the screen keeps the overlay's pixels, its
// frame around the selection among them, until then).
TEST_F(RegionSelectorTest, TheOverlayIsGoneOnceTheSelectionIsDrawnAgain)
{
    using namespace std::chrono_literals;
    SelfDrawingWindow beneath(
        QRect(150, 100, 500, 400), QColor(30, 160, 60), SelfDrawingWindow::Stacking::aboveOthers);
    open();
    input.drag({200, 150}, {520, 400});
    ASSERT_TRUE(result());
    const QRect selection(200, 150, 320, 250);
    bool gone = false;
    const auto waitForIt = [&]() -> QCoro::Task<> {
        co_await coordinator.overlayGone(1h, selection);
        gone = true;
    };
    QCoro::Task<> waiting = waitForIt();
    ASSERT_TRUE(waitUntil([&] { return beneath.exposed().contains(selection); }));
    ASSERT_TRUE(catchUpWithServer());
    EXPECT_FALSE(gone);

    beneath.drawExposed();
    ASSERT_TRUE(waitUntil([&] { return gone; }));
    EXPECT_EQ(screenPixel(selection.topLeft()), beneath.colour());
}

TEST_F(RegionSelectorTest, ReleaseCompletesOnlyAboveTenByTen)
{
    const struct {
        QPoint to;
        bool completes;
    } cases[] = {
        {{311, 311}, true},
        {{310, 500}, false},
        {{500, 310}, false},
        {{289, 289}, true},
    };
    for (const auto &c : cases) {
        open();
        input.drag({300, 300}, c.to);
        EXPECT_EQ(finished(c.completes ? 15000 : 300), c.completes) << c.to.x() << "," << c.to.y();
        if (!c.completes) {
            // The small rectangle stays; Return takes it as it is.
            input.tap(keysym::returnKey);
            const Selection selection = result();
            ASSERT_TRUE(selection);
            const QRect expected = QRect(QPoint(300, 300), c.to).normalized();
            EXPECT_EQ(
                selection->rect, (Rect {300, 300, double(std::abs(c.to.x() - 300)), double(std::abs(c.to.y() - 300))}))
                << expected.width();
        }
        waitUntil([] { return false; }, 20);
    }
}

TEST_F(RegionSelectorTest, ReturnNeedsAStartAndAClickGivesAnEmptyRectangle)
{
    open();
    input.tap(keysym::returnKey);
    EXPECT_FALSE(finished(300));
    input.click(640, 480);
    EXPECT_FALSE(finished(200));
    input.tap(keysym::returnKey);
    const Selection selection = result();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->rect, (Rect {640, 480, 0, 0}));
}

TEST_F(RegionSelectorTest, AltMakesASquareAnchoredAtTheStart)
{
    const struct {
        QPoint to;
        Rect expected;
    } cases[] = {
        {{160, 130}, {100, 100, 60, 60}},
        {{40, 130}, {40, 100, 60, 60}},
    };
    for (const auto &c : cases) {
        open();
        input.keyDown(keysym::altLeft);
        input.drag({100, 100}, c.to);
        input.keyUp(keysym::altLeft);
        const Selection selection = result();
        ASSERT_TRUE(selection);
        EXPECT_EQ(selection->rect, c.expected);
        waitUntil([] { return false; }, 20);
    }
}

// Read step by step, each step seen before the next, and all at once, as on
// a desktop too busy to read its input in time: Qt then merges the motion
// queued before the key into the one after it, and the move must still start
// where the pointer was when Space went down.
TEST_F(RegionSelectorTest, SpaceMovesTheRectangle)
{
    for (const bool atOnce : {false, true}) {
        open();
        const auto state = [this] { return view()->selectionState(); };
        const auto step = [&](const std::function<void()> &send, const std::function<bool()> &seen) {
            send();
            if (!atOnce) {
                ASSERT_TRUE(waitUntil(seen));
            }
        };
        const auto moves = [&] {
            step([&] { input.moveTo(300, 300); }, [&] { return state().currentPoint == Point {300, 300}; });
            step([&] { input.press(); }, [&] { return state().isDragging; });
            step([&] { input.moveTo(400, 380); }, [&] { return state().currentPoint == Point {400, 380}; });
            step([&] { input.moveTo(500, 450); }, [&] { return state().currentPoint == Point {500, 450}; });
            step([&] { input.keyDown(keysym::space); }, [&] { return state().isMovingSelection; });
            step([&] { input.moveTo(515, 440); }, [&] { return state().selectionOffset == Point {15, -10}; });
            step([&] { input.moveTo(530, 430); }, [&] { return state().selectionOffset == Point {30, -20}; });
            if (!atOnce)
                saveShot(grabRoot(), QStringLiteral("region-moving"));
            input.release();
            input.keyUp(keysym::space);
        };
        if (atOnce)
            input.deliverAtOnce(moves);
        else
            moves();
        const Selection selection = result();
        ASSERT_TRUE(selection) << (atOnce ? "at once" : "step by step");
        EXPECT_EQ(selection->rect, (Rect {330, 280, 200, 150})) << (atOnce ? "at once" : "step by step");
        waitForClosing();
    }
}

TEST_F(RegionSelectorTest, SpaceReleasedBeforeTheMouseDropsTheMove)
{
    open();
    input.moveTo(300, 300);
    input.press();
    input.moveTo(500, 450);
    input.keyDown(keysym::space);
    input.moveTo(530, 430);
    input.keyUp(keysym::space);
    input.moveTo(540, 460);
    input.release();
    const Selection selection = result();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->rect, (Rect {300, 300, 240, 160}));
}

TEST_F(RegionSelectorTest, EscapeCancelsAndGivesTheInputBack)
{
    // The user's window keeps the focus throughout.
    std::unique_ptr<QWidget> userWindow(
        showColoredWindow(QRect(1500, 800, 300, 200), QColor(90, 90, 200), QStringLiteral("User")));
    const unsigned focused = unsigned(userWindow->winId());
    input.setInputFocus(focused);
    open();
    EXPECT_EQ(input.inputFocus(), focused);
    input.moveTo(300, 300);
    input.press();
    input.moveTo(400, 400);
    input.keyDown(keysym::controlLeft);
    ASSERT_TRUE(waitUntil([this] { return view()->magnifierView() != nullptr; }));
    input.tap(keysym::escape);
    input.keyUp(keysym::controlLeft);
    input.release();
    EXPECT_FALSE(result());
    EXPECT_TRUE(coordinator.panels().isEmpty());
    EXPECT_TRUE(input.canGrabKeyboard());
    EXPECT_TRUE(input.canGrabPointer());
    EXPECT_EQ(input.inputFocus(), focused);
}

TEST_F(RegionSelectorTest, SecondSelectionIsRefusedWhileOneIsOpen)
{
    open();
    auto second = std::make_shared<Outcome<Selection>>();
    QCoro::Task<void> secondRun = collect(coordinator.selectRegion(), second);
    ASSERT_TRUE(waitUntil([&] { return second->done; }, 1000));
    EXPECT_FALSE(*second->value);

    // The first goes on undisturbed, input included.
    EXPECT_TRUE(coordinator.isReady());
    EXPECT_EQ(coordinator.panels().size(), 1);
    input.drag({100, 100}, {300, 200});
    const Selection selection = result();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->rect, (Rect {100, 100, 200, 100}));
}

TEST_F(RegionSelectorTest, DrawsTheFrozenScreenDimmedWithTheSelectionClearAndItsSizeBelow)
{
    open();
    QImage idle = grabRoot();
    saveShot(idle, QStringLiteral("region-idle"));
    // Dimmed everywhere, the crosshair around the pointer.
    const QPoint inBlock(450, 320);
    EXPECT_TRUE(near(idle.pixelColor(inBlock), dimmedColor(DesktopScene::colorAt(inBlock))))
        << idle.pixelColor(inBlock).name().toStdString();
    EXPECT_GT(idle.pixelColor(100, 93).lightness(), 180) << "no crosshair above the pointer";

    input.moveTo(280, 180);
    input.press();
    input.moveTo(400, 300);
    input.moveTo(600.7, 430.2);
    // The moves arrive one by one; the label follows the last one.
    ASSERT_TRUE(waitUntil([this] { return view()->dimensionLabelText() == QStringLiteral(" 320 \u00D7 250 "); }))
        << view()->dimensionLabelText().value_or(QStringLiteral("no label")).toStdString();
    const QRectF label = *view()->dimensionLabelRect();
    EXPECT_NEAR(label.center().x(), 440, 0.5);
    EXPECT_NEAR(label.top(), 430 + 8, 0.01);

    waitUntil([] { return false; }, 50);
    const QImage dragging = grabRoot();
    saveShot(dragging, QStringLiteral("region-drag"));
    // Inside: the screen as it was; outside: dimmed.
    EXPECT_EQ(dragging.pixelColor(inBlock), DesktopScene::colorAt(inBlock));
    EXPECT_TRUE(near(dragging.pixelColor(QPoint(250, 400)), idle.pixelColor(QPoint(250, 400)), 1));
    // The border is white, and the label's background sits under the
    // rectangle's middle.
    EXPECT_EQ(dragging.pixelColor(400, 180), QColor(Qt::white));
    EXPECT_TRUE(near(dragging.pixelColor(label.toAlignedRect().topLeft() + QPoint(2, 2)), QColor(0, 0, 0), 60));

    input.keyDown(keysym::altLeft);
    input.moveTo(600, 431);
    waitUntil([] { return false; }, 50);
    saveShot(grabRoot(), QStringLiteral("region-square"));
    input.keyUp(keysym::altLeft);
    input.release();
    EXPECT_TRUE(result());
}

// The frozen picture under a single fill of the dimming colour, pixel for
// pixel, wherever nothing is drawn above it; the selection's inside is the
// picture itself.
TEST_F(RegionSelectorTest, DimmedPictureIsExactlyThePictureUnderTheDimmingColour)
{
    input.moveTo(1700, 60);
    open();
    const QImage picture = view()->background().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    QImage expected = picture;
    {
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), view()->overlayColor);
    }
    // Away from the instruction box in the middle and the crosshair.
    const QImage idle = grabRoot().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(idle, expected, QRect(0, 0, 1600, 400)), 0);
    EXPECT_EQ(differingPixels(idle, expected, QRect(0, 700, 1920, 380)), 0);

    input.moveTo(200, 150);
    input.press();
    input.moveTo(600, 400);
    input.moveTo(900, 650);
    waitUntil([] { return false; }, 50);
    const QImage dragging = grabRoot().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(dragging, picture, QRect(210, 160, 680, 480)), 0);
    EXPECT_EQ(differingPixels(dragging, expected, QRect(0, 700, 1920, 380)), 0);
    EXPECT_EQ(differingPixels(dragging, expected, QRect(1000, 0, 920, 700)), 0);
    input.release();
    EXPECT_TRUE(result());
}

TEST_F(RegionSelectorTest, SizeLabelStaysOnScreenAtTheBottomEdge)
{
    open();
    input.moveTo(800, 900);
    input.press();
    input.moveTo(1000, 1079);
    // The label follows the last move, not one still on its way; the last
    // row of pixels takes the selection to the screen's edge.
    ASSERT_TRUE(waitUntil([this] { return view()->dimensionLabelText() == QStringLiteral(" 200 \u00D7 180 "); }))
        << view()->dimensionLabelText().value_or(QStringLiteral("no label")).toStdString();
    const QRectF label = *view()->dimensionLabelRect();
    EXPECT_LE(label.bottom(), 1080);
    EXPECT_NEAR(label.bottom(), 1080 - 8, 0.01);
    input.release();
}

TEST_F(RegionSelectorTest, MagnifierShowsTheColourAndPositionOfThePixelUnderThePointer)
{
    open();
    const QPoint marked = DesktopScene::markedPixel();
    input.moveTo(marked.x(), marked.y());
    input.keyDown(keysym::controlLeft);
    ASSERT_TRUE(waitUntil([this] { return view()->magnifierView() != nullptr; }));
    MagnifierView *magnifier = view()->magnifierView();
    ASSERT_TRUE(waitUntil([&] { return magnifier->cursorPosition() == QPointF(marked); }));
    EXPECT_EQ(magnifier->colorHexAtCursor(), QStringLiteral("#FF2040"));
    EXPECT_EQ(magnifier->coordinateText(), QStringLiteral("(350, 250)"));
    EXPECT_EQ(magnifier->pos(), QPoint(380, 60));

    waitUntil([] { return false; }, 80);
    const QImage shot = grabRoot();
    saveShot(shot, QStringLiteral("region-magnifier"));
    // The loupe: the marked pixel is the cell under the crosshair, its right
    // neighbour the cell after it.
    EXPECT_EQ(shot.pixelColor(380 + 75, 60 + 75), QColor(0xFF, 0x20, 0x40));
    EXPECT_EQ(shot.pixelColor(380 + 95, 60 + 75), QColor(0x1E, 0x90, 0xFF));
    // The swatch.
    EXPECT_EQ(shot.pixelColor(380 + 20, 60 + 140), QColor(0xFF, 0x20, 0x40));

    // Placement beside the screen's edges.
    const struct {
        QPoint pointer;
        QPoint origin;
    } cases[] = {
        {{1900, 20}, {1750, 50}},
        {{10, 1070}, {40, 880}},
        {{1900, 1070}, {1750, 880}},
    };
    for (const auto &c : cases) {
        input.moveTo(c.pointer.x(), c.pointer.y());
        EXPECT_TRUE(waitUntil([&] { return magnifier->pos() == c.origin; }, 1000))
            << c.pointer.x() << "," << c.pointer.y() << " at " << magnifier->pos().x() << "," << magnifier->pos().y();
    }
    input.moveTo(1900, 20);
    waitUntil([] { return false; }, 80);
    saveShot(grabRoot(), QStringLiteral("region-magnifier-corner"));

    input.keyUp(keysym::controlLeft);
    EXPECT_TRUE(waitUntil([this] { return view()->magnifierView() == nullptr; }));
    input.tap(keysym::escape);
    EXPECT_FALSE(result());
}

TEST_F(RegionSelectorTest, KeyboardHeldByAnotherClientEndsTheSelectionWithNothing)
{
    ASSERT_TRUE(input.holdKeyboard());
    coordinator.setGrabPatience(std::chrono::milliseconds(100));
    outcome = std::make_shared<Outcome<Selection>>();
    running = collect(coordinator.selectRegion(), outcome);
    // It gives up rather than waiting for ever; how soon depends on how busy the machine is.
    ASSERT_TRUE(finished(10000));
    EXPECT_FALSE(*outcome->value);
    EXPECT_FALSE(coordinator.isSelecting());
    EXPECT_TRUE(coordinator.panels().isEmpty());
    EXPECT_TRUE(input.canGrabPointer());
    input.releaseKeyboard();

    // Once the keyboard is free again a selection opens as usual.
    coordinator.setGrabPatience(std::chrono::milliseconds(1000));
    open();
    input.tap(keysym::escape);
    EXPECT_FALSE(result());
}

TEST_F(RegionSelectorTest, WithoutAPictureOfTheScreenTheSelectionStillWorks)
{
    for (const bool throws : {false, true}) {
        MissingDisplayCapture missing(throws);
        RegionSelectorCoordinator blind(screens, missing, ownWindows, overlays, surfaces, keyPointers);
        auto blindOutcome = std::make_shared<Outcome<Selection>>();
        QCoro::Task<void> run = collect(blind.selectRegion(), blindOutcome);
        ASSERT_TRUE(waitUntil([&] { return blind.isReady(); }));
        EXPECT_TRUE(blind.panels().first()->selectorView()->background().isNull());
        input.drag({100, 100}, {200, 180});
        ASSERT_TRUE(waitUntil([&] { return blindOutcome->done; }));
        ASSERT_TRUE(*blindOutcome->value);
        EXPECT_EQ((*blindOutcome->value)->rect, (Rect {100, 100, 100, 80}));
        waitUntil([] { return false; }, 20);
    }
}

TEST_F(RegionSelectorTest, DestroyingTheCoordinatorEndsTheSelectionAndFreesTheInput)
{
    auto owned
        = std::make_unique<RegionSelectorCoordinator>(screens, capture, ownWindows, overlays, surfaces, keyPointers);
    auto ownedOutcome = std::make_shared<Outcome<Selection>>();
    QCoro::Task<void> run = collect(owned->selectRegion(), ownedOutcome);
    ASSERT_TRUE(waitUntil([&] { return owned->isReady(); }));
    owned.reset();
    ASSERT_TRUE(waitUntil([&] { return ownedOutcome->done; }));
    EXPECT_FALSE(*ownedOutcome->value);
    EXPECT_TRUE(input.canGrabKeyboard());
    EXPECT_TRUE(input.canGrabPointer());
}

// The frozen picture under one fill of the dimming colour.
QImage dimmedPicture(const RegionSelectorView &view)
{
    QImage expected = view.background().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&expected);
    painter.fillRect(expected.rect(), view.overlayColor);
    return expected;
}

TEST_F(RegionSelectorTest, PanelsComeBackOnTopWhenTheUserPresses)
{
    open();
    const QImage expected = dimmedPicture(*view());
    // A window that pops up over the panel, as a notification would.
    const QRect popupFrame(1500, 100, 200, 200);
    std::unique_ptr<QWidget> popup(showColoredWindow(popupFrame, QColor(250, 0, 250), QStringLiteral("Popup"), false));
    ASSERT_EQ(grabRoot().pixelColor(1600, 200), QColor(250, 0, 250));
    input.moveTo(1000, 600);
    input.press();
    // On top again, and the pixels the popup held are the overlay's.
    EXPECT_TRUE(waitUntil([&] { return differingPixels(grabRoot(), expected, popupFrame) == 0; }));
    input.release();
}

TEST_F(RegionSelectorTest, AWindowThatGoesAwayFromAboveTheOverlayLeavesItWhole)
{
    open();
    const QImage expected = dimmedPicture(*view());
    const QRect popupFrame(1400, 150, 300, 200);
    std::unique_ptr<QWidget> popup(showColoredWindow(popupFrame, QColor(250, 0, 250), QStringLiteral("Popup"), false));
    ASSERT_EQ(grabRoot().pixelColor(popupFrame.center()), QColor(250, 0, 250));
    popup.reset();
    EXPECT_TRUE(waitUntil([&] { return differingPixels(grabRoot(), expected, popupFrame) == 0; }));
    // The rest of the overlay is as it was.
    EXPECT_EQ(differingPixels(grabRoot(), expected, QRect(0, 700, 1920, 380)), 0);
}

TEST_F(RegionSelectorTest, CoordinatorGoneWhileWaitingForTheKeyboard)
{
    ASSERT_TRUE(input.holdKeyboard());
    auto owned
        = std::make_unique<RegionSelectorCoordinator>(screens, capture, ownWindows, overlays, surfaces, keyPointers);
    // Patience far longer than the test: the selection can only end because its owner went.
    owned->setGrabPatience(std::chrono::minutes(10));
    auto ownedOutcome = std::make_shared<Outcome<Selection>>();
    QCoro::Task<void> run = collect(owned->selectRegion(), ownedOutcome);
    ASSERT_TRUE(waitUntil([&] { return !owned->panels().isEmpty(); }));
    waitUntil([] { return false; }, 50);
    owned.reset();
    EXPECT_TRUE(waitUntil([&] { return ownedOutcome->done; }, 10000));
    // The waiting grab stops quietly once its owner is gone.
    waitUntil([] { return false; }, 400);
    input.releaseKeyboard();
    EXPECT_TRUE(input.canGrabPointer());
}
