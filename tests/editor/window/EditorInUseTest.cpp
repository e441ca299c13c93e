// The editor as a person uses it: real windows on the test's own X server,
// the keyboard and the pointer driven through XTest, and after each gesture
// a check that the next one still works.

#include "EditorWindowFixture.h"

#include "editor/panel/ColorChooser.h"
#include "editor/panel/ColorDropdownButton.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/panel/MenuDropdownButton.h"
#include "editor/panel/SliderDropdownButton.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QMenu>
#include <QScreen>
#include <QStyleOptionSlider>

#include <tuple>

using namespace framelark;
using namespace framelark::test;

namespace {

// What the X server shows at a point of a widget now, repaints included.
QColor shownAt(const QWidget &widget, QPointF local)
{
    // The point is rounded to whole pixels and mapped to global coordinates, because window 0
    // grabs from the whole screen. The 1×1 grab therefore reads what is composited there,
    // including any window lying over the widget.
    const QPoint at = widget.mapToGlobal(local.toPoint());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Moves the pointer to an image point of the canvas.
void pointAt(SyntheticInput &input, const CanvasView &canvas, QPointF imagePoint)
{
    // An image point goes through two mappings: first to a canvas view point, then through
    // screenPoint to the global position that XTest moves the pointer to.
    input.moveTo(screenPoint(canvas, canvas.viewPointAt(imagePoint)));
}

// Drags with the left button in six steps, between two image points.
void dragOnCanvas(SyntheticInput &input, const CanvasView &canvas, QPointF from, QPointF to)
{
    // When from equals to, the six moves stay on one spot, so the gesture is a plain click. That
    // is how the tests select things. Dividing by 6.0 makes the last step land exactly on to. For
    // example, (100,100) to (160,100) passes x = 110, 120 … 160.
    pointAt(input, canvas, from);
    input.buttonDown();
    for (int i = 1; i <= 6; ++i)
        pointAt(input, canvas, from + (to - from) * i / 6.0);
    input.buttonUp();
}

// Clicks the middle of a widget with the left button.
void clickOn(SyntheticInput &input, const QWidget &widget)
{
    input.moveTo(widget.mapToGlobal(widget.rect().center()));
    input.buttonDown();
    input.buttonUp();
}

// The palette's dropdown with this help tag, once the palette shows it.
template<typename Dropdown> Dropdown *dropdown(EditorView &view, const QString &helpTag)
{
    // The lambda runs again on each poll. The loop does not break, so a later candidate with the
    // same tag overwrites found, and a candidate of another type sets it back to null. If the wait
    // ends without a match, null is returned, and callers guard this with ASSERT_TRUE.
    Dropdown *found = nullptr;
    waitUntil([&] {
        for (StyleDropdownButton *candidate : view.palette().styleDropdowns()) {
            if (candidate->toolTip() == helpTag && candidate->isVisible())
                found = qobject_cast<Dropdown *>(candidate);
        }
        return found != nullptr;
    });
    return found;
}

// Where the handle of a slider is, on screen.
QPoint handleOf(const QSlider &slider)
{
    // The option copies the slider's range, position and steps. This lets the style compute the
    // handle rectangle the same way it paints it. Without sliderPosition, the rectangle would sit
    // at the style's default place rather than under the real handle.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    // subControlRect gives the handle in the slider's own coordinates. It is mapped to global
    // below because XTest moves the pointer in screen coordinates.
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    return slider.mapToGlobal(handle.center());
}

// RGB32 has no alpha, so an untouched pixel on screen reads as full white. The tests rely on this
// when they check lightness above 240.
QImage white(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// An editor open on a white picture, with its parts at hand and the
// keyboard and pointer to drive it.
struct OpenEditor : Fixture {
    // The default 800×500 picture contains every image point the tests use, up to (700,420). The
    // constructor body runs after input is built, so openImage can already count on it.
    explicit OpenEditor(QSize size = {800, 500}) { openImage(white(size)); }
    // The tuple holds references. Structured bindings in a test alias the live view, canvas, store
    // and input, so the fixture must outlive them.
    std::tuple<EditorView &, CanvasView &, EditorStateManager &, SyntheticInput &> parts()
    {
        EditorView &view = *editor.view();
        return {view, view.canvasContainer().canvas(), *editor.store(), input};
    }
    SyntheticInput input;
};

// A straight arrow across the picture, added as one step.
ArrowAnnotation addArrow(EditorStateManager &store)
{
    // The arrow runs from x 100 to x 400 at y 300, so its midpoint (250,300) is where the tests
    // click to grab it. The escape test expects the undo stack to hold exactly one step right
    // after this call.
    ArrowAnnotation arrow;
    arrow.startPoint = {100, 300};
    arrow.endPoint = {400, 300};
    store.updateArrows({arrow});
    return arrow;
}

// An obscured region of the picture, added as one step.
EffectAnnotation addRegion(EditorStateManager &store, ObfuscateMode mode, double intensity)
{
    // The rectangle spans x 100–300 and y 100–200. A click at (200,150) hits its centre, and one
    // at (600,400) hits bare picture.
    EffectAnnotation region;
    region.rect = {100, 100, 200, 100};
    region.style.mode = mode;
    region.style.intensity = intensity;
    store.updateEffects({region});
    return region;
}

} // namespace

// A spotlight darkens everything outside its rectangle. The probe point far, at (700,420), lies
// outside the spot that is drawn from (100,100) to (260,220).
TEST(EditorInUse, ASpotlightDimsThePictureOnScreenWhileDrawnAndOnceAdded)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    const QPointF far = canvas.viewPointAt({700, 420});
    // Waiting for the white picture to appear first means a later dark reading can only come from
    // the spotlight. The thresholds 240 and 200 leave a margin for antialiasing and for the amount
    // of dimming.
    ASSERT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));

    view.styleManager().setActiveToolType(ToolType::spotlight);
    // While the spot is drawn, the picture around it dims already.
    input.moveTo(screenPoint(canvas, canvas.viewPointAt({100, 100})));
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        input.moveTo(screenPoint(canvas, canvas.viewPointAt(QPointF(100, 100) + QPointF(40, 30) * i)));
    // This is checked with the button still held, so it is the preview that dims, before anything
    // is committed.
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() < 200; }));
    input.buttonUp();
    // Releasing the button commits the spot as exactly one effect in the store.
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() < 200; }));

    // Undone, the whole picture is bright again.
    input.chord({SyntheticInput::controlL, 'z'});
    // Ctrl+Z removes the effect from the store. The next wait then checks that the screen follows
    // and does not keep a stale dimmed frame.
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));
    // The panel is saved as a screenshot so that a failure can be inspected later.
    f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-spotlight-undone.png")));
}

