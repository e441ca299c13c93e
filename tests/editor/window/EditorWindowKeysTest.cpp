/*
 * Tests of the editor window's keys, wheel and Space panning, driven by SyntheticInput, which
 * sends real input events, on an editor that each test's own Fixture opens. Input reaches the
 * window through the event loop, so most checks poll with waitUntil rather than read state
 * straight after sending. Only SmallCtrlScrollStepsAddUpToAZoom delivers its wheel events
 * synchronously with sendEvent and checks at once.
 */
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/CanvasControlsView.h"
#include "editor/panel/EditorSidePanelView.h"
#include "editor/panel/StyleDropdownButton.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/EditorZoom.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "support/LogRecorder.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include "EditorWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Character codes handed to SyntheticInput's tap, keyDown and chord; used both alone as tool keys
// and with Ctrl or Alt held.
constexpr quint32 keyS = 's', keyA = 'a', keyO = 'o', key1 = '1', keyEqual = '=', keySpace = ' ';

} // namespace

TEST(EditorWindow, KeysSaveCopyAndChooseToolsOnlyWithoutCtrl)
{
    Fixture f;
    // A file-backed document, so Ctrl+S writes exactly one file into the fixture's save folder.
    ASSERT_NO_FATAL_FAILURE(f.openFile());
    SyntheticInput input;
    AnnotationStyleManager &styles = f.editor.view()->styleManager();

    input.chord({SyntheticInput::controlL, keyS});
    // Save has to both write the file and play one sound; the count reaching 2 after the copy
    // shows the copy played its own.
    ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1 && f.sounds.played.size() == 1; }));
    EXPECT_EQ(styles.activeToolType(), ToolType::select); // Ctrl+S is no tool letter
    input.chord({SyntheticInput::controlL, 'c'});
    ASSERT_TRUE(waitUntil([&] { return f.clipboard.changes == 1 && f.sounds.played.size() == 2; }));

    input.tap(keyA);
    ASSERT_TRUE(waitUntil([&] { return styles.activeToolType() == ToolType::arrow; }));
    input.tap(key1); // only while obfuscating
    input.tap(keyO);
    ASSERT_TRUE(waitUntil([&] { return styles.activeToolType() == ToolType::obfuscate; }));
    // Set to pixelate first so that the '1' key's switch to blurSmooth shows as a change the wait
    // can see.
    styles.setObfuscateMode(ObfuscateMode::pixelate);
    input.tap(key1);
    ASSERT_TRUE(waitUntil([&] {
        const auto *style = std::get_if<ObfuscateStyleProperties>(&styles.activeStyle().value);
        return style && style->mode == ObfuscateMode::blurSmooth;
    }));
    input.chord({SyntheticInput::altL, keyS});
    // Nothing should happen, so there is nothing to wait for; sync gives the chord time to arrive
    // before the tool is checked.
    input.sync(50);
    EXPECT_EQ(styles.activeToolType(), ToolType::obfuscate);
}

