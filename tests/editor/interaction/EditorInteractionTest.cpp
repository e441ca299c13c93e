/*
 * Drives the editor view model through the test fixture `Editor` and checks what each input does
 * to the view state, the document and the undo history. Each test builds a fresh `Editor` and
 * seeds its store with `update*` calls. It may then set a selection before sending actions through
 * `dispatch`, pointer input through `press`, `drag` and `release`, or hover and keys through
 * `handleMouseMoved` and `handleKeyDown`. Reading `steps()` before and after an input shows how
 * many undoable steps that input recorded. The helpers below build the smallest annotations the
 * tests need.
 */
#include "EditorFixture.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace framelark;
using namespace framelark::EditorActions;
using framelark::test::arrow;
using framelark::test::Editor;
using framelark::test::rectangle;

namespace {

// Builds a counter of size 40 at a point. `createdAt` defaults to the current UTC time and is
// given explicitly where a test needs counters with distinct, increasing creation times.
CounterAnnotation counter(Point at, qint64 number, QDateTime createdAt = QDateTime::currentDateTimeUtc())
{
    CounterAnnotation c;
    c.position = at;
    c.number = number;
    // The hit test in `TextsAreSelectedOrOpenedAndCountersMoved` depends on this size: a press 24
    // from the centre hits and one at 24.5 misses.
    c.style.size = 40;
    c.createdAt = createdAt;
    return c;
}

// Gives every text a fixed 100 x 30 box, so the tests can aim at its edges. For a text at (250,
// 20) the right edge is x 350 and the bottom edge is y 50.
TextAnnotation text(Point at, const QString &content)
{
    TextAnnotation t;
    t.position = at;
    t.text = content;
    t.size = Size {100, 30};
    return t;
}

EffectAnnotation effect(const Rect &rect)
{
    EffectAnnotation e;
    e.rect = rect;
    e.effectType = EffectType::highlight;
    return e;
}

} // namespace

// While idle, a dispatched `ZoomIn` emits nothing and leaves every view field at its default. Once
// editing, only an action that actually changes state emits `uiStateChanged`.
TEST(EditorDispatchTest, ActionsAreDroppedUnlessEditing)
{
    Editor editor;
    editor.vm().setUiState(EditorUiState::idle());
    QSignalSpy changes(&editor.vm(), &EditorViewModel::uiStateChanged);
    editor.vm().dispatch(ZoomIn {});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(editor.vm().zoomLevel(), 1.0);
    EXPECT_TRUE(editor.vm().viewState().showSidePanel);
    EXPECT_EQ(editor.vm().viewState().currentCursor, Cursor::arrow);
    EXPECT_TRUE(editor.vm().viewState().snapGuides.empty());

    editor.vm().setUiState(EditorUiState::editing({}));
    // Discards any notification produced by the state switch itself, so the counts below come only
    // from the two dispatches.
    changes.clear();
    // An action that changes nothing notifies nobody.
    editor.vm().dispatch(ClearSelection {});
    EXPECT_EQ(changes.count(), 0);
    editor.vm().dispatch(ZoomIn {});
    EXPECT_EQ(changes.count(), 1);
    // One zoom step moves the level from 1.0 to 1.25.
    EXPECT_EQ(editor.vm().zoomLevel(), 1.25);
}

// The expected zoom is 1 / (fit × ratio). For example, 2000 wide in 250 on a 2x screen gives a fit
// of 250 / 2000 = 0.125, and 1 / (0.125 × 2) = 4. The last case shows the fit capped at 0.5 on a
// 2x screen, so a small image still gets zoom 1.
TEST(EditorDispatchTest, ActualSizeDispatchesTheInverseOfTheFitScale)
{
    // 2000 x 1000 in 1000 x 1000: fit 0.5, actual size 2.
    // On a 2x screen actual size is one pixel per device pixel.
    const struct {
        // Pixel size of the canvas image the fixture is built with.
        QSize image;
        // Area passed in `UpdateAvailableSize`; a width of 0 means no size is dispatched at all.
        Size area;
        double zoom;
        // Device pixel ratio, 1.0 unless a case gives a fourth value.
        double ratio = 1.0;
    } cases[] = {
        {{2000, 1000}, {1000, 1000}, 2.0},
        {{2000, 1000}, {400, 1000}, 5.0}, // fit 0.2: within reach, however small the fit
        {{400, 300}, {1000, 1000}, 1.0}, // smaller than the area
        {{2000, 1000}, {0, 0}, 1.0}, // no size known yet
        {{2000, 1000}, {1000, 1000}, 1.0, 2.0}, // fit 0.5 is already actual size
        {{2000, 1000}, {250, 1000}, 4.0, 2.0}, // fit 0.125
        {{400, 300}, {1000, 1000}, 1.0, 2.0}, // fit held at 0.5
    };
    for (const auto &c : cases) {
        Editor editor(c.image);
        // Skipping the dispatch leaves the view model with no known area; `ZoomToActualSize` then
        // keeps zoom 1.0. `fitScale({0, 0})` returns 1.0, so the check below still holds.
        if (c.area.width > 0)
            editor.vm().dispatch(UpdateAvailableSize {c.area, c.ratio});
        editor.vm().dispatch(ZoomToActualSize {});
        EXPECT_DOUBLE_EQ(editor.vm().zoomLevel(), c.zoom) << c.image.width() << " in " << c.area.width << " at "
                                                          << c.ratio;
        // This must hold in every case: fit times zoom times ratio is exactly one screen pixel per
        // image pixel.
        EXPECT_DOUBLE_EQ(editor.vm().fitScale(c.area) * editor.vm().zoomLevel() * c.ratio, 1.0);
    }
}