// This test is the same as the previous one, except Escape comes while the button is still down,
// and the release comes afterwards.
TEST(EditorInUse, EscapeWhileASpotlightIsDrawnBrightensThePictureAgain)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    const QPointF far = canvas.viewPointAt({700, 420});
    ASSERT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));

    view.styleManager().setActiveToolType(ToolType::spotlight);
    pointAt(input, canvas, {100, 100});
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        pointAt(input, canvas, QPointF(100, 100) + QPointF(40, 30) * i);
    ASSERT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() < 200; }));
    // Escape arrives while the button is still held. The preview must be dropped at once, not when
    // the button is let go.
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel().annotationManager().previewEffect(); }));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));
    // The release after Escape must not commit the abandoned spot. sync(100) lets any late events
    // be handled before the store is checked.
    input.buttonUp();
    input.sync(100);
    EXPECT_TRUE(store.state().list<EffectAnnotation>().isEmpty());
    EXPECT_GT(shownAt(canvas, far).lightness(), 240);
}

TEST(EditorInUse, AModeChosenForASelectedBlurIsOneStepThatOneUndoTakesBackWhole)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    // The region starts as a smooth blur at intensity 10. before and steps record the state and
    // the undo depth that a single undo must return to.
    const EffectAnnotation region = addRegion(store, ObfuscateMode::blurSmooth, 10);
    const EditorState before = store.state();
    const qsizetype steps = store.undoStack().size();

    // A zero-length drag at the region's centre selects it with whatever tool is active.
    dragOnCanvas(input, canvas, {200, 150}, {200, 150});
    ASSERT_TRUE(waitUntil([&] { return view.viewModel().annotationManager().selectedEffectId() == region.id; }));
    // The mode dropdown is found by the tooltip that shows the current mode, Smooth here.
    auto *mode = dropdown<MenuDropdownButton>(view, QStringLiteral("Smooth"));
    ASSERT_TRUE(mode);
    clickOn(input, *mode);
    // The menu must be visible before actionGeometry gives a usable row rectangle.
    ASSERT_TRUE(waitUntil([&] { return mode->menu()->isVisible(); }));
    QAction *pixelate = nullptr;
    for (QAction *item : mode->menu()->actions())
        if (item->text() == QStringLiteral("Pixelate"))
            pixelate = item;
    ASSERT_TRUE(pixelate);
    // actionGeometry is in the menu's coordinates, so the row centre is mapped through the menu
    // itself to reach the screen.
    const QRect row = mode->menu()->actionGeometry(pixelate);
    input.moveTo(mode->menu()->mapToGlobal(row.center()));
    input.buttonDown();
    input.buttonUp();
    // Switching the mode also resets the intensity to the pixelate default. Both changes must fall
    // into a single undo step, which the next two checks confirm.
    ASSERT_TRUE(waitUntil(
        [&] { return store.state().list<EffectAnnotation>().first().style.mode == ObfuscateMode::pixelate; }));
    EXPECT_EQ(
        store.state().list<EffectAnnotation>().first().style.intensity, defaultIntensity(ObfuscateMode::pixelate));
    EXPECT_EQ(store.undoStack().size(), steps + 1);

    // One undo gives the blur back whole, never pixels as small as the blur's
    // radius, under which text can be read.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.undoStack().size() == steps; }));
    // Comparing the whole state shows that the undo restores both the mode and the old intensity
    // of 10 together.
    EXPECT_EQ(store.state(), before);
    // Ctrl+Shift+Z redoes the change and must bring back the same pair of mode and default
    // intensity.
    input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.undoStack().size() == steps + 1; }));
    EXPECT_EQ(store.state().list<EffectAnnotation>().first().style.mode, ObfuscateMode::pixelate);
    EXPECT_EQ(
        store.state().list<EffectAnnotation>().first().style.intensity, defaultIntensity(ObfuscateMode::pixelate));
}

