/*
 * Tests of EditorStateManager as the store of one document, checking how each setter, list
 * replacement, undo and redo changes the state, the undo and redo stacks and the stateChanged,
 * undoStackChanged and unsavedChangesChanged signals. Changes made between beginInteractiveDrag
 * and endInteractiveDrag become one step recorded from the gesture's base state, and
 * cancelInteractiveDrag goes back to that base state. An exporting phase set through setState
 * refuses edits but still lets undo and redo move through history. A Busy guard, an open gesture
 * or a text edited in place holds undo and redo back, and waitingHistorySteps reports how many are
 * waiting. Further tests cover clamping setters, the auto-balance crop and how it moves
 * annotations, the renderer's preview, the trace on standard output and opening from a prepared
 * document.
 */
#include "core/With.h"
#include "editor/lifecycle/EditorStateManager.h"

#include "support/FinalPicture.h"
#include "support/FixedNoise.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

#include "editor/lifecycle/DocumentResources.h"

#include <QSignalSpy>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace framelark;
using framelark::test::LogRecorder;

namespace {

// Builds a document from a single-colour RGB32 picture with empty defaults: 200 by 120 and white
// unless a test needs a size or colour of its own.
EditorState document(QSize size = {200, 120}, QColor fill = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    return EditorState::fromImage(image, {});
}

ArrowAnnotation arrow(Point from, Point to)
{
    ArrowAnnotation a;
    a.startPoint = from;
    a.endPoint = to;
    return a;
}

// The paddings of the documents in a history stack, oldest first.
QList<double> paddings(const QList<EditorState> &stack)
{
    QList<double> values;
    for (const EditorState &s : stack)
        values << s.canvas.padding;
    return values;
}

} // namespace

TEST(EditorStateManagerTest, HistoryKeepsTheFiftyMostRecentSteps)
{
    EditorStateManager store(document());
    // Fifty-one changes would make fifty-one steps, but the stack keeps fifty, so the oldest one,
    // the opened document at padding 0, is dropped.
    for (int i = 1; i <= 51; ++i)
        store.setPadding(i);
    ASSERT_EQ(store.undoStack().size(), 50);
    // The opened document (padding 0) was dropped; the oldest kept is the
    // one after the first change.
    EXPECT_EQ(store.undoStack().first().canvas.padding, 1);

    // Undoing all fifty steps stops at padding 1, not 0, because the step back to 0 was dropped;
    // the fifty undone steps then sit on the redo stack.
    while (store.canUndo())
        store.undo();
    EXPECT_EQ(store.state().canvas.padding, 1);
    EXPECT_EQ(store.redoStack().size(), 50);
    // Nothing left to undo, yet the document is not the one opened.
    EXPECT_TRUE(store.hasUnsavedChanges());

    while (store.canRedo())
        store.redo();
    EXPECT_EQ(store.state().canvas.padding, 51);
    EXPECT_EQ(store.undoStack().size(), 50);
}