TEST(EditorDispatchTest, FitScaleFitsTallCanvasesByTheirWidth)
{
    Editor tall({500, 1500});
    // A canvas taller than it is wide is fitted by width alone. 1000 / 500 = 2, capped at 1.0,
    // even though 600 / 1500 would give 0.4.
    EXPECT_EQ(tall.vm().fitScale({1000, 600}), 1.0);
    Editor wide({2000, 1500});
    // A wide canvas takes the smaller of the two ratios: 1000 / 2000 = 0.5 and 600 / 1500 = 0.4,
    // so 0.4.
    EXPECT_DOUBLE_EQ(wide.vm().fitScale({1000, 600}), 0.4);
    // A zero-width area yields 1.0 instead of a zero scale.
    EXPECT_EQ(wide.vm().fitScale({0, 600}), 1.0);
}

TEST(EditorDispatchTest, QueriesReadTheSelectionsModes)
{
    Editor editor;
    const TextAnnotation note = text({10, 10}, QStringLiteral("note"));
    editor.store.updateTexts({note});
    // The string in `editing` is the content the text had when editing began, which is what a
    // cancel restores. It differs from the stored "note" here.
    editor.setSelection(TextSelection {note.id, TextInteractionMode::editing(QStringLiteral("x"))});
    EXPECT_EQ(editor.vm().editingTextId(), note.id);
    EXPECT_EQ(editor.vm().viewState().selectionState.idOf<TextSelection>(), note.id);
    EXPECT_EQ(editor.vm().editingText(), note);
    EXPECT_TRUE(editor.vm().hasSelection());

    // The moving mode carries the press point and the text as it was when the move began.
    // `movingTextOriginalBounds` reads the bounds from that copy.
    editor.setSelection(TextSelection {note.id, TextInteractionMode::moving({1, 1}, note)});
    EXPECT_FALSE(editor.vm().editingTextId());
    EXPECT_EQ(editor.vm().viewState().selectionState.movingTextOriginalBounds(), note.boundingRect());

    editor.setSelection(TextSelection {note.id, TextInteractionMode::selected()});
    EXPECT_EQ(editor.vm().viewState().selectionState.idOf<TextSelection>(), note.id);
    // A plain selection still reports its id but yields neither an editing id nor moving bounds.
    EXPECT_FALSE(editor.vm().editingTextId() || editor.vm().viewState().selectionState.movingTextOriginalBounds());

    // A text being edited that left the document is no editing text.
    editor.setSelection(TextSelection {QUuid::createUuid(), TextInteractionMode::editing({})});
    EXPECT_FALSE(editor.vm().editingText());
}

TEST(EditorSideEffectsTest, StylesReachTheSelectionArrowsAlwaysOthersOnChange)
{
    Editor editor;
    const ArrowAnnotation a = arrow({0, 0}, {100, 0});
    const ShapeAnnotation s = rectangle({10, 10, 50, 50});
    LineAnnotation line;
    line.endPoint = {50, 50};
    editor.store.updateArrows({a});
    editor.store.updateShapes({s});
    editor.store.updateLines({line});

    // The arrow's own style with only the line width changed to 10, so the update is a real
    // change.
    ArrowStyleProperties thick = a.style;
    thick.lineWidth = 10;
    editor.setSelection(ArrowSelection {a.id});
    qsizetype steps = editor.steps();
    // With an arrow selected, the new style is written into the document and mirrored into the
    // tool adapter as one undoable step.
    editor.vm().dispatch(UpdateStyle {AnnotationStyle::arrow(thick)});
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>().first().style.lineWidth, 10);
    EXPECT_EQ(editor.vm().toolAdapter().arrowStyle(), thick);
    EXPECT_EQ(editor.steps(), ++steps);

    // The shape's own style again changes nothing and records nothing; the
    // adapter follows all the same.
    editor.setSelection(ShapeSelection {s.id});
    ShapeStyleProperties same = s.style;
    // Resets the adapter's shape style first. The check below then proves the dispatch pushed the
    // style into the adapter even though the document did not change.
    editor.vm().toolAdapter().setShapeStyle(ShapeStyleProperties {});
    editor.vm().dispatch(UpdateStyle {AnnotationStyle::shape(same)});
    EXPECT_EQ(editor.steps(), steps);
    EXPECT_EQ(editor.vm().toolAdapter().shapeStyle(), same);

    // A line takes a shape style, not an arrow style.
    editor.setSelection(LineSelection {line.id});
    // An arrow style sent to a line is ignored. The step check after the shape-style dispatch
    // counts only one new step, so this dispatch recorded none.
    editor.vm().dispatch(UpdateStyle {AnnotationStyle::arrow(thick)});
    EXPECT_EQ(editor.doc().list<LineAnnotation>().first(), line);
    ShapeStyleProperties blue = line.style;
    blue.color = Color::fromQColor(Qt::blue);
    editor.vm().dispatch(UpdateStyle {AnnotationStyle::shape(blue)});
    EXPECT_EQ(editor.doc().list<LineAnnotation>().first().style, blue);
    EXPECT_EQ(editor.steps(), ++steps);

    // An effect selection takes no style here.
    editor.setSelection(EffectSelection {QUuid::createUuid()});
    editor.vm().dispatch(UpdateStyle {AnnotationStyle::shape(blue)});
    // With no effect in the document behind this id, the style dispatch records nothing.
    EXPECT_EQ(editor.steps(), steps);
}