TEST(EditorInUse, EscapeWithTheButtonHeldPutsTheArrowBackAndKeepsTheWindow)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    const ArrowAnnotation arrow = addArrow(store);
    const EditorState before = store.state();

    // Moving the arrow, then Escape before letting go.
    pointAt(input, canvas, {250, 300});
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        pointAt(input, canvas, {250.0 + 20 * i, 300.0 - 30 * i});
    ASSERT_TRUE(
        waitUntil([&] { return store.state().list<ArrowAnnotation>().first().startPoint != arrow.startPoint; }));
    // Escape with the button down must put the arrow back at once, before any release.
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return store.state() == before; }));
    // The pointer moves far away before release, so a release that wrongly reapplied the move
    // would show up in the state.
    pointAt(input, canvas, {400, 100});
    input.buttonUp();
    input.sync(100);
    EXPECT_EQ(store.state(), before);
    // One step means only the addArrow step is on the stack. The cancelled move left nothing
    // behind.
    EXPECT_EQ(store.undoStack().size(), 1);
    // A null sheet means this Escape was taken by the drag and did not start asking whether to
    // close the editor.
    EXPECT_FALSE(f.editor.sheet());
    EXPECT_TRUE(f.editor.isEditorVisible());

    // Drawing a new arrow and Escape: nothing is added.
    view.styleManager().setActiveToolType(ToolType::arrow);
    // The press at (100,100) is on bare picture, so the arrow tool starts a new arrow instead of
    // grabbing the existing one.
    pointAt(input, canvas, {100, 100});
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        pointAt(input, canvas, {100.0 + 50 * i, 100.0 + 10 * i});
    // The arrow being drawn lives only in the tool state as previewArrow, not in the store, until
    // release.
    ASSERT_TRUE(waitUntil(
        [&] { return view.viewModel().viewState().toolState.held(&ArrowToolState::previewArrow).has_value(); }));
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel().viewState().toolState.held(&ArrowToolState::previewArrow); }));
    input.buttonUp();
    input.sync(100);
    EXPECT_EQ(store.state(), before);
    EXPECT_FALSE(f.editor.sheet());

    // The keys go on working: Ctrl+Z takes the arrow itself away, and
    // Escape with nothing held asks about closing as before.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().isEmpty(); }));
    input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().size() == 1; }));
    // With no gesture in progress, Escape falls through to the window and shows the sheet.
    input.tap(SyntheticInput::escape);
    EXPECT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
}

