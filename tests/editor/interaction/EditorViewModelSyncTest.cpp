/*
 * Checks that the editor view model keeps the palette (AnnotationStyleManager), tool adapter,
 * annotation manager and view state in step with each other. The tests cover three behaviours: a
 * tool switch keeps or clears the selection, a palette choice restyles a selected annotation as
 * one undo step or else sets how the next one is drawn, and a selected effect brings its style
 * into the palette. Each test builds a fresh Editor fixture and adds annotations through its
 * store. It then selects them through setSelection, a click or raw mouse events, drives the
 * palette, and checks the document, the undo step count and the view state.
 */
#include "EditorFixture.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace framelark;
using namespace framelark::EditorActions;
using framelark::test::Editor;

namespace {

EffectAnnotation effect(const Rect &rect, EffectType type)
{
    EffectAnnotation e;
    e.rect = rect;
    e.effectType = type;
    if (type == EffectType::obfuscate) {
        e.style.mode = ObfuscateMode::blurSmooth;
        e.style.intensity = 10;
    } else if (type == EffectType::highlight) {
        e.style.highlightColor = Color::systemYellow();
        e.style.highlightOpacity = 0.35;
    }
    return e;
}

// A selection of an annotation that `tool` draws, added to the document.
AnnotationSelectionState selectionOf(ToolType tool, EditorStateManager &store)
{
    // Rectangle and ellipse both map to a shape, and the default branch covers every remaining
    // tool (highlight, select and the rest) with a highlight region at 10,10 sized 50 by 50.
    switch (tool) {
    case ToolType::arrow: {
        const ArrowAnnotation arrow;
        store.updateArrows({arrow});
        return ArrowSelection {arrow.id};
    }
    case ToolType::rectangle:
    case ToolType::ellipse: {
        const ShapeAnnotation shape;
        store.updateShapes({shape});
        return ShapeSelection {shape.id};
    }
    case ToolType::line: {
        const LineAnnotation line;
        store.updateLines({line});
        return LineSelection {line.id};
    }
    case ToolType::counter: {
        const CounterAnnotation counter;
        store.updateCounters({counter});
        return CounterSelection {counter.id};
    }
    case ToolType::text: {
        const TextAnnotation text;
        store.updateTexts({text});
        // The text is selected, not opened for typing, so tool switches act on it like on any
        // other selection.
        return TextSelection {text.id, TextInteractionMode::selected()};
    }
    default: {
        const EffectAnnotation region = effect({10, 10, 50, 50}, EffectType::highlight);
        store.updateEffects({region});
        return EffectSelection {region.id};
    }
    }
}

} // namespace

TEST(EditorViewModelSyncTest, AToolChosenInThePaletteKeepsOrClearsTheSelection)
{
    // Each row gives the starting tool, the kind of annotation then selected, the tool chosen
    // next, and whether the selection survives. In the rows, a switch from the select tool, from
    // highlight or from text keeps the selection. From a drawing tool, the selection is kept only
    // for a tool that shares its style.
    const struct {
        ToolType from;
        ToolType selectedKind;
        ToolType to;
        bool kept;
    } cases[] = {
        {ToolType::arrow, ToolType::arrow, ToolType::rectangle, false},
        {ToolType::rectangle, ToolType::rectangle, ToolType::ellipse, true},
        // Rectangles and lines share their style: the selection stays, even
        // though a plain tool switch would drop it.
        {ToolType::rectangle, ToolType::rectangle, ToolType::line, true},
        {ToolType::rectangle, ToolType::rectangle, ToolType::arrow, false},
        {ToolType::rectangle, ToolType::rectangle, ToolType::text, false},
        {ToolType::counter, ToolType::counter, ToolType::select, false},
        {ToolType::select, ToolType::arrow, ToolType::rectangle, true},
        {ToolType::select, ToolType::counter, ToolType::text, true},
        {ToolType::highlight, ToolType::highlight, ToolType::arrow, true},
        {ToolType::text, ToolType::text, ToolType::arrow, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.from).toStdString() + " to " + rawValue(c.to).toStdString());
        // A fresh editor per row, so no selection or tool carries over from the previous row.
        Editor editor;
        editor.palette().setActiveToolType(c.from);
        ASSERT_EQ(editor.view().currentTool(), c.from);
        // The selection is made only after the starting tool is active, so the expectations see
        // just the effect of the second switch.
        const AnnotationSelectionState selection = selectionOf(c.selectedKind, editor.store);
        editor.setSelection(selection);
        editor.palette().setActiveToolType(c.to);
        EXPECT_EQ(editor.view().currentTool(), c.to);
        EXPECT_EQ(editor.vm().annotationManager().selectedToolType(), c.to);
        // A kept selection must equal the one set, compared whole, not just by kind.
        EXPECT_EQ(editor.view().selectionState, c.kept ? selection : AnnotationSelectionState::none());
    }
}