TEST(EditorSideEffectsTest, CommittingACancelledOrBlankTextRemovesOnlyWhatItShould)
{
    Editor editor;
    // Only whitespace and a newline: a commit removes this text.
    const TextAnnotation blank = text({0, 0}, QStringLiteral(" \n "));
    const TextAnnotation padded = text({0, 50}, QStringLiteral(" hi "));
    const TextAnnotation other = text({0, 100}, QStringLiteral("other"));
    editor.store.updateTexts({blank, padded, other});

    editor.vm().dispatch(TextCommitEdit {blank.id});
    editor.vm().dispatch(TextCommitEdit {padded.id});
    // The padded text survives its commit with its surrounding spaces intact. Only the all-blank
    // one is removed, and `other` is untouched.
    EXPECT_EQ(editor.doc().list<TextAnnotation>(), (QList<TextAnnotation> {padded, other}));

    // Cancelling restores the content the text had when editing began.
    TextAnnotation typed = padded;
    typed.text = QStringLiteral("typed");
    // The document now holds "typed" while the selection below remembers " hi " as the content
    // from when editing began.
    editor.store.updateTexts({typed, other});
    editor.setSelection(TextSelection {padded.id, TextInteractionMode::editing(QStringLiteral(" hi "))});
    // A cancel naming another text leaves both texts alone.
    editor.vm().dispatch(TextCancelEdit {other.id});
    EXPECT_EQ(editor.doc().list<TextAnnotation>().last(), other);
    EXPECT_EQ(editor.doc().list<TextAnnotation>().first().text, QStringLiteral("typed"));
    // The cancel that names the text being edited writes the remembered " hi " back over "typed".
    editor.vm().dispatch(TextCancelEdit {padded.id});
    EXPECT_EQ(editor.doc().list<TextAnnotation>().first().text, QStringLiteral(" hi "));

    // A new text (nothing to go back to) goes away on cancel.
    editor.setSelection(TextSelection {other.id, TextInteractionMode::editing({})});
    editor.vm().dispatch(TextCancelEdit {other.id});
    ASSERT_EQ(editor.doc().list<TextAnnotation>().size(), 1);
    EXPECT_EQ(editor.doc().list<TextAnnotation>().first().id, padded.id);
    // Outside editing a cancel does nothing.
    editor.setSelection(TextSelection {padded.id, TextInteractionMode::selected()});
    const qsizetype steps = editor.steps();
    editor.vm().dispatch(TextCancelEdit {padded.id});
    EXPECT_EQ(editor.steps(), steps);
}