TEST(EditorStateManagerTest, AChangeThatChangesNothingIsNoStep)
{
    // Setup: setting 10 pushes 0 and setting 20 pushes 10; the undo then leaves padding 10, the
    // undo stack [0] and the redo stack [20].
    EditorStateManager store(document());
    store.setPadding(10);
    store.setPadding(20);
    store.undo();
    ASSERT_EQ(store.redoStack().size(), 1);

    QSignalSpy changed(&store, &EditorStateManager::stateChanged);
    QSignalSpy undoChanged(&store, &EditorStateManager::undoStackChanged);
    // Each call leaves the state as it is: the padding is already 10, the arrows are the same,
    // auto-balance is already off and the gesture changes nothing. So none may push a step, clear
    // the redo stack or emit a signal.
    const std::function<void()> sameAgain[] = {
        [&] { store.update(store.state()); },
        [&] { store.setPadding(10); },
        [&] { store.updateArrows(store.state().list<ArrowAnnotation>()); },
        [&] { store.setAutoBalance(false); },
        [&] { store.endInteractiveDrag(store.beginInteractiveDrag()); },
    };
    for (const auto &change : sameAgain)
        change();
    // The redo step is still there, so a change that changes nothing is not treated as a new
    // change, which would empty the redo stack as the next test shows.
    EXPECT_EQ(paddings(store.undoStack()), (QList<double> {0}));
    EXPECT_EQ(store.redoStack().size(), 1);
    EXPECT_EQ(undoChanged.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // A gesture that ends where it began is no step either.
    const auto gesture = store.beginInteractiveDrag();
    // The gesture goes from its base at padding 10 to 33 and back to 10, so the end state equals
    // the base and no step is recorded.
    store.setPadding(33);
    store.setPadding(10);
    store.endInteractiveDrag(gesture);
    EXPECT_EQ(paddings(store.undoStack()), (QList<double> {0}));
}

TEST(EditorStateManagerTest, RedoStackIsEmptiedByANewChange)
{
    EditorStateManager store(document());
    store.setPadding(10);
    store.setPadding(20);
    store.undo();
    // A real change drops the waiting redo of 20, so the redo below does nothing and the padding
    // stays 30.
    store.setPadding(30);
    EXPECT_FALSE(store.canRedo());
    store.redo();
    EXPECT_EQ(store.state().canvas.padding, 30);
    // The undo stack is [0, 10]: the 10 from the first change, then the 10 pushed again when 30
    // replaced it.
    EXPECT_EQ(paddings(store.undoStack()), (QList<double> {0, 10}));
}

TEST(EditorStateManagerTest, UnsavedChangesAreReportedOnlyWhenTheAnswerChanges)
{
    EditorStateManager store(document());
    QSignalSpy unsaved(&store, &EditorStateManager::unsavedChangesChanged);
    EXPECT_FALSE(store.hasUnsavedChanges());

    // hasUnsavedChanges over the sequence: 10 gives true (emitted), 20 is still true, undo to 10
    // is true, undo to 0 is false (emitted), redo to 10 is true (emitted) and the gesture to 5 is
    // still true. That makes three emissions in all.
    store.setPadding(10);
    store.setPadding(20);
    store.undo();
    store.undo();
    store.redo();
    const auto gesture = store.beginInteractiveDrag();
    store.setPadding(5);
    store.endInteractiveDrag(gesture);

    QList<bool> answers;
    for (const auto &call : unsaved)
        answers << call.at(0).toBool();
    EXPECT_EQ(answers, (QList<bool> {true, false, true}));
}

TEST(EditorStateManagerTest, AGestureIsOneStepRecordedWhenItEnds)
{
    EditorStateManager store(document());
    store.setPadding(7);
    const EditorState before = store.state();

    const auto gesture = store.beginInteractiveDrag();
    QList<ArrowAnnotation> arrows {arrow({0, 0}, {10, 10})};
    // Thirty arrow moves inside the gesture push nothing, so the padding step is the only one
    // until the gesture ends, and the base state kept meanwhile is the document as the gesture
    // began.
    for (int step = 1; step <= 30; ++step) {
        arrows[0] = arrows[0].translated(1, 0);
        store.updateArrows(arrows);
    }
    EXPECT_EQ(store.undoStack().size(), 1) << "nothing is recorded while the gesture runs";
    EXPECT_EQ(store.interactiveDragBaseState(), before);
    store.endInteractiveDrag(gesture);

    // Ending the gesture pushes its base state once, so a single undo goes back to padding 7 with
    // no arrow.
    ASSERT_EQ(store.undoStack().size(), 2);
    EXPECT_EQ(store.undoStack().last(), before);
    EXPECT_FALSE(store.isInteractiveDrag());
    EXPECT_FALSE(store.interactiveDragBaseState().has_value());
    store.undo();
    EXPECT_EQ(store.state(), before);

    // Ending twice, or a gesture never begun, records nothing.
    store.endInteractiveDrag(gesture);
    // gesture + 100 is a handle that beginInteractiveDrag never returned, so ending it must be
    // ignored.
    store.endInteractiveDrag(gesture + 100);
    EXPECT_EQ(store.undoStack().size(), 1);
}

TEST(EditorStateManagerTest, AGestureIsEndedOnlyByItsOwnerAndOverlappingOnesAreOneStep)
{
    EditorStateManager store(document());
    // A text typed in place, and a colour dialog opened meanwhile.
    const auto typing = store.beginInteractiveDrag();
    store.updateTexts({TextAnnotation {}});
    const auto dialog = store.beginInteractiveDrag();
    store.setImageBorderColor(Color::black());
    // Another gesture's end (here, one long over) ends neither.
    store.endInteractiveDrag(dialog + 1);
    EXPECT_TRUE(store.isInteractiveDrag());
    // Ending the inner gesture leaves the outer one open, so the drag is still active and nothing
    // is recorded until the typing ends.
    store.endInteractiveDrag(dialog);
    EXPECT_TRUE(store.isInteractiveDrag());
    EXPECT_TRUE(store.undoStack().isEmpty());
    store.updateTexts({with(TextAnnotation {}, &TextAnnotation::text, QStringLiteral("typed"))});
    // Only the end of the outer gesture records a step, and that single step covers both gestures:
    // one undo removes the text and the border colour together.
    store.endInteractiveDrag(typing);
    ASSERT_EQ(store.undoStack().size(), 1);
    store.undo();
    EXPECT_EQ(store.state().list<TextAnnotation>().size(), 0);
    EXPECT_EQ(store.state().image.borderColor, document().image.borderColor);
}

TEST(EditorStateManagerTest, ACancelledGestureLeavesTheDocumentAsItBeganAndNoStep)
{
    EditorStateManager store(document());
    store.setPadding(10);
    const EditorState before = store.state();
    const auto typing = store.beginInteractiveDrag();
    store.updateTexts({TextAnnotation {}});
    // A cancelled dialog inside the typing takes back only its own part.
    const auto dialog = store.beginInteractiveDrag();
    store.setImageBorderColor(Color::black());
    // Cancelling the inner gesture restores the state it began from, which already held the text,
    // so only the border colour goes back.
    store.cancelInteractiveDrag(dialog);
    EXPECT_EQ(store.state().list<TextAnnotation>().size(), 1);
    EXPECT_EQ(store.state().image.borderColor, before.image.borderColor);
    EXPECT_TRUE(store.isInteractiveDrag());
    // Cancelling the outer gesture returns to padding 10 with no text and records nothing; the
    // undo stack still holds only the step from 0 to 10.
    store.cancelInteractiveDrag(typing);
    EXPECT_EQ(store.state(), before);
    EXPECT_EQ(paddings(store.undoStack()), (QList<double> {0}));
    EXPECT_FALSE(store.isInteractiveDrag());
}

TEST(EditorStateManagerTest, ALongGestureNeverPushesEarlierStepsOut)
{
    EditorStateManager store(document());
    for (int i = 1; i <= 49; ++i)
        store.setPadding(i);
    // A slider dragged over its whole range.
    const auto gesture = store.beginInteractiveDrag();
    for (int v = 0; v <= 300; ++v)
        store.setPadding(v);
    store.endInteractiveDrag(gesture);

    ASSERT_EQ(store.undoStack().size(), 50);
    EXPECT_EQ(store.undoStack().first().canvas.padding, 0);
    EXPECT_EQ(store.undoStack().last().canvas.padding, 49);
}

TEST(EditorStateManagerTest, ChangesAreRefusedWhileExportingButUndoAndRedoWork)
{
    // Each operation would change the document if it were editing; each one runs on a new store
    // that is set to the exporting phase first.
    const std::pair<const char *, std::function<void(EditorStateManager &)>> operations[] = {
        {"update", [](EditorStateManager &s) { s.update(s.state().withCornerRadius(12)); }},
        {"effects", [](EditorStateManager &s) { s.updateEffects({EffectAnnotation {}}); }},
        {"arrows",
            [](EditorStateManager &s) {
                s.updateArrows({arrow({1, 1}, {5, 5})});
            }},
        {"shapes", [](EditorStateManager &s) { s.updateShapes({ShapeAnnotation {}}); }},
        {"lines", [](EditorStateManager &s) { s.updateLines({LineAnnotation {}}); }},
        {"counters", [](EditorStateManager &s) { s.updateCounters({CounterAnnotation {}}); }},
        {"texts", [](EditorStateManager &s) { s.updateTexts({TextAnnotation {}}); }},
        {"padding", [](EditorStateManager &s) { s.setPadding(40); }},
        {"background", [](EditorStateManager &s) { s.setBackground(BackgroundStyle::solid(Color::black())); }},
        {"shadow", [](EditorStateManager &s) { s.setShadowBlur(9); }},
        {"border colour", [](EditorStateManager &s) { s.setImageBorderColor(Color::black()); }},
        {"alignment", [](EditorStateManager &s) { s.setAlignment(ImageAlignment::topLeading); }},
        {"aspect ratio", [](EditorStateManager &s) { s.setAspectRatio(AspectRatio::square); }},
        {"auto-balance", [](EditorStateManager &s) { s.setAutoBalance(true); }},
    };
    for (const auto &[name, operation] : operations) {
        EditorStateManager store(document());
        // Setup leaves padding 10, the undo stack [0] and the redo stack [20], so the test can see
        // whether a refused operation disturbs either stack.
        store.setPadding(10);
        store.setPadding(20);
        store.undo();
        // setState is accepted in the exporting phase, unlike the operations under test; the same
        // call with withExportFinished ends the phase below.
        store.setState(store.state().withExportStarted());
        const EditorState exporting = store.state();

        LogRecorder log;
        operation(store);
        EXPECT_EQ(store.state(), exporting) << name;
        EXPECT_EQ(store.undoStack().size(), 1) << name;
        EXPECT_EQ(store.redoStack().size(), 1) << name;
        EXPECT_TRUE(log.contains(QStringLiteral("Cannot update state - editor is not in editing mode"))) << name;

        // History still moves while exporting: redo gives 20, then two undos give 0.
        store.redo();
        EXPECT_EQ(store.state().canvas.padding, 20) << name;
        store.undo();
        store.undo();
        EXPECT_EQ(store.state().canvas.padding, 0) << name;
        // Undo and redo keep the phase: the save still runs, and once it is
        // over, redo brings back no exporting document.
        EXPECT_TRUE(store.state().lifecycle.is<EditorLifecycle::Exporting>()) << name;
        // After the phase ends, redo brings back padding 10 and the phase stays editing, so edits
        // are accepted again.
        store.setState(store.state().withExportFinished());
        store.redo();
        EXPECT_TRUE(store.state().lifecycle.is<EditorLifecycle::Editing>()) << name;
        store.setPadding(33);
        EXPECT_EQ(store.state().canvas.padding, 33) << name;
    }
}

TEST(EditorStateManagerTest, UndoAndRedoWaitForRunningWorkAndGesturesThenRunInOrder)
{
    EditorStateManager store(document());
    store.setPadding(10);
    store.setPadding(20);
    {
        // A save: exporting, and the store busy while it reads the document.
        store.setState(store.state().withExportStarted());
        // While the Busy guard lives, undo, redo and undo are queued, not applied: the padding
        // stays 20 and three steps wait.
        const EditorStateManager::Busy saving(store);
        store.undo();
        store.redo();
        store.undo();
        EXPECT_EQ(store.state().canvas.padding, 20);
        EXPECT_EQ(store.waitingHistorySteps(), 3);
        store.setState(store.state().withExportFinished());
    }
    // Once the guard is gone, the queued steps run in order: 20, undo to 10, redo to 20, undo to
    // 10. Ending the export first keeps the phase editing afterwards.
    ASSERT_TRUE(test::waitUntil([&] { return store.waitingHistorySteps() == 0; }));
    EXPECT_EQ(store.state().canvas.padding, 10);
    EXPECT_TRUE(store.state().lifecycle.is<EditorLifecycle::Editing>());

    // Undo asked while a slider is held takes back the drag once it ends.
    const auto gesture = store.beginInteractiveDrag();
    store.setPadding(40);
    store.setPadding(50);
    // The undo asked during the gesture waits, so the padding stays 50. When the drag ends it
    // records base 10 as one step, and the queued undo then takes that step back, leaving padding
    // 10 and the undo stack [0].
    store.undo();
    EXPECT_EQ(store.state().canvas.padding, 50);
    store.endInteractiveDrag(gesture);
    ASSERT_TRUE(test::waitUntil([&] { return store.waitingHistorySteps() == 0; }));
    EXPECT_EQ(store.state().canvas.padding, 10);
    EXPECT_EQ(paddings(store.undoStack()), (QList<double> {0}));
}

TEST(EditorStateManagerTest, UndoAndRedoWaitWhileATextIsEditedInPlace)
{
    EditorStateManager store(document());
    store.setPadding(10);
    store.setPadding(20);
    store.undo();
    const QUuid editing = QUuid::createUuid();
    // Undo and redo given the id of a text edited in place are not applied at once: the padding
    // stays 10, with one step on each stack.
    store.undo(editing);
    store.redo(editing);
    EXPECT_EQ(store.state().canvas.padding, 10);
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.redoStack().size(), 1);
}