TEST(EditorInUse, ResizingARegionWithTheArrowToolIsOneStepAndUndoTakesItBackAlone)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    EffectAnnotation region;
    region.effectType = EffectType::highlight;
    region.rect = {100, 100, 200, 100};
    region.style.highlightColor = Color::systemYellow();
    region.style.highlightOpacity = 0.35;
    store.updateEffects({region});

    view.styleManager().setActiveToolType(ToolType::arrow);
    // The region has no arrow on it, so this click selects the highlight even though the arrow
    // tool is active.
    dragOnCanvas(input, canvas, {200, 150}, {200, 150}); // a click selects it
    ASSERT_TRUE(waitUntil([&] { return view.viewModel().annotationManager().selectedEffectId() == region.id; }));
    view.styleManager().setActiveToolType(ToolType::arrow);
    // (300,200) is the region's bottom-right corner, at 100+200 and 100+100. Dragging it to
    // (360,260) makes the width 260, which is past the 250 checked below.
    dragOnCanvas(input, canvas, {300, 200}, {360, 260}); // its bottom-right handle
    ASSERT_TRUE(waitUntil(
        [&] { return store.state().list<EffectAnnotation>().first().rect.width > 250 && !store.isInteractiveDrag(); }));
    const Rect resized = store.state().list<EffectAnnotation>().first().rect;
    // Dragging the handle must not have drawn an arrow as well.
    EXPECT_TRUE(store.state().list<ArrowAnnotation>().isEmpty());

    // An arrow after it is a step of its own.
    dragOnCanvas(input, canvas, {500, 400}, {700, 300});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().size() == 1; }));
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().isEmpty(); }));
    // The short sync gives a wrongly merged undo time to change the rectangle before it is
    // compared.
    input.sync(50);
    EXPECT_EQ(store.state().list<EffectAnnotation>().first().rect, resized);
    // The second undo alone brings back the original rectangle. The count staying at 1 shows that
    // the region itself was not removed.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().first().rect == region.rect; }));
    EXPECT_EQ(store.state().list<EffectAnnotation>().size(), 1);
}

TEST(EditorInUse, APopoverSliderDraggedOrTurnedByKeysOnARegionIsOneStep)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    // The region starts at intensity 20, which the final undo must return to exactly.
    addRegion(store, ObfuscateMode::pixelate, 20);
    const qsizetype steps = store.undoStack().size();

    dragOnCanvas(input, canvas, {200, 150}, {200, 150});
    auto *intensity = dropdown<SliderDropdownButton>(view, QStringLiteral("Intensity"));
    ASSERT_TRUE(intensity);
    clickOn(input, *intensity);
    // The popover and its slider must be on screen before the handle position is worth computing.
    ASSERT_TRUE(waitUntil([&] { return intensity->isPopoverOpen() && intensity->slider()->isVisible(); }));
    QSlider &slider = *intensity->slider();
    // The handle dragged to the far end, through many values...
    const QPoint from = handleOf(slider);
    input.moveTo(from);
    input.buttonDown();
    // Ten moves of 12 pixels take the handle 120 pixels to the right, passing through many
    // intermediate values.
    for (int i = 1; i <= 10; ++i)
        input.moveTo(from + QPoint(i * 12, 0));
    input.buttonUp();
    // Reading above 35 shows that the drag reached the store before the keys are tried.
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().first().style.intensity > 35; }));
    // ... and the keys on it.
    for (int i = 0; i < 3; ++i)
        input.tap(0xff51); // Left
    // This Escape must be taken by the popover and must not close the editor, as the check of
    // isEditorVisible below confirms.
    input.tap(SyntheticInput::escape); // closes the popover
    ASSERT_TRUE(waitUntil([&] { return !intensity->isPopoverOpen() && !store.isInteractiveDrag(); }));
    // The drag and the three key presses together must add only one undo step.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(f.editor.isEditorVisible());

    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().first().style.intensity == 20; }));
    EXPECT_EQ(store.undoStack().size(), steps);
}