TEST(EditorSideEffectsTest, DeletingTheSelection)
{
    Editor editor;
    // Gives the three counters distinct, increasing creation times one second apart.
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    const CounterAnnotation first = counter({10, 10}, 1, t0);
    const CounterAnnotation second = counter({60, 10}, 2, t0.addSecs(1));
    const CounterAnnotation third = counter({110, 10}, 3, t0.addSecs(2));
    editor.store.updateCounters({first, second, third});
    editor.setSelection(CounterSelection {second.id});
    editor.vm().dispatch(DeleteSelected {});
    ASSERT_EQ(editor.doc().list<CounterAnnotation>().size(), 2);
    EXPECT_EQ(editor.doc().list<CounterAnnotation>()[0].id, first.id);
    EXPECT_EQ(editor.doc().list<CounterAnnotation>()[1].id, third.id);
    // The remaining counters are renumbered to close the gap: the third counter goes from 3 to 2.
    EXPECT_EQ(editor.doc().list<CounterAnnotation>()[1].number, 2);
    EXPECT_TRUE(editor.view().selectionState.isNone());
    EXPECT_EQ(editor.vm().styleManager().selectionContext(), SelectionContext::none());

    // A selected region is the one the effect tools hold too, and goes as
    // one step.
    const EffectAnnotation region = effect({0, 0, 50, 50});
    const EffectAnnotation other = effect({100, 100, 50, 50});
    editor.store.updateEffects({region, other});
    editor.setSelection(EffectSelection {region.id});
    // Setting the view model's selection to an effect also sets the annotation manager's selected
    // effect id, so both sides agree before the delete.
    EXPECT_EQ(editor.vm().annotationManager().selectedEffectId(), region.id);
    const qsizetype steps = editor.steps();
    editor.vm().dispatch(DeleteSelected {});
    EXPECT_EQ(editor.doc().list<EffectAnnotation>(), QList<EffectAnnotation> {other});
    EXPECT_EQ(editor.steps(), steps + 1);
    EXPECT_FALSE(editor.vm().annotationManager().selectedEffectId());
    EXPECT_EQ(editor.vm().styleManager().selectionContext(), SelectionContext::none());

    // One the effect tools select by themselves (a right click) is selected
    // all the same, and Backspace deletes it.
    editor.vm().annotationManager().selectEffect({120, 120}, editor.doc().list<EffectAnnotation>());
    EXPECT_EQ(editor.selection(), EffectSelection {other.id});
    // Returns true because the key was consumed by deleting the selected region.
    EXPECT_TRUE(editor.vm().handleKeyDown(Qt::Key_Backspace));
    EXPECT_TRUE(editor.doc().list<EffectAnnotation>().isEmpty());
    EXPECT_TRUE(editor.selection().isNone());
}

TEST(EditorSideEffectsTest, ADetectedLineIsLeftOutOnlyWhenAnEffectThatHidesHoldsAllOfIt)
{
    const auto obscuring = [](ObfuscateMode mode) {
        EffectAnnotation e = effect({0, 0, 100, 100});
        e.effectType = EffectType::obfuscate;
        e.style.mode = mode;
        e.style.intensity = 20;
        return e;
    };
    // An existing 100 x 100 region; each detection is 10 wide, 100 tall, with
    // the given width inside it.
    const struct {
        // Label streamed into failure messages to identify the case.
        const char *name;
        EffectAnnotation existing;
        // How many of the detection's 10 units of width lie inside the existing region.
        double inside;
        bool added;
    } cases[] = {
        {"all inside a pixelation", obscuring(ObfuscateMode::pixelate), 10, false},
        {"all inside a blackout", obscuring(ObfuscateMode::blackout), 10, false},
        {"all inside a secure blur", obscuring(ObfuscateMode::blurSecure), 10, false},
        {"nine tenths inside", obscuring(ObfuscateMode::pixelate), 9, true},
        {"half inside", obscuring(ObfuscateMode::blackout), 5, true},
        {"outside", obscuring(ObfuscateMode::pixelate), 0, true},
        {"all inside a smooth blur", obscuring(ObfuscateMode::blurSmooth), 10, true},
        {"all inside a highlight", effect({0, 0, 100, 100}), 10, true},
    };
    for (const auto &c : cases) {
        Editor editor;
        editor.store.updateEffects({c.existing});
        // Set beforehand so the test can check that a completed detection clears the flag.
        editor.vm().setAutoRedacting(true);
        const qsizetype steps = editor.steps();
        // The detection starts at x = 100 - inside. For example, 9 inside gives x 91, spanning 91
        // to 101 with one unit outside. 0 inside gives x 100, touching the edge only.
        editor.vm().dispatch(AutoRedactCompleted {{effect({100 - c.inside, 0, 10, 100})}});
        EXPECT_EQ(editor.doc().list<EffectAnnotation>().size(), c.added ? 2 : 1) << c.name;
        // Added detections cost exactly one step; when the only detection is left out, no step is
        // recorded.
        EXPECT_EQ(editor.steps(), steps + (c.added ? 1 : 0)) << c.name;
        EXPECT_FALSE(editor.vm().isAutoRedacting()) << c.name;
    }

    // Detections overlapping only each other are all added, in one step.
    Editor editor;
    const qsizetype steps = editor.steps();
    editor.vm().dispatch(AutoRedactCompleted {{effect({0, 0, 50, 50}), effect({10, 10, 50, 50})}});
    EXPECT_EQ(editor.doc().list<EffectAnnotation>().size(), 2);
    EXPECT_EQ(editor.steps(), steps + 1);
    // An empty detection result adds nothing and records no step.
    editor.vm().dispatch(AutoRedactCompleted {{}});
    EXPECT_EQ(editor.steps(), steps + 1);
}