TEST(EditorViewModelSyncTest, ChoosingTheActiveToolAgainChangesNothing)
{
    Editor editor;
    editor.palette().setActiveToolType(ToolType::arrow);
    const ArrowAnnotation arrow;
    editor.store.updateArrows({arrow});
    editor.setSelection(ArrowSelection {arrow.id});
    // The spy starts after the setup, so only the repeated choice of the arrow tool is counted; no
    // signal also means the arrow selection was not touched.
    QSignalSpy changes(&editor.vm(), &EditorViewModel::uiStateChanged);
    editor.palette().setActiveToolType(ToolType::arrow);
    EXPECT_EQ(changes.count(), 0);
}

TEST(EditorViewModelSyncTest, AToolTakesItsOwnSettingsWithIt)
{
    Editor editor;
    // The palette shows no obfuscation style: Blur (Smooth) at 10.
    editor.palette().setActiveStyle(AnnotationStyle::arrow(ArrowStyleProperties::defaultStyle()));
    editor.vm().annotationManager().setObfuscateMode(ObfuscateMode::pixelate);
    editor.palette().setActiveToolType(ToolType::obfuscate);
    EXPECT_EQ(editor.vm().annotationManager().obfuscateMode(), ObfuscateMode::blurSmooth);
    EXPECT_EQ(editor.vm().annotationManager().obfuscateIntensity(), 10);

    // The counter tool takes the palette's counter format and style.
    editor.palette().setCounterFormat(CounterFormat::roman);
    editor.palette().setCounterColor(Color::rgb(0, 0, 1));
    editor.palette().setActiveToolType(ToolType::counter);
    // Format and colour were set while another tool was active; the adapter only sees them once
    // the counter tool is chosen.
    EXPECT_EQ(editor.vm().toolAdapter().counterFormat(), CounterFormat::roman);
    EXPECT_EQ(editor.vm().toolAdapter().counterStyle().color, Color::rgb(0, 0, 1));
}

TEST(EditorViewModelSyncTest, AnArrowVariantRestylesTheSelectedArrowOrTheTool)
{
    Editor editor;
    editor.palette().setActiveToolType(ToolType::arrow);
    ArrowAnnotation arrow;
    arrow.startPoint = {10, 10};
    arrow.endPoint = {200, 100};
    editor.store.updateArrows({arrow});

    // Nothing selected: the arrow tool draws the next arrow curved.
    editor.palette().setArrowVariant(ArrowVariant::curved);
    // With nothing selected, the variant lands both in the view's arrow tool state and in the tool
    // adapter.
    EXPECT_EQ(editor.view().toolState.as<ArrowToolState>()->variant, ArrowVariant::curved);
    EXPECT_EQ(editor.vm().toolAdapter().arrowVariant(), ArrowVariant::curved);

    // Selected: the arrow changes as one step, and the tool is left alone.
    editor.setSelection(ArrowSelection {arrow.id});
    // Counted after the selection, so only the palette change is measured.
    const qsizetype steps = editor.steps();
    editor.palette().setArrowVariant(ArrowVariant::doubleHeaded);
    // Compared against withVariant, so the start and end points must be unchanged and only the
    // variant differs.
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>().first(), arrow.withVariant(ArrowVariant::doubleHeaded));
    EXPECT_EQ(editor.steps(), steps + 1);
    // The view's tool state keeps curved, while the tool adapter still follows the palette to
    // doubleHeaded.
    EXPECT_EQ(editor.view().toolState.as<ArrowToolState>()->variant, ArrowVariant::curved);
    EXPECT_EQ(editor.vm().toolAdapter().arrowVariant(), ArrowVariant::doubleHeaded);
}