// The side panel's Shadow slider turns on a shadow that shows, whatever
// opacity the defaults gave (an opacity of 0 was once the default).
TEST(EditorStateManagerTest, TheShadowSliderMakesAShadowThatShows)
{
    // Three default opacities. Only 0 is replaced by visibleShadowOpacity when the slider turns
    // the shadow on; any opacity above 0 is kept.
    for (const float opacity : {0.0f, DocumentDefaults::visibleShadowOpacity, 0.8f}) {
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        DocumentDefaults defaults;
        defaults.padding = 40;
        defaults.backgroundStyle = BackgroundStyle::solid(Color::white());
        defaults.shadowOpacity = opacity;
        EditorStateManager store(EditorState::fromImage(image, defaults));
        store.setShadowBlur(10);
        EXPECT_TRUE(store.state().shadow.enabled);
        EXPECT_EQ(store.state().shadow.opacity, opacity > 0 ? opacity : DocumentDefaults::visibleShadowOpacity);
        // Just below the screenshot, the white background is darkened.
        const QImage rendered = test::finalPicture(store.state(), test::fixedNoise());
        // With padding 40 the 120-high screenshot covers rows 40 to 159 of the canvas, so row 40 +
        // 120 + 8 = 168 lies 8 points below it on the white background, where the shadow must
        // bring the gray below 240.
        EXPECT_LT(qGray(rendered.pixel(140, 40 + 120 + 8)), 240) << opacity;

        // A document whose defaults switch the shadow on shows it at once.
        defaults.shadowEnabled = true;
        EXPECT_GT(EditorState::fromImage(image, defaults).shadow.opacity, 0.0f) << opacity;
    }
}