TEST(EditorSideEffectsTest, ChoosingObfuscateOrCounterTakesThePalettesSettings)
{
    Editor editor;
    // The palette's intensity of 60 is outside what the pixelate mode accepts, as the 50 read back
    // below shows.
    editor.vm().styleManager().setActiveStyle(AnnotationStyle::obfuscate({ObfuscateMode::pixelate, 60}));
    editor.vm().dispatch(SelectTool {ToolType::obfuscate});
    AnnotationManager &effects = editor.vm().annotationManager();
    EXPECT_EQ(effects.selectedToolType(), ToolType::obfuscate);
    EXPECT_EQ(effects.obfuscateMode(), ObfuscateMode::pixelate);
    EXPECT_EQ(effects.obfuscateIntensity(), 50); // within the mode's range

    // The counter format set on the style manager reaches the tool adapter when the counter tool
    // is chosen.
    editor.vm().styleManager().setCounterFormat(CounterFormat::roman);
    editor.vm().dispatch(SelectTool {ToolType::counter});
    EXPECT_EQ(editor.vm().toolAdapter().counterFormat(), CounterFormat::roman);
    EXPECT_EQ(effects.selectedToolType(), ToolType::counter);
}

TEST(EditorSideEffectsTest, EscapeWithNothingRunningIsLeftToTheWindow)
{
    Editor editor;
    editor.store.updateEffects({effect({0, 0, 100, 100})});
    const qsizetype steps = editor.steps();
    // Returning false means the key was not consumed, which leaves Escape and unbound keys like A
    // to the window.
    EXPECT_FALSE(editor.vm().handleKeyDown(Qt::Key_Escape));
    EXPECT_FALSE(editor.vm().handleKeyDown(Qt::Key_A));
    // A region pressed but not moved: Escape takes it, and writes nothing.
    editor.press({50, 50});
    EXPECT_TRUE(editor.vm().handleKeyDown(Qt::Key_Escape));
    EXPECT_EQ(editor.steps(), steps);
}

TEST(EditorPointerPressTest, KindsAreTriedInAFixedOrderWhateverTheDrawingOrder)
{
    Editor editor;
    const ArrowAnnotation a = arrow({0, 100}, {300, 100});
    // Spans 100 to 200 across and 90 to 190 down.
    const ShapeAnnotation s = rectangle({100, 90, 100, 100}); // top edge on the arrow
    const ArrowAnnotation later = arrow({150, 0}, {150, 200}); // crosses the first
    editor.store.updateShapes({s});
    editor.store.updateArrows({a, later});

    // Arrows before shapes; the later arrow first.
    editor.press({150, 100});
    EXPECT_EQ(editor.vm().viewState().selectionState.idOf<ArrowSelection>(), later.id);
    // Pressing an annotation starts an interactive drag in the store, which ends on release.
    EXPECT_TRUE(editor.store.isInteractiveDrag());
    editor.release();
    // (60, 100) is on the first arrow only, left of the rectangle at x 100; the press puts it
    // straight into moving mode from that point.
    editor.press({60, 100});
    EXPECT_EQ(editor.view().selectionState, (ArrowSelection {a.id, ArrowInteractionMode::moving(a.id, {60, 100})}));
    // Pressing an arrow also switches the style manager's active tool type to arrow.
    EXPECT_EQ(editor.vm().styleManager().activeToolType(), ToolType::arrow);
    editor.release();

    // A press on a shape's outline (not inside it) moves it.
    editor.press({200, 150});
    EXPECT_EQ(editor.view().selectionState, (ShapeSelection {s.id, ShapeInteractionMode::moving(s.id, {200, 150}, s)}));
    editor.release();
    // Its handle resizes it now that it is selected.
    editor.press({200, 190});
    EXPECT_EQ(editor.view().selectionState,
        (ShapeSelection {
            s.id, ShapeInteractionMode::resizingRect(s.id, HandlePosition::bottomRight, {200, 190}, s.rect, s)}));
    editor.release();
    // Inside it is nothing: the selection goes and nothing is made.
    editor.press({120, 150});
    EXPECT_TRUE(editor.view().selectionState.isNone());
    // No drag is started by the press inside the rectangle.
    EXPECT_FALSE(editor.store.isInteractiveDrag());
}

TEST(EditorPointerPressTest, ADoubleClickOnTheMidpointResetsTheCurveAsItsOwnStep)
{
    Editor editor;
    ArrowAnnotation curved = arrow({0, 0}, {200, 0});
    curved.variant = ArrowVariant::curved;
    // Both control points sit at (100, 80), which is where the double click below lands.
    curved.cp1 = Point {100, 80};
    curved.cp2 = Point {100, 80};
    editor.store.updateArrows({curved});
    editor.setSelection(ArrowSelection {curved.id});
    const qsizetype steps = editor.steps();

    // The second argument is the click count; 2 makes this a double click.
    editor.press({100, 80}, 2);
    const auto [cp1, cp2] = ArrowAnnotation::defaultCurve({0, 0}, {200, 0});
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>().first().cp1, cp1);
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>().first().cp2, cp2);
    // Resetting the curve to the default control points is recorded as exactly one step. It leaves
    // a plain selection with no drag in progress.
    EXPECT_EQ(editor.steps(), steps + 1);
    EXPECT_EQ(editor.view().selectionState, ArrowSelection {curved.id});
    EXPECT_FALSE(editor.store.isInteractiveDrag());

    // A double click on an end drags it, as a single click does.
    editor.press({0, 0}, 2);
    EXPECT_EQ(editor.view().selectionState,
        (ArrowSelection {
            curved.id, ArrowInteractionMode::draggingHandle(curved.id, ArrowHandlePosition::start, {0, 0})}));
    EXPECT_TRUE(editor.store.isInteractiveDrag());
}