TEST(EditorViewModelSyncTest, CounterChoicesRestyleTheSelectedCounterAndTheNextOne)
{
    Editor editor;
    CounterAnnotation third;
    third.number = 3;
    third.position = {100, 100};
    editor.store.updateCounters({third});
    editor.setSelection(CounterSelection {third.id});
    // Taken after selection so the three palette calls below are the only steps counted.
    const qsizetype steps = editor.steps();

    editor.palette().setCounterFormat(CounterFormat::roman);
    editor.palette().setCounterColor(Color::rgb(0, 0.5, 0));
    editor.palette().setCounterSize(60);
    const CounterAnnotation &changed = editor.doc().list<CounterAnnotation>().first();
    EXPECT_EQ(changed.number, 3);
    EXPECT_EQ(changed.format, CounterFormat::roman);
    EXPECT_EQ(changed.style.color, Color::rgb(0, 0.5, 0));
    EXPECT_EQ(changed.style.size, 60);
    EXPECT_EQ(changed.position, third.position);
    // Three palette calls give three steps, one each, and the number and position stay as they
    // were.
    EXPECT_EQ(editor.steps(), steps + 3);

    // The next counter is made as the palette shows it, and the palette
    // keeps showing it.
    editor.useTool(ToolType::counter);
    editor.click({250, 200});
    ASSERT_EQ(editor.doc().list<CounterAnnotation>().size(), 2);
    const CounterAnnotation &next = editor.doc().list<CounterAnnotation>().last();
    // The new counter continues from the selected counter's 3.
    EXPECT_EQ(next.number, 4);
    EXPECT_EQ(next.format, CounterFormat::roman);
    EXPECT_EQ(next.style.color, Color::rgb(0, 0.5, 0));
    EXPECT_EQ(next.style.size, 60);
    EXPECT_EQ(editor.palette().counterFormat(), CounterFormat::roman);
    EXPECT_EQ(editor.palette().counterSize(), 60);
}

TEST(EditorViewModelSyncTest, AnEffectStyleReachesOnlyASelectedEffectOfItsType)
{
    const struct {
        EffectType selected;
        qsizetype addedSteps;
    } cases[] = {{EffectType::highlight, 1}, {EffectType::obfuscate, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.selected).toStdString());
        Editor editor;
        const EffectAnnotation region = effect({50, 50, 100, 60}, c.selected);
        editor.store.updateEffects({region});
        // A press and release at 100,80, inside the region spanning 50..150 by 50..110, with the
        // default select tool selects it.
        editor.vm().handleMouseDown({100, 80}, {}, 1);
        editor.vm().handleMouseUp();
        ASSERT_EQ(editor.vm().annotationManager().selectedEffectId(), region.id);
        const qsizetype steps = editor.steps();
        editor.palette().setActiveToolType(ToolType::highlight);
        editor.palette().setHighlightColor(Color::rgb(0, 1, 0));
        // In both cases the colour reaches the annotation manager, whatever kind of effect is
        // selected.
        EXPECT_EQ(editor.vm().annotationManager().highlightColor(), Color::rgb(0, 1, 0));
        EXPECT_EQ(editor.steps(), steps + c.addedSteps);
        if (c.addedSteps)
            EXPECT_EQ(editor.doc().list<EffectAnnotation>().first().style.highlightColor, Color::rgb(0, 1, 0));
        else
            EXPECT_EQ(editor.doc().list<EffectAnnotation>().first(), region);
    }
}

TEST(EditorViewModelSyncTest, ASelectedEffectBringsItsStyleToThePaletteAndLeavingItRestoresTheDefault)
{
    Editor editor;
    EffectAnnotation pixelated = effect({50, 50, 100, 60}, EffectType::obfuscate);
    pixelated.style.mode = ObfuscateMode::pixelate;
    pixelated.style.intensity = 30;
    pixelated.style.seed = 9;
    editor.store.updateEffects({pixelated});
    // A snapshot of the whole document, so any change to the region, its seed included, would
    // show.
    const EditorState before = editor.doc();

    editor.vm().annotationManager().setSelectedEffectId(pixelated.id);
    EXPECT_EQ(editor.palette().activeToolType(), ToolType::obfuscate);
    EXPECT_EQ(editor.palette().obfuscateMode(), ObfuscateMode::pixelate);
    EXPECT_EQ(editor.vm().annotationManager().obfuscateMode(), ObfuscateMode::pixelate);
    EXPECT_EQ(editor.vm().annotationManager().obfuscateIntensity(), 30);
    // Taking on the region's own style changes the region in nothing (its
    // pattern included).
    EXPECT_EQ(editor.doc(), before);

    // Deselected in favour of an arrow: the palette stays as it is.
    const SelectionContext context = editor.palette().selectionContext();
    // The arrow id is fresh and matches nothing in the document; only the fact that a selection
    // exists matters when the effect id is cleared next.
    editor.setSelection(ArrowSelection {QUuid::createUuid()});
    editor.vm().annotationManager().setSelectedEffectId(std::nullopt);
    EXPECT_EQ(editor.palette().selectionContext(), context);

    // Deselected with nothing else selected: back to the tool's default.
    editor.vm().annotationManager().setSelectedEffectId(pixelated.id);
    editor.setSelection(AnnotationSelectionState::none());
    editor.vm().annotationManager().setSelectedEffectId(std::nullopt);
    EXPECT_EQ(editor.palette().selectionContext(), SelectionContext::none());
    EXPECT_EQ(editor.palette().activeStyle(), editor.palette().defaultStyles().at(ToolType::obfuscate));
}