TEST(EditorInUse, TheColourDialogIsOneStepAndItsCancelLeavesNone)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    const ArrowAnnotation arrow = addArrow(store);
    // A click on the arrow's midpoint selects it, so the colour dropdown acts on that arrow.
    dragOnCanvas(input, canvas, {250, 300}, {250, 300});
    ASSERT_TRUE(
        waitUntil([&] { return view.viewModel().viewState().selectionState.idOf<ArrowSelection>() == arrow.id; }));
    // steps is taken after the selection, so only colour changes are counted.
    const qsizetype steps = store.undoStack().size();

    auto *color = dropdown<ColorDropdownButton>(view, QStringLiteral("Color"));
    ASSERT_TRUE(color);
    // An ASSERT_TRUE inside this void lambda returns only from the lambda on failure. The failure
    // is still recorded for the test.
    const auto passThrough = [&](bool keep) {
        clickOn(input, *color);
        ASSERT_TRUE(waitUntil([&] { return color->paletteButton() && color->paletteButton()->isVisible(); }));
        clickOn(input, *color->paletteButton());
        // The chooser opens the dialog only after the palette button is clicked. The dialog is
        // looked up again each time because the chooser owns it.
        ASSERT_TRUE(waitUntil([&] { return color->chooser()->dialog() && color->chooser()->dialog()->isVisible(); }));
        QColorDialog *dialog = color->chooser()->dialog();
        // The user passes through colours; the arrow shows each.
        for (const QColor c : {QColor(Qt::green), QColor(Qt::cyan), QColor(Qt::blue)})
            dialog->setCurrentColor(c);
        EXPECT_EQ(store.state().list<ArrowAnnotation>().first().style.color, Color::fromQColor(QColor(Qt::blue)));
        keep ? dialog->accept() : dialog->reject();
        // Waiting for both the chooser to close and the drag to end makes sure that the live
        // previews have been settled into a step or discarded.
        ASSERT_TRUE(waitUntil([&] { return !color->chooser()->isOpen() && !store.isInteractiveDrag(); }));
    };
    // Cancelling restores the original colour and adds no step. Accepting afterwards adds exactly
    // one step.
    passThrough(false);
    EXPECT_EQ(store.state().list<ArrowAnnotation>().first().style.color, arrow.style.color);
    EXPECT_EQ(store.undoStack().size(), steps);
    passThrough(true);
    EXPECT_EQ(store.state().list<ArrowAnnotation>().first().style.color, Color::fromQColor(QColor(Qt::blue)));
    EXPECT_EQ(store.undoStack().size(), steps + 1);

    // The keys are the canvas's again: Ctrl+Z takes the colour back at once.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(
        waitUntil([&] { return store.state().list<ArrowAnnotation>().first().style.color == arrow.style.color; }));
}