TEST(EditorPointerPressTest, TextsAreSelectedOrOpenedAndCountersMoved)
{
    Editor editor;
    const TextAnnotation note = text({100, 100}, QStringLiteral("note"));
    const CounterAnnotation badge = counter({300, 100}, 1);
    editor.store.updateTexts({note});
    editor.store.updateCounters({badge});
    // With the text tool active, a single press on an existing text selects it instead of creating
    // a new one.
    editor.vm().dispatch(SelectTool {ToolType::text});

    editor.press({120, 110});
    EXPECT_EQ(editor.view().selectionState, (TextSelection {note.id, TextInteractionMode::selected()}));
    // The text tool's state records where the press began and a copy of the text at that moment.
    // No interactive drag has started yet.
    const TextToolState *tool = editor.view().toolState.as<TextToolState>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->dragStartPoint, (Point {120, 110}));
    EXPECT_EQ(tool->originalState, note);
    EXPECT_FALSE(editor.store.isInteractiveDrag());

    // A double click on the same spot opens the text for editing, and the view model's editing
    // content takes the text's current content.
    editor.press({120, 110}, 2);
    EXPECT_EQ(
        editor.view().selectionState, (TextSelection {note.id, TextInteractionMode::editing(QStringLiteral("note"))}));
    EXPECT_EQ(editor.vm().editingTextContent(), QStringLiteral("note"));

    // While it is edited, its right edge resizes it.
    editor.press({200, 115});
    EXPECT_TRUE(editor.view().selectionState.as<TextSelection>()->mode.is<TextInteractionMode::Resizing>());

    // A counter of size 40 is hit 24 from its centre, not 24.5.
    editor.vm().dispatch(SelectTool {ToolType::select});
    editor.press({324.5, 100});
    // A press at (324.5, 100) is 24.5 from the counter's centre at (300, 100), so nothing is
    // selected.
    EXPECT_FALSE(editor.vm().viewState().selectionState.idOf<CounterSelection>());
    editor.press({324, 100});
    EXPECT_EQ(editor.vm().viewState().selectionState.idOf<CounterSelection>(), badge.id);
    EXPECT_TRUE(editor.store.isInteractiveDrag());
}

TEST(EditorPointerPressTest, AnEffectPressSelectsItOnBothSidesWithoutWritingTheDocument)
{
    Editor editor;
    const EffectAnnotation region = effect({50, 50, 100, 100});
    editor.store.updateEffects({region});
    const qsizetype steps = editor.steps();
    // (100, 100) lies inside the region, which spans 50 to 150 on both axes.
    editor.press({100, 100});
    EXPECT_EQ(editor.view().selectionState, EffectSelection {region.id});
    EXPECT_EQ(editor.vm().annotationManager().selectedEffectId(), region.id);
    // Selecting the region writes nothing to the document, so no step is recorded.
    EXPECT_EQ(editor.steps(), steps);

    // A press on nothing lets go of it on both sides, and the palette shows
    // its tool's own style again.
    editor.release();
    // (300, 250) is outside the region.
    editor.press({300, 250});
    EXPECT_TRUE(editor.view().selectionState.isNone());
    EXPECT_FALSE(editor.vm().annotationManager().selectedEffectId());
    EXPECT_EQ(editor.vm().styleManager().selectionContext(), SelectionContext::none());
}

TEST(EditorCreationTest, EachToolStartsOrMakesItsAnnotation)
{
    Editor editor;
    // Select: nothing.
    editor.press({10, 10});
    EXPECT_EQ(editor.steps(), 0);

    // Arrow and rectangle start a drawing and leave the document alone.
    for (ToolType tool : {ToolType::arrow, ToolType::rectangle}) {
        editor.vm().dispatch(SelectTool {tool});
        editor.press({20, 20});
        EXPECT_EQ(editor.steps(), 0) << rawValue(tool).toStdString();
        // The press records its point as the drawing start and assigns an id to the shape being
        // drawn; the document stays unchanged.
        EXPECT_EQ(editor.vm().toolAdapter().drawingStartPoint(), (Point {20, 20}));
        EXPECT_TRUE(editor.vm().toolAdapter().currentShapeId());
        // The registry's active tool id equals the raw value of the chosen tool type.
        EXPECT_EQ(editor.registry.activeToolID(), rawValue(tool));
        EXPECT_TRUE(editor.vm().toolAdapter().coordinator().drawingAnnotation());
        // Ends the drawing so the next tool in the loop starts from a clean coordinator.
        editor.vm().toolAdapter().coordinator().finishDrawing();
    }

    // A line: a preview of no length at the press.
    editor.vm().dispatch(SelectTool {ToolType::line});
    editor.press({30, 30});
    // The line tool keeps its preview in its tool state rather than in the document.
    ASSERT_TRUE(editor.vm().viewState().toolState.held(&LineToolState::previewLine));
    EXPECT_EQ(editor.vm().viewState().toolState.held(&LineToolState::previewLine)->startPoint, (Point {30, 30}));
    EXPECT_EQ(editor.vm().viewState().toolState.held(&LineToolState::previewLine)->endPoint, (Point {30, 30}));
    EXPECT_EQ(editor.steps(), 0);
}