TEST(EditorWindow, ZoomKeysWheelAndBadge)
{
    Fixture f;
    // A 2400×1500 picture in the 1440×900 area cannot show whole, so the fit scale is below 1.
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({2400, 1500})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    const double fit = container.fitScale();
    ASSERT_LT(fit, 1.0);
    // At zoom level 1.0 the canvas is the image at the fit scale: with a fit of 0.5 it is 1200
    // wide.
    EXPECT_EQ(container.canvas().width(), qRound(2400 * fit));

    SyntheticInput input;
    input.chord({SyntheticInput::controlL, keyEqual});
    // The zoom level is a factor on the fit scale: one Ctrl+= step takes it from 1.0 to 1.25.
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.zoomLevel() - 1.25) < 1e-9; }));
    EXPECT_EQ(container.canvas().width(), qRound(2400 * fit * 1.25));
    // The percentage is the scale shown, not the factor on the fit.
    const QString shown = EditorZoom::percentText(container.shownScale());
    EXPECT_EQ(view.toolbar().zoomPercentButton()->text(), shown);
    EXPECT_TRUE(view.zoomIndicator().isShowing());
    EXPECT_EQ(view.zoomIndicator().text(), shown);
    // Ctrl+1 asks for actual pixels, a shown scale of 1.0, which is a zoom level of 1/fit; Ctrl+0
    // goes back to the fit.
    input.chord({SyntheticInput::controlL, '1'});
    ASSERT_TRUE(waitUntil([&] { return std::abs(container.shownScale() - 1.0) < 1e-9; }));
    input.chord({SyntheticInput::controlL, '0'});
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == 1.0; }));

    // Ctrl with the wheel: one step per notch, stopping at the limits.
    input.moveTo(screenPoint(container, QPointF(container.width() / 2.0, container.height() / 2.0)));
    // Ctrl stays held across all the wheel clicks; buttons 4 and 5 are the X wheel's up and down
    // notches, and twelve ups or twenty-four downs are more than enough to reach either limit.
    input.keyDown(SyntheticInput::controlL);
    for (int i = 0; i < 12; ++i) {
        input.buttonDown(4);
        input.buttonUp(4);
    }
    input.keyUp(SyntheticInput::controlL);
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == view.viewModel().maximumZoom(); }));
    input.keyDown(SyntheticInput::controlL);
    for (int i = 0; i < 24; ++i) {
        input.buttonDown(5);
        input.buttonUp(5);
    }
    input.keyUp(SyntheticInput::controlL);
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == EditorZoom::minimum; }));

    // The badge fades after the last change.
    ASSERT_TRUE(waitUntil([&] { return !view.zoomIndicator().isVisible(); }, 4000));
}

// The badge that shows the opening zoom comes up with the window, not while
// the window is still being made, and it sits in the corner of what shows
// of the canvas, clear of the scroll bars, as does a notice.
TEST(EditorWindow, TheOpeningZoomBadgeComesUpWithTheWindowClearOfTheScrollBars)
{
    Fixture f;
    // The badge goes again after a while: on a slow machine it may be gone
    // by the time the window is open, so its showing is watched for as it
    // happens, not looked for afterwards.
    bool shownBeforeTheWindow = false;
    bool shownWithTheWindow = false;
    // An interval of 0 fires on every turn of the event loop, so a badge that shows and then fades
    // between two waits is still caught.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The view does not exist until the coordinator builds it, early in openEditor.
        if (!f.editor.view())
            return;
        const ZoomIndicator &badge = f.editor.view()->zoomIndicator();
        // Not hidden while the panel is still invisible means the badge was set to show before the
        // window came up.
        if (!f.editor.panel()->isVisible() && !badge.isHidden())
            shownBeforeTheWindow = true;
        if (f.editor.panel()->isVisible() && badge.isShowing())
            shownWithTheWindow = true;
    });
    watch.start();
    // A picture far taller than wide, so the vertical scroll bar has to show at the opening zoom.
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 9000})));
    EXPECT_TRUE(waitUntil([&] { return shownWithTheWindow; }));
    watch.stop();
    EXPECT_FALSE(shownBeforeTheWindow);
    EditorView &view = *f.editor.view();

    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_TRUE(waitUntil([&] { return container.verticalScrollBar()->isVisible(); }));
    view.showNotice(QStringLiteral("Copied to the clipboard"));
    // The viewport's geometry is in the container's coordinates, as are those of the badge and the
    // notice, which live inside the container.
    const QRect shown = container.viewport()->geometry();
    const std::vector<const QWidget *> corners {
        &view.zoomIndicator(), container.findChild<QWidget *>(QStringLiteral("editorNotice"))};
    for (const QWidget *corner : corners) {
        const QRect placed = corner->geometry();
        EXPECT_TRUE(shown.contains(placed)) << corner->metaObject()->className();
        for (const QScrollBar *bar : {container.horizontalScrollBar(), container.verticalScrollBar()}) {
            if (bar->isVisible()) {
                // Each bar's rectangle mapped into the container's coordinates, to compare with
                // the corner widgets' geometry.
                EXPECT_FALSE(QRect(bar->mapTo(&container, QPoint()), bar->size()).intersects(placed))
                    << corner->metaObject()->className();
            }
        }
    }
}