TEST(EditorInUse, OneSelectionWhicheverWayARegionIsChosenOrLetGo)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    // The delete button is used as the visible sign that something is selected. It is shown only
    // while there is a selection.
    QAbstractButton &trash = *view.palette().deleteButton();
    addRegion(store, ObfuscateMode::blurSmooth, 10);
    // A click here is a zero-length drag at one image point.
    const auto click = [&](QPointF at) { dragOnCanvas(input, canvas, at, at); };

    // With the blur tool: a click selects the region, one on nothing lets go
    // of it, and then Delete deletes nothing.
    view.styleManager().setActiveToolType(ToolType::obfuscate);
    click({200, 150});
    ASSERT_TRUE(waitUntil([&] { return trash.isVisible(); }));
    // (600,400) is outside the region, so this click on nothing must clear the selection.
    click({600, 400});
    ASSERT_TRUE(waitUntil([&] { return !trash.isVisible(); }));
    EXPECT_FALSE(view.viewModel().annotationManager().selectedEffectId());
    input.tap(0xffff); // Delete
    // After Delete with nothing selected, sync(50) gives a wrong deletion time to happen before
    // the count is checked.
    input.sync(50);
    EXPECT_EQ(store.state().list<EffectAnnotation>().size(), 1);

    // Chosen with the right button, it is selected, and Delete deletes it.
    input.moveTo(screenPoint(canvas, canvas.viewPointAt({200, 150})));
    // Button 3 is the right button under X.
    input.buttonDown(3);
    input.buttonUp(3);
    ASSERT_TRUE(waitUntil([&] { return trash.isVisible(); }));
    input.tap(0xffff);
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().isEmpty() && !trash.isVisible(); }));
    // Ctrl+Z brings the deleted region back for the select-tool part that follows.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == 1; }));

    // With the select tool a click on nothing lets go of it too.
    view.styleManager().setActiveToolType(ToolType::select);
    click({200, 150});
    ASSERT_TRUE(waitUntil([&] { return trash.isVisible(); }));
    click({600, 400});
    ASSERT_TRUE(waitUntil([&] { return !trash.isVisible(); }));

    // An arrow selected and then undone away takes the Delete button with it.
    view.styleManager().setActiveToolType(ToolType::arrow);
    // This draws an arrow from (400,300) to (700,400). Its midpoint is (550,350), which the next
    // click hits to select it.
    dragOnCanvas(input, canvas, {400, 300}, {700, 400});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().size() == 1; }));
    click({550, 350});
    ASSERT_TRUE(waitUntil([&] { return trash.isVisible(); }));
    // Undoing the arrow while it is selected must clear the selection along with it, hiding the
    // delete button.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !trash.isVisible(); }));
    EXPECT_FALSE(view.viewModel().hasSelection());
}

TEST(EditorInUse, TheKeysReachTheCanvasAgainOnceATextEndsByTheKeyboard)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();

    // startText opens the in-place editor at the image point. The same editor object is checked
    // again after the second startText call below.
    InPlaceTextEditor &editor = startText(f, input, {100, 100});
    typeLetters(input, QStringLiteral("hi"));
    // Ctrl+Return commits the text, and keyboard focus must return to the canvas.
    input.chord({SyntheticInput::controlL, SyntheticInput::returnKey});
    ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &canvas; }));
    // A tool letter, then Ctrl+Z, reach the editor, not the hidden box.
    input.tap('r');
    ASSERT_TRUE(waitUntil([&] { return view.styleManager().activeToolType() == ToolType::rectangle; }));
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<TextAnnotation>().isEmpty(); }));

    // After Escape, too.
    startText(f, input, {100, 300});
    typeLetters(input, QStringLiteral("gone"));
    // Escape discards the text being typed, so no text annotation is added.
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    input.tap('e');
    ASSERT_TRUE(waitUntil([&] { return view.styleManager().activeToolType() == ToolType::ellipse; }));
    EXPECT_TRUE(store.state().list<TextAnnotation>().isEmpty());
    // Escape now is the window's again.
    input.tap(SyntheticInput::escape);
    // Either outcome shows that Escape reached the window: the editor closed, or the close sheet
    // appeared.
    EXPECT_TRUE(waitUntil([&] { return !f.editor.isEditorVisible() || f.editor.sheet(); }));
}