TEST(EditorCreationTest, ACounterIsOneStepNumberedAboveTheLargest)
{
    Editor editor;
    // Numbers 1, 2 and 5: the next one is 5 + 1 = 6, not the count plus one, which would be 4.
    editor.store.updateCounters({counter({0, 0}, 1), counter({0, 100}, 2), counter({0, 200}, 5)});
    editor.vm().dispatch(SelectTool {ToolType::counter});
    const qsizetype steps = editor.steps();
    // The counter tool adds the counter into the document at the moment of the press and selects
    // it.
    editor.press({200, 150});
    ASSERT_EQ(editor.doc().list<CounterAnnotation>().size(), 4);
    const CounterAnnotation &made = editor.doc().list<CounterAnnotation>().last();
    EXPECT_EQ(made.number, 6);
    EXPECT_EQ(made.position, (Point {200, 150}));
    EXPECT_EQ(editor.view().selectionState, CounterSelection {made.id});
    EXPECT_EQ(editor.vm().styleManager().activeToolType(), ToolType::counter);
    // Placed at the press, one step once the button is let go.
    editor.release();
    EXPECT_EQ(editor.doc().list<CounterAnnotation>().size(), 4);
    // The release does not add another counter; the placement becomes exactly one step.
    EXPECT_EQ(editor.steps(), steps + 1);
    EXPECT_FALSE(editor.store.isInteractiveDrag());
}

TEST(EditorCreationTest, ATextPressOpensAnEmptyTextThatCancelRemoves)
{
    Editor editor;
    // Stale content from a previous edit must not carry over into the new text.
    editor.vm().setEditingTextContent(QStringLiteral("stale"));
    editor.vm().dispatch(SelectTool {ToolType::text});
    editor.press({50, 60});
    ASSERT_EQ(editor.doc().list<TextAnnotation>().size(), 1);
    const TextAnnotation made = editor.doc().list<TextAnnotation>().first();
    EXPECT_TRUE(made.text.isEmpty());
    // The new text takes the style manager's current text style.
    EXPECT_EQ(made.style, editor.vm().styleManager().textStyle());
    // Editing starts with empty remembered content, marking the text as new, so a cancel removes
    // it.
    EXPECT_EQ(editor.view().selectionState, (TextSelection {made.id, TextInteractionMode::editing({})}));
    EXPECT_TRUE(editor.vm().editingTextContent().isEmpty());
    // The edit is one step, recorded when it ends.
    EXPECT_EQ(editor.steps(), 0);
    EXPECT_TRUE(editor.store.isInteractiveDrag());

    editor.vm().dispatch(TextCancelEdit {made.id});
    EXPECT_TRUE(editor.doc().list<TextAnnotation>().isEmpty());
    // A text opened and cancelled changed nothing, and leaves no step.
    EXPECT_EQ(editor.steps(), 0);
    EXPECT_FALSE(editor.store.isInteractiveDrag());
}

TEST(EditorCreationTest, AnEffectToolPressOnNothingStartsARegion)
{
    Editor editor;
    editor.vm().dispatch(SelectTool {ToolType::highlight});
    // The press on empty canvas makes the highlight tool the registry's active tool.
    editor.press({10, 10});
    EXPECT_EQ(editor.registry.activeToolID(), QStringLiteral("highlight"));
    editor.drag({110, 60});
    ASSERT_TRUE(editor.vm().annotationManager().previewEffect());
    editor.release();
    ASSERT_EQ(editor.doc().list<EffectAnnotation>().size(), 1);
    // Width 110 - 10 = 100 and height 60 - 10 = 50, measured from the press point.
    EXPECT_EQ(editor.doc().list<EffectAnnotation>().first().rect, (Rect {10, 10, 100, 50}));
}