TEST(EditorViewModelSyncTest, ATextStyleRemeasuresTheSelectedTextWithinItsWidth)
{
    Editor editor;
    TextAnnotation note;
    note.text = QStringLiteral("note");
    note.userWidth = 300;
    note.userHeight = 80;
    // Both a stored size and a user height are set, so their clearing after the restyle is
    // visible.
    note.size = Size {300, 80};
    editor.store.updateTexts({note});
    editor.setSelection(TextSelection {note.id, TextInteractionMode::selected()});
    const qsizetype steps = editor.steps();
    TextStyleProperties style = editor.palette().textStyle();
    style.fontSize = 36;
    editor.palette().setTextStyle(style);
    const TextAnnotation &changed = editor.doc().list<TextAnnotation>().first();
    // The style is applied whole, the user width of 300 is kept, and the user height and measured
    // size are dropped so the text is measured again at the new font size.
    EXPECT_EQ(changed.style, style);
    EXPECT_EQ(changed.userWidth, 300);
    EXPECT_FALSE(changed.userHeight);
    EXPECT_FALSE(changed.size);
    EXPECT_EQ(editor.steps(), steps + 1);
}

TEST(EditorViewModelSyncTest, APressOnAnotherKindWithADrawingToolKeepsWhatWasPressed)
{
    Editor editor;
    CounterAnnotation badge;
    badge.number = 1;
    badge.position = {300, 150};
    badge.style.size = 40;
    editor.store.updateCounters({badge});
    editor.palette().setActiveToolType(ToolType::arrow);
    const qsizetype steps = editor.steps();

    // The palette follows the counter to the counter tool; the counter stays
    // held and the drag moves it.
    editor.vm().handleMouseDown({300, 150}, {}, 1);
    EXPECT_EQ(editor.palette().activeToolType(), ToolType::counter);
    EXPECT_EQ(editor.vm().viewState().selectionState.idOf<CounterSelection>(), badge.id);
    editor.vm().handleMouseDrag({320, 170}, {});
    editor.vm().handleMouseUp();
    EXPECT_EQ(editor.doc().list<CounterAnnotation>().first().position, (Point {320, 170}));
    EXPECT_EQ(editor.steps(), steps + 1);
    // After the release the counter stays selected, back in the idle interaction mode.
    EXPECT_EQ(editor.view().selectionState, (CounterSelection {badge.id, CounterInteractionMode::idle()}));
}