TEST(EditorInUse, TheTextColourDropdownKeepsTheTextOpenForTyping)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    view.styleManager().setActiveToolType(ToolType::text);
    InPlaceTextEditor &editor = startText(f, input, {100, 100});
    typeLetters(input, QStringLiteral("ab"));

    auto *color = dropdown<ColorDropdownButton>(view, QStringLiteral("Text Color"));
    ASSERT_TRUE(color);
    clickOn(input, *color);
    // The popover shows eight swatches. Index 3 gives the blue that is checked at the end.
    ASSERT_TRUE(waitUntil([&] { return color->swatchButtons().size() == 8; }));
    clickOn(input, *color->swatchButtons()[3]); // blue

    // Picking a swatch closes the popover. The text box must stay active and get focus back, so
    // that typing goes on.
    ASSERT_TRUE(waitUntil([&] { return !color->isPopoverOpen(); }));
    EXPECT_TRUE(editor.isActive());
    ASSERT_TRUE(waitUntil([&] { return editor.hasFocus(); }));
    typeLetters(input, QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("abc"); }));

    // Ctrl+Return ends the text, not the editor.
    input.chord({SyntheticInput::controlL, SyntheticInput::returnKey});
    ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    input.sync(100);
    // doneCalls staying at 0 shows that Ctrl+Return ended only the text and did not finish the
    // editing session.
    EXPECT_EQ(f.doneCalls, 0);
    EXPECT_TRUE(f.editor.isEditorVisible());
    ASSERT_EQ(store.state().list<TextAnnotation>().size(), 1);
    EXPECT_EQ(store.state().list<TextAnnotation>().first().text, QStringLiteral("abc"));
    EXPECT_EQ(store.state().list<TextAnnotation>().first().style.textColor, Color::systemBlue());
    // The colour chosen during typing and the text itself are committed together as a single step.
    EXPECT_EQ(store.undoStack().size(), 1);
}

TEST(EditorInUse, CutCopyAndPasteInTheBoxActOnItsText)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    InPlaceTextEditor &editor = startText(f, input, {100, 100});
    typeLetters(input, QStringLiteral("hello"));
    // Ctrl+A then Ctrl+C copy the box's selected text to the system clipboard.
    input.chord({SyntheticInput::controlL, 'a'});
    input.chord({SyntheticInput::controlL, 'c'});
    ASSERT_TRUE(waitUntil([&] { return QApplication::clipboard()->text() == QStringLiteral("hello"); }));
    EXPECT_TRUE(editor.isActive());
    // The fixture's clipboard counter stays at 0, so the editor's own copy of the picture was not
    // triggered.
    EXPECT_EQ(f.clipboard.changes, 0);
    input.chord({SyntheticInput::controlL, 'x'});
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText().isEmpty(); }));
    // Two pastes after the cut give the word twice.
    input.chord({SyntheticInput::controlL, 'v'});
    input.chord({SyntheticInput::controlL, 'v'});
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("hellohello"); }));
    input.chord({SyntheticInput::controlL, SyntheticInput::returnKey});
    ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    EXPECT_EQ(store.state().list<TextAnnotation>().first().text, QStringLiteral("hellohello"));
    EXPECT_EQ(f.clipboard.changes, 0);

    // With nothing selected in the box, Ctrl+C still copies the picture with
    // the text in it.
    startText(f, input, {100, 300});
    typeLetters(input, QStringLiteral("more"));
    // With no selection in the box, Ctrl+C falls through to the editor. The editor copies the
    // picture, which raises the counter to 1.
    input.chord({SyntheticInput::controlL, 'c'});
    ASSERT_TRUE(waitUntil([&] { return f.clipboard.changes == 1; }));
}