TEST(EditorStateManagerTest, SettersClampAndKeepTheirSideRules)
{
    struct Case {
        const char *name;
        double startPadding;
        std::function<void(EditorStateManager &)> change;
        std::function<bool(const EditorState &)> expected;
    };
    // Padding is clamped to 0 through 300 and NaN gives 0. Blur is clamped to at most 50, and a
    // blur of 0 turns the shadow off. A background that is not transparent, set on zero padding,
    // raises the padding to 50, while padding already set is kept.
    const Case cases[] = {
        {"padding below 0", 0, [](auto &s) { s.setPadding(-5); }, [](auto &d) { return d.canvas.padding == 0; }},
        {"padding above 300", 0, [](auto &s) { s.setPadding(400); }, [](auto &d) { return d.canvas.padding == 300; }},
        {"padding not a number", 12, [](auto &s) { s.setPadding(std::nan("")); },
            [](auto &d) { return d.canvas.padding == 0; }},
        {"no shadow blur", 0, [](auto &s) { s.setShadowBlur(0); },
            [](auto &d) { return d.shadow.blur == 0 && !d.shadow.enabled; }},
        {"shadow blur above 50", 0, [](auto &s) { s.setShadowBlur(80); },
            [](auto &d) { return d.shadow.blur == 50 && d.shadow.enabled; }},
        {"background on no padding", 0, [](auto &s) { s.setBackground(BackgroundStyle::solid(Color::black())); },
            [](auto &d) {
                return d.canvas.padding == 50 && d.canvas.background.template is<BackgroundStyle::Solid>();
            }},
        {"no background on no padding", 0, [](auto &s) { s.setBackground(BackgroundStyle::transparent()); },
            [](auto &d) { return d.canvas.padding == 0; }},
        {"background on padding", 12, [](auto &s) { s.setBackground(BackgroundStyle::blurred(BlurIntensity::light)); },
            [](auto &d) {
                return d.canvas.padding == 12 && d.canvas.background.template is<BackgroundStyle::Blurred>();
            }},
    };
    for (const Case &c : cases) {
        EditorState start = document();
        start.canvas.padding = c.startPadding;
        // The shadow starts on, with offset (0, 10) and opacity 0.5, so the checks below show that
        // no setter touches these two.
        start.shadow = {true, {0, 10}, 20, 0.5f, Color::black()};
        EditorStateManager store(start);
        c.change(store);
        EXPECT_TRUE(c.expected(store.state())) << c.name;
        // A setter that also applies a side rule, such as background plus padding, still makes one
        // step at most.
        EXPECT_LE(store.undoStack().size(), 1) << c.name << ": one step at most";
        EXPECT_EQ(store.state().shadow.offset, (Size {0, 10})) << c.name;
        EXPECT_EQ(store.state().shadow.opacity, 0.5f) << c.name;
    }
}