// Each palette control, used once on a selected annotation of its kind, is
// one undo step, and one undo gives the annotation back as it was.
TEST(EditorViewModelSyncTest, EachPaletteChoiceOnASelectedAnnotationIsOneStep)
{
    using Palette = AnnotationStyleManager;
    const auto obfuscated = [](ObfuscateMode mode, double intensity) {
        EffectAnnotation region = effect({50, 50, 100, 60}, EffectType::obfuscate);
        region.style.mode = mode;
        region.style.intensity = intensity;
        return region;
    };
    // Dimming 0.7 and corner radius 8 differ from the 0.5 and 20 chosen below, so each choice
    // changes the document.
    EffectAnnotation spot = effect({50, 50, 100, 60}, EffectType::spotlight);
    spot.style.dimmingOpacity = 0.7;
    spot.style.cornerRadius = 8;
    // Each case names the choice, adds one annotation lying under the click point, and makes one
    // palette call on it.
    const struct {
        const char *name;
        std::function<void(Editor &)> select;
        std::function<void(Palette &)> choose;
    } cases[] = {
        {"blur mode to pixelate",
            [&](Editor &e) { e.store.updateEffects({obfuscated(ObfuscateMode::blurSmooth, 10)}); },
            [](Palette &p) { p.setObfuscateMode(ObfuscateMode::pixelate); }},
        {"secure blur to smooth",
            [&](Editor &e) { e.store.updateEffects({obfuscated(ObfuscateMode::blurSecure, 40)}); },
            [](Palette &p) { p.setObfuscateMode(ObfuscateMode::blurSmooth); }},
        {"pixelate to blackout",
            [&](Editor &e) { e.store.updateEffects({obfuscated(ObfuscateMode::pixelate, 30)}); },
            [](Palette &p) { p.setObfuscateMode(ObfuscateMode::blackout); }},
        {"blur intensity", [&](Editor &e) { e.store.updateEffects({obfuscated(ObfuscateMode::blurSmooth, 10)}); },
            [](Palette &p) { p.setObfuscateIntensity(25); }},
        {"highlight colour",
            [](Editor &e) { e.store.updateEffects({effect({50, 50, 100, 60}, EffectType::highlight)}); },
            [](Palette &p) { p.setHighlightColor(Color::rgb(0, 1, 0)); }},
        {"highlight opacity",
            [](Editor &e) { e.store.updateEffects({effect({50, 50, 100, 60}, EffectType::highlight)}); },
            [](Palette &p) { p.setHighlightOpacity(0.6); }},
        {"spotlight dimming", [&](Editor &e) { e.store.updateEffects({spot}); },
            [](Palette &p) { p.setDefaultSpotlightDimmingOpacity(0.5); }},
        {"spotlight corners", [&](Editor &e) { e.store.updateEffects({spot}); },
            [](Palette &p) { p.setDefaultSpotlightCornerRadius(20); }},
        {"arrow colour", [](Editor &e) { e.store.updateArrows({framelark::test::arrow({60, 80}, {260, 80})}); },
            [](Palette &p) { p.setArrowColor(Color::rgb(0, 0, 1)); }},
        {"arrow thickness", [](Editor &e) { e.store.updateArrows({framelark::test::arrow({60, 80}, {260, 80})}); },
            [](Palette &p) { p.setArrowLineWidth(15); }},
        {"arrow type", [](Editor &e) { e.store.updateArrows({framelark::test::arrow({60, 80}, {260, 80})}); },
            [](Palette &p) { p.setArrowVariant(ArrowVariant::curved); }},
        {"rectangle stroke", [](Editor &e) { e.store.updateShapes({framelark::test::rectangle({60, 80, 120, 60})}); },
            [](Palette &p) { p.setShapeStyle(Color::rgb(0, 0, 1), 8, 1); }},
        {"counter colour",
            [](Editor &e) {
                // The counter sits at the click point 100,80.
                CounterAnnotation badge;
                badge.number = 1;
                badge.position = {100, 80};
                e.store.updateCounters({badge});
            },
            [](Palette &p) { p.setCounterColor(Color::rgb(0, 0.5, 0)); }},
        {"counter size",
            [](Editor &e) {
                CounterAnnotation badge;
                badge.number = 1;
                badge.position = {100, 80};
                e.store.updateCounters({badge});
            },
            [](Palette &p) { p.setCounterSize(60); }},
        {"text size",
            [](Editor &e) {
                // At 60,60 with size 120 by 40, the text covers the click point 100,80.
                TextAnnotation note;
                note.text = QStringLiteral("note");
                note.position = {60, 60};
                note.size = Size {120, 40};
                e.store.updateTexts({note});
            },
            [](Palette &p) {
                TextStyleProperties style = p.textStyle();
                style.fontSize = 36;
                p.setTextStyle(style);
            }},
    };
    // Each annotation lies under this point, where a click with the select
    // tool selects it, as the user does.
    const Point on {100, 80};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        c.select(editor);
        const EditorState before = editor.doc();
        // Counted before the click, so the expected single extra step also proves that selecting
        // adds no step.
        const qsizetype steps = editor.steps();
        editor.click(on);
        ASSERT_TRUE(editor.vm().hasSelection());
        // Selecting alone leaves the document unchanged; the following check then shows that the
        // palette call alone changed it.
        ASSERT_EQ(editor.doc(), before);
        c.choose(editor.palette());
        EXPECT_NE(editor.doc(), before);
        EXPECT_EQ(editor.steps(), steps + 1);
        // One undo must restore the document exactly, so the choice was recorded as a single step.
        editor.store.undo();
        EXPECT_EQ(editor.doc(), before);
    }
}