// A touchpad's Ctrl+scroll comes as many small steps; they zoom once they add
// up to a notch, and a turn back starts afresh.
TEST(EditorWindow, SmallCtrlScrollStepsAddUpToAZoom)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({2400, 1500})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    QWidget *viewport = container.viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    const auto scroll = [&](int angle) {
        // The angle delta counts a wheel notch as 120; each call sends a fraction of one, with the
        // pixel delta at a quarter of the angle.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(0, angle / 4), QPoint(0, angle), Qt::NoButton,
            Qt::ControlModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(viewport, &wheel);
    };
    // Four steps of 24 add up to 96, under a notch, so the zoom stays; the fifth reaches 120 and
    // zooms once, to 1.25.
    for (int i = 0; i < 4; ++i)
        scroll(24);
    EXPECT_EQ(view.zoomLevel(), 1.0);
    scroll(24);
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.25);
    // The 100 gathered upward is dropped at the turn back, so the lone -24 zooms nothing; four
    // more bring the total down to -120, one notch out, back to 1.0.
    scroll(100);
    scroll(-24);
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.25);
    for (int i = 0; i < 4; ++i)
        scroll(-24);
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.0);
}

TEST(EditorWindow, SpaceHeldPansTheCanvas)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({2400, 1500})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    // At three times the fit both scroll bars get a range, so there is room to pan either way.
    container.setZoomLevel(3.0);
    QScrollBar *h = container.horizontalScrollBar();
    QScrollBar *v = container.verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return h->maximum() > 0 && v->maximum() > 0; }));
    const int startX = h->value(), startY = v->value();

    SyntheticInput input;
    const QPoint middle = screenPoint(container, QPointF(container.width() / 2.0, container.height() / 2.0));
    input.moveTo(middle);
    // Space held over the canvas turns pan mode on before any drag.
    input.keyDown(keySpace);
    ASSERT_TRUE(waitUntil([&] { return container.canvas().panMode(); }));
    input.drag(middle, middle - QPoint(120, 80));
    input.keyUp(keySpace);
    ASSERT_TRUE(waitUntil([&] { return !container.canvas().panMode(); }));
    // The canvas follows the hand: dragging left and up shows what lies
    // right and below.
    EXPECT_NEAR(h->value(), startX + 120, 2);
    // A tolerance of two allows for rounding between pointer movement and scroll position.
    EXPECT_NEAR(v->value(), startY + 80, 2);
}

// Away from the canvas, Space belongs to the control that has the focus.
TEST(EditorWindow, SpaceOverTheSidePanelPressesTheFocusedControlAndPansNothing)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({2400, 1500})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    container.setZoomLevel(3.0);
    // A side panel control that Space presses when it has the focus.
    QCheckBox *box = view.sidePanel().canvasControls()->autoBalanceBox();
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == box; }));
    const bool before = box->isChecked();

    SyntheticInput input;
    input.moveTo(screenPoint(*box, QPointF(box->width() / 2.0, box->height() / 2.0)));
    // The pointer sits over the check box, off the canvas, so Space goes to the focused control.
    input.keyDown(keySpace);
    input.keyUp(keySpace);
    ASSERT_TRUE(waitUntil([&] { return box->isChecked() != before; }));
    EXPECT_FALSE(container.canvas().panMode());

    // Back over the canvas, Space pans again.
    input.moveTo(screenPoint(container, QPointF(container.width() / 2.0, container.height() / 2.0)));
    input.keyDown(keySpace);
    ASSERT_TRUE(waitUntil([&] { return container.canvas().panMode(); }));
    input.keyUp(keySpace);
    ASSERT_TRUE(waitUntil([&] { return !container.canvas().panMode(); }));
    // Space over the canvas panned and left the check box alone: it stays toggled from the first
    // press only.
    EXPECT_EQ(box->isChecked(), !before);
}