TEST(EditorStateManagerTest, AListReplacementChangesOnlyItsList)
{
    EditorStateManager store(document());
    store.updateShapes({ShapeAnnotation {}});
    const EditorState before = store.state();
    const QList<CounterAnnotation> counters {CounterAnnotation {}, CounterAnnotation {}};
    store.updateCounters(counters);

    // The expected state is the one before with only the counters list replaced, so shapes and
    // every other field must be unchanged.
    EditorState expected = before;
    expected.list<CounterAnnotation>() = counters;
    EXPECT_EQ(store.state(), expected);
}

TEST(EditorStateManagerTest, TheFirstDocumentCarriesItsInsetColourWithoutAStep)
{
    // A picture filled with (20, 40, 200) gives a dominant colour whose blue is 200/255, about
    // 0.784. The opened document carries it as the inset's primary colour with no history step and
    // no unsaved change.
    EditorStateManager store(document({300, 200}, QColor(20, 40, 200)));
    const auto &inset = store.state().canvas.inset;
    ASSERT_TRUE(inset.colorContext.has_value());
    EXPECT_EQ(inset.primaryColor, inset.colorContext->dominantColor);
    EXPECT_NEAR(inset.primaryColor->blue, 200 / 255.0, 1e-9);
    EXPECT_TRUE(inset.colorMode.is<InsetColorMode::Automatic>());
    EXPECT_FALSE(store.canUndo());
    EXPECT_FALSE(store.hasUnsavedChanges());
}