TEST(EditorHoverTest, HandlesTextsAndCursors)
{
    Editor editor;
    const ArrowAnnotation a = arrow({0, 100}, {200, 100});
    const CounterAnnotation badge = counter({300, 250}, 1);
    const TextAnnotation note = text({250, 20}, QStringLiteral("note"));
    const EffectAnnotation region = effect({20, 180, 100, 100});
    editor.store.updateArrows({a});
    editor.store.updateCounters({badge});
    editor.store.updateTexts({note});
    editor.store.updateEffects({region});

    // Moves the pointer and returns a copy of the view state as it stands right after the move.
    const auto hover = [&](Point p) {
        editor.vm().handleMouseMoved(p);
        return editor.view();
    };
    // (100, 105) is 5 below the arrow's line at y 100, close enough to move it.
    EXPECT_EQ(hover({100, 105}).currentCursor, Cursor::openHand);
    EXPECT_EQ(hover({260, 30}).hover.of<TextAnnotation>(), note.id);
    // (260, 30) is inside the text's box (250 to 350 across, 20 to 50 down).
    EXPECT_EQ(hover({260, 30}).currentCursor, Cursor::pointingHand);
    // Moving straight onto the arrow keeps the hovered text.
    EXPECT_EQ(hover({100, 100}).hover.of<TextAnnotation>(), note.id);
    // (320, 250) is 20 from the counter's centre, within its size of 40.
    EXPECT_EQ(hover({320, 250}).currentCursor, Cursor::openHand);

    editor.setSelection(ArrowSelection {a.id});
    // (100, 100) is the midpoint of the arrow from 0 to 200. Once the arrow is selected, that
    // point is a handle instead of its body.
    EXPECT_EQ(hover({100, 100}).hover.of<ArrowAnnotation>(), ArrowHandlePosition::midpoint);
    EXPECT_EQ(editor.vm().viewState().currentCursor, Cursor::crosshair);

    editor.setSelection(CounterSelection {badge.id});
    // (300, 224) is 26 above the counter's centre.
    EXPECT_EQ(hover({300, 224}).hover.of<CounterAnnotation>(), 0);

    // Effect regions: every handle of the selected region, with its cursor.
    editor.setSelection(EffectSelection {region.id});
    editor.vm().annotationManager().setSelectedEffectId(region.id);
    // Each handle's point on the region's rect must report that handle and the cursor `cursor`
    // maps it to.
    for (HandlePosition handle : allCases<HandlePosition>()) {
        const EditorViewState over = hover(handlePoint(region.rect, handle));
        EXPECT_EQ(over.hover.of<EffectAnnotation>(), handle) << rawValue(handle);
        EXPECT_EQ(over.currentCursor, cursor(handle)) << rawValue(handle);
    }
    // (60, 230) is inside the region (20 to 120 across, 180 to 280 down) but on no handle.
    EXPECT_EQ(hover({60, 230}).currentCursor, Cursor::openHand);
    EXPECT_FALSE(editor.view().hover.of<EffectAnnotation>());

    // The text being edited: its edges and corner resize it sideways.
    editor.setSelection(TextSelection {note.id, TextInteractionMode::editing(note.text)});
    // x 350 is the right edge of the text being edited.
    EXPECT_EQ(hover({350, 35}).currentCursor, Cursor::resizeLeftRight);
    // (355, 55) is just past the bottom-right corner at (350, 50), which still resizes sideways.
    EXPECT_EQ(hover({355, 55}).currentCursor, Cursor::resizeLeftRight);

    // Empty canvas clears every hover.
    const EditorViewState empty = hover({390, 10});
    EXPECT_TRUE(empty.hover.isNone());
    EXPECT_EQ(empty.currentCursor, Cursor::arrow);

    // A cursor change alone is stored silently.
    QSignalSpy changes(&editor.vm(), &EditorViewModel::uiStateChanged);
    // The earlier hover left the cursor elsewhere, so this move changes the cursor alone; the view
    // model stores it without emitting.
    hover({100, 105});
    EXPECT_EQ(editor.vm().viewState().currentCursor, Cursor::openHand);
    EXPECT_EQ(changes.count(), 0);
}

TEST(EditorHoverTest, ShapeHoverTellsHandlesMovableAndSelectable)
{
    Editor editor;
    const ShapeAnnotation s = rectangle({100, 100, 100, 100});
    const ShapeAnnotation t = rectangle({250, 100, 100, 100});
    const EffectAnnotation region = effect({0, 250, 50, 40});
    editor.store.updateShapes({s, t});
    editor.store.updateEffects({region});

    // (100, 150) is on the left edge of `s`; while `s` is not selected it is only selectable.
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({100, 150}), ShapeHoverResult::selectable());
    editor.setSelection(ShapeSelection {s.id});
    // Once `s` is selected, the same point reports its left handle.
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({100, 150}), ShapeHoverResult::handle(HandlePosition::left));
    // (130, 102) lies near the top edge of `s`, away from any handle.
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({130, 102}), ShapeHoverResult::movable());
    // The left edge of `t`, which is not selected.
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({250, 150}), ShapeHoverResult::selectable());
    // (10, 260) is inside the region, which spans 0 to 50 across and 250 to 290 down.
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({10, 260}), ShapeHoverResult::selectable());
    editor.vm().annotationManager().setSelectedEffectId(region.id);
    // With the region selected in the annotation manager, the same point becomes movable.
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({10, 260}), ShapeHoverResult::movable());
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({390, 10}), ShapeHoverResult::none());

    // While exporting, shape hover reports nothing even over a selected shape's handle.
    editor.vm().setUiState(EditorUiState::exporting());
    EXPECT_EQ(editor.vm().handleMouseMovedOverShapes({100, 150}), ShapeHoverResult::none());
}