TEST(EditorInUse, ADragThatStartsBesideThePictureDrawsFromItsNearestPoint)
{
    OpenEditor f({400, 300});
    auto [view, canvas, store, input] = f.parts();
    ZoomableCanvasContainer &container = view.canvasContainer();
    // A padding of 60 frames the picture, so the picture's origin sits at (60,60) inside the
    // canvas.
    store.setPadding(60);
    ShapeAnnotation edge;
    // The old rectangle touches the left edge, with x 0–100 and y 100–180. A press that moved it
    // instead of drawing would be easy to see.
    edge.rect = {0, 100, 100, 80};
    store.updateShapes({edge});
    ASSERT_TRUE(waitUntil([&] { return canvas.imageOrigin() == QPointF(60, 60); }));

    // On the frame, 40 points left of the rectangle along the picture's
    // edge: a new rectangle, not the old one moved.
    view.styleManager().setActiveToolType(ToolType::rectangle);
    // The press at image point (-40,120) is on the frame. It is clamped to (0,120), so the new
    // rectangle runs from there to (150,250).
    dragOnCanvas(input, canvas, {-40, 120}, {150, 250});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ShapeAnnotation>().size() == 2; }));
    EXPECT_EQ(store.state().list<ShapeAnnotation>()[0], edge);
    const QRectF drawn = store.state().list<ShapeAnnotation>()[1].rect.toQRectF().normalized();
    // A tolerance of 1.5 view pixels, converted into image units, allows for pixel rounding at the
    // current scale.
    const double tolerance = 1.5 / canvas.scale();
    EXPECT_NEAR(drawn.left(), 0, tolerance);
    EXPECT_NEAR(drawn.top(), 120, tolerance);
    EXPECT_NEAR(drawn.right(), 150, tolerance);
    EXPECT_NEAR(drawn.bottom(), 250, tolerance);

    // In the room around the canvas, left of it: an arrow from the
    // picture's left edge.
    const QPoint besideCanvas = canvas.mapToGlobal(QPoint(-25, qRound(canvas.viewPointAt({0, 200}).y())));
    // The press must still land in the container's viewport, or it would leave the editor
    // altogether.
    ASSERT_TRUE(container.viewport()->rect().contains(container.viewport()->mapFromGlobal(besideCanvas)));
    view.styleManager().setActiveToolType(ToolType::arrow);
    input.moveTo(besideCanvas);
    input.buttonDown();
    // The moves end at image point (300,250), while the start is clamped to the picture's left
    // edge at (0,200).
    for (int i = 1; i <= 6; ++i)
        pointAt(input, canvas, QPointF(0, 200) + QPointF(300, 50) * i / 6.0);
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().size() == 1; }));
    const ArrowAnnotation &arrow = store.state().list<ArrowAnnotation>()[0];
    EXPECT_NEAR(arrow.startPoint.x, 0, tolerance);
    EXPECT_NEAR(arrow.startPoint.y, 200, tolerance);
    EXPECT_NEAR(arrow.endPoint.x, 300, tolerance);
    EXPECT_NEAR(arrow.endPoint.y, 250, tolerance);

    // Each was one step; the rectangle that was there stays through both.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ArrowAnnotation>().isEmpty(); }));
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<ShapeAnnotation>().size() == 1; }));
    EXPECT_EQ(store.state().list<ShapeAnnotation>()[0], edge);
}

// A text edited in place shows only what is typed: the canvas draws no copy
// of the string it had under the editor.
TEST(EditorInUse, ATextEditedInPlaceShowsNoCopyOfItsOldString)
{
    OpenEditor f;
    auto [view, canvas, store, input] = f.parts();
    InPlaceTextEditor &editor = startText(f, input, {100, 100});
    typeLetters(input, QStringLiteral("hello wide world"));
    input.chord({SyntheticInput::controlL, SyntheticInput::returnKey});
    ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    // The committed text's bounding box gives the area to double-click and later the area to scan
    // for leftover drawing.
    const Rect box = store.state().list<TextAnnotation>().first().boundingRect();

    view.styleManager().setActiveToolType(ToolType::select);
    pointAt(input, canvas, box.toQRectF().center());
    // Two quick press-and-release pairs make a double click, which opens the text for editing in
    // place.
    for (int click = 0; click < 2; ++click) {
        input.buttonDown();
        input.buttonUp();
    }
    ASSERT_TRUE(waitUntil([&] { return editor.isActive() && editor.hasFocus(); }));
    // Ctrl+A then typing replaces the old string, so the box holds only "hi".
    input.chord({SyntheticInput::controlL, 'a'});
    typeLetters(input, QStringLiteral("hi"));
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("hi"); }));
    f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-text-edited-in-place.png")));

    // The canvas's own drawing, without the editor over it: no red letters
    // where the text was.
    QImage drawn(canvas.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    // Passing only DrawWindowBackground leaves out DrawChildren. The text editor widget over the
    // canvas is not rendered, only the canvas's own painting.
    canvas.render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // The text box is mapped into view coordinates and clipped to the rendered image, so the scan
    // stays in bounds.
    const QRect where = canvas.mapping().rect(box).toAlignedRect().intersected(drawn.rect());
    int reddish = 0;
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // A pixel counts as reddish when red exceeds both green and blue by more than 30. The
            // bool adds 0 or 1 to the count.
            reddish += c.red() > c.green() + 30 && c.red() > c.blue() + 30;
        }
    EXPECT_EQ(reddish, 0);
}