namespace {

// A white screenshot with one coloured block, found by the content search as
// the lines from `found` (the white line around a sharp edge counts too).
EditorState screenshotWithContent(QSize size, QRect found)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!found.isEmpty()) {
        // The block is drawn one pixel inside `found` on each side, because the search also counts
        // the white line at the edge. For found 400..1599 by 100..899, the blue spans 401..1598 by
        // 101..898.
        const QRect block = found.adjusted(1, 1, -1, -1);
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                image.setPixel(x, y, qRgb(30, 90, 220));
    }
    return EditorState::fromImage(image, {});
}

} // namespace

TEST(EditorStateManagerTest, AutoBalanceCropsOnlyUnevenContentAndSaysWhy)
{
    EffectAnnotation blur;
    blur.rect = {10, 10, 40, 40};
    // On a 2000 by 1000 picture whose content spans x 400..1599 and y 100..899, the expected crop
    // is 352,52 1295x895. The other cases each log a reason and leave the crop empty: an effect
    // annotation, a 99-wide picture, an all-white picture, content at 97% and content already
    // centred.
    const struct {
        const char *name;
        EditorState document;
        QString logged;
        Rect crop;
    } cases[] = {
        {"uneven margins", screenshotWithContent({2000, 1000}, QRect(QPoint(400, 100), QPoint(1599, 899))),
            QStringLiteral("Auto-balance applied: crop=352,52 1295x895"), {352, 52, 1295, 895}},
        {"an effect on it",
            [&] {
                EditorState d = screenshotWithContent({2000, 1000}, QRect(QPoint(400, 100), QPoint(1599, 899)));
                d.list<EffectAnnotation>() = {blur};
                return d;
            }(),
            QStringLiteral("Auto-balance enabled (no crop): annotations present"), {}},
        {"too small", screenshotWithContent({99, 400}, {}),
            QStringLiteral("Auto-balance enabled (no crop): detection failed"), {}},
        {"nothing but background", screenshotWithContent({400, 300}, {}),
            QStringLiteral("Auto-balance enabled (no crop): content occupies 100%"), {}},
        {"margins of 50 on 300", screenshotWithContent({300, 300}, QRect(QPoint(50, 50), QPoint(250, 250))),
            QStringLiteral("Auto-balance enabled (no crop): content occupies 97%"), {}},
        {"centred already", screenshotWithContent({300, 300}, QRect(QPoint(58, 58), QPoint(242, 242))),
            QStringLiteral("Auto-balance enabled (no crop): content already centered"), {}},
    };
    for (const auto &c : cases) {
        EditorStateManager store(c.document);
        LogRecorder log;
        store.setAutoBalance(true);
        // Only messages in the framelark.editorstate category are searched; on failure every
        // logged message is printed, joined by bars.
        EXPECT_TRUE(log.messages(QStringLiteral("framelark.editorstate")).contains(c.logged))
            << c.name << ": " << log.messages().join(u'|').toStdString();
        EXPECT_TRUE(store.state().canvas.autoBalance) << c.name;
        EXPECT_EQ(store.state().canvas.autoBalanceCropRect, c.crop) << c.name;
        // Turning auto-balance on is one step whether or not a crop is made.
        EXPECT_EQ(store.undoStack().size(), 1) << c.name;

        // Turning it off also clears the crop rectangle back to an empty Rect.
        store.setAutoBalance(false);
        EXPECT_FALSE(store.state().canvas.autoBalance) << c.name;
        EXPECT_EQ(store.state().canvas.autoBalanceCropRect, Rect {}) << c.name;
    }
}

TEST(EditorStateManagerTest, AnnotationsStayOnTheContentWhenTheCropComesAndGoes)
{
    EditorState opened = screenshotWithContent({2000, 1000}, QRect(QPoint(400, 100), QPoint(1599, 899)));
    opened.list<ArrowAnnotation>() = {arrow({500, 200}, {600, 300})};
    opened.list<ShapeAnnotation>() = {ShapeAnnotation {}.translated(700, 400)};
    opened.list<LineAnnotation>() = {LineAnnotation {{}, {800, 500}, {900, 520}, {}}};
    opened.list<CounterAnnotation>() = {CounterAnnotation {}.translated(450, 150)};
    opened.list<TextAnnotation>() = {TextAnnotation {}.translated(1000, 700)};
    EditorStateManager store(opened);
    const EditorState start = store.state();

    // The crop moves the origin to 352,52, so every annotation list is shifted by -352,-52: the
    // arrow's start at 500,200 becomes 148,148.
    store.setAutoBalance(true);
    ASSERT_EQ(store.state().canvas.autoBalanceCropRect, (Rect {352, 52, 1295, 895}));
    EXPECT_EQ(store.state(), ([&] {
        EditorState expected = start.withAnnotationsTranslated(-352, -52);
        expected.canvas = store.state().canvas;
        return expected;
    }()));
    EXPECT_EQ(store.state().list<ArrowAnnotation>().first().startPoint, (Point {148, 148}));

    // Turning it off shifts every list back by the same amount, and each comes back equal to the
    // list it started as.
    store.setAutoBalance(false);
    EXPECT_EQ(store.state().list<ArrowAnnotation>(), start.list<ArrowAnnotation>());
    EXPECT_EQ(store.state().list<ShapeAnnotation>(), start.list<ShapeAnnotation>());
    EXPECT_EQ(store.state().list<LineAnnotation>(), start.list<LineAnnotation>());
    EXPECT_EQ(store.state().list<CounterAnnotation>(), start.list<CounterAnnotation>());
    EXPECT_EQ(store.state().list<TextAnnotation>(), start.list<TextAnnotation>());

    // Two undos take back the switch off and the switch on, returning the document exactly as it
    // opened.
    store.undo();
    store.undo();
    EXPECT_EQ(store.state(), start);
}

TEST(EditorStateManagerTest, ThePreviewFollowsEveryChangeUndoAndRedo)
{
    // Scale 0.4 brings the 2000-wide picture, the canvas at zero padding, down to 800 points.
    EditorStateManager store(document({2000, 1000}, QColor(200, 220, 240)));
    // The first preview keeps the canvas within 800 points.
    EXPECT_DOUBLE_EQ(store.renderer().scaleFactor(), 0.4);
    // Image points are mapped to the layer at the renderer's current scale: at 0.4, the image
    // point 600,550 is read at 240,220.
    const auto blackAt = [&](QPoint imagePoint) {
        const double scale = store.renderer().scaleFactor();
        return store.renderer().screenshotLayer().pixel(imagePoint * scale) == qRgb(0, 0, 0);
    };

    EffectAnnotation blackout;
    blackout.rect = {500, 500, 200, 100};
    blackout.style.mode = ObfuscateMode::blackout;
    blackout.style.intensity = 1;
    store.updateEffects({blackout});
    EXPECT_TRUE(blackAt({600, 550}));
    store.undo();
    EXPECT_FALSE(blackAt({600, 550}));
    store.redo();
    EXPECT_TRUE(blackAt({600, 550}));

    // Once the editor shows the preview at its own scale, changes keep it.
    store.renderer().render(store.state(), 0.25);
    store.setPadding(20);
    EXPECT_DOUBLE_EQ(store.renderer().scaleFactor(), 0.25);
    // Once render sets scale 0.25, later changes keep it: the canvas is (2000 + 2×20, 1000 + 2×20)
    // × 0.25 = 510 by 260.
    EXPECT_EQ(store.renderer().canvasSize(), QSizeF(2040, 1040) * 0.25);
}

TEST(EditorStateManagerTest, ListReplacementsAreTracedWhenTheTraceIsOn)
{
    EditorStateManager store(document());
    // Two arrows are set before the trace is on, so the traced change reads count 2->3 and this
    // one writes nothing.
    store.updateArrows({arrow({0, 0}, {1, 1}), arrow({2, 2}, {3, 3})});

    // The trace writes to standard output: catch it in a file meanwhile.
    QTemporaryFile caught;
    ASSERT_TRUE(caught.open());
    std::fflush(stdout);
    // Standard output is flushed, duplicated and pointed at the temporary file, then flushed and
    // restored afterwards, so every trace line lands in the file.
    const int savedOutput = ::dup(STDOUT_FILENO);
    ::dup2(caught.handle(), STDOUT_FILENO);
    store.resources().trace.isEnabled = true;
    store.updateArrows({arrow({0, 0}, {1, 1}), arrow({2, 2}, {3, 3}), arrow({4, 4}, {5, 5})});
    // In the exporting phase updateTexts is refused, yet the attempt is still traced as count
    // 0->1.
    store.setState(store.state().withExportStarted());
    store.updateTexts({TextAnnotation {}});
    store.resources().trace.isEnabled = false;
    // The trace is off again, so this change writes no line.
    store.updateLines({LineAnnotation {}});
    std::fflush(stdout);
    ::dup2(savedOutput, STDOUT_FILENO);
    ::close(savedOutput);

    caught.seek(0);
    // Preview renders are traced too; only the list lines matter here.
    const QStringList lines = QString::fromUtf8(caught.readAll()).split(u'\n').filter(QStringLiteral("[ANNOTATION]"));
    EXPECT_EQ(lines.join(u'|').toStdString(),
        "[RenderTrace] [ANNOTATION] updateArrows(_:) | arrows: count 2->3|"
        "[RenderTrace] [ANNOTATION] updateTexts(_:) | texts: count 0->1");
}

TEST(EditorStateManagerTest, APreparedDocumentOpensAsAPlainOneWithoutRedoingItsPictureWork)
{
    // A small picture shown whole, a wide one reduced, a tall one reduced,
    // and one with see-through pixels that the preview converts first.
    QImage clear(300, 200, QImage::Format_ARGB32);
    clear.fill(QColor(40, 90, 200, 120));
    QImage wide(2400, 300, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    QImage tall(640, 9000, QImage::Format_RGB32);
    tall.fill(Qt::white);
    for (int y = 0; y < tall.height(); y += 7)
        std::fill_n(reinterpret_cast<QRgb *>(tall.scanLine(y)), tall.width(), qRgb(y % 255, 30, 90));
    QImage small(120, 80, QImage::Format_RGB32);
    small.fill(Qt::red);

    // For each picture, a store opened from prepare(state) must equal one opened from the state
    // directly. The renderer's layer must keep the cacheKey of the prepared shown image, which
    // shows the picture work was not done again.
    for (const QImage &picture : {small, wide, tall, clear}) {
        SCOPED_TRACE(testing::Message() << picture.width() << "x" << picture.height());
        const EditorState state = EditorState::fromImage(picture, {});
        const EditorStateManager plain(state);

        EditorStateManager::Prepared prepared = EditorStateManager::prepare(state);
        ASSERT_TRUE(prepared.screenshot.has_value());
        const qint64 made = prepared.screenshot->shown.cacheKey();
        const EditorStateManager opened(std::move(prepared));

        EXPECT_EQ(opened.state(), plain.state());
        ASSERT_TRUE(opened.state().canvas.inset.colorContext.has_value());
        EXPECT_EQ(opened.renderer().screenshotLayer().cacheKey(), made);
        EXPECT_EQ(opened.renderer().screenshotLayer(), plain.renderer().screenshotLayer());
        EXPECT_EQ(opened.renderer().canvasSize(), plain.renderer().canvasSize());
    }
}
