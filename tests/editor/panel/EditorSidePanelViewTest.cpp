/*
 * Drives the editor's side panel through PanelFixture, which provides the store, the panel and the
 * current document. Buttons, sliders, keys, the wheel and colour dialogs must each write through
 * the store as one undo step and follow undo and redo. A refused write must leave the stored value
 * shown, and a panel destroyed mid-drag must still end the drag. A second fixture opens a 5120 x
 * 2880 capture to show that blurred previews are made on a worker and kept across panels. A
 * standalone test shows that a very tall capture is previewed from its middle under an
 * address-space cap.
 */
#include "PanelFixture.h"

#include "editor/panel/AlignmentButton.h"
#include "editor/panel/AlignmentGridView.h"
#include "editor/panel/BackgroundSectionView.h"
#include "editor/panel/BlurPreviewCache.h"
#include "support/AddressSpaceCap.h"
#include "editor/panel/BlurThumbnail.h"
#include "editor/panel/BlurredBackgroundsView.h"
#include "editor/panel/BorderColorPopover.h"
#include "editor/panel/CanvasControlsView.h"
#include "editor/panel/ColorChooser.h"
#include "editor/panel/CompactSlider.h"
#include "editor/panel/PanelSlider.h"
#include "settings/BackgroundTiles.h"
#include "settings/ColorCircleButton.h"
#include "support/SyntheticInput.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QMenu>
#include <QToolButton>

#include <functional>

namespace framelark::test {
namespace {

class SidePanelTest : public PanelFixture
{
protected:
    // Every test starts with the panel already open on the fixture's document.
    SidePanelTest() { openPanel(); }

    BackgroundSectionView &backgrounds() const { return *panel->backgroundSection(); }
    CanvasControlsView &controls() const { return *panel->canvasControls(); }
    BlurredBackgroundsView &blurred() const { return *panel->blurredSection(); }

    // A drag of the handle through the values given, as the slider's mouse
    // handling delivers it.
    static void drag(QSlider &slider, const QList<double> &values)
    {
        // Pressing first makes the moves that follow one drag. Positions are the value times ten
        // because the slider works in tenths, so 60.5 becomes 605.
        slider.setSliderDown(true);
        for (double value : values)
            slider.setSliderPosition(int(value * 10));
        slider.setSliderDown(false);
    }

    // Chooses the ratio by triggering the menu action whose text is the ratio's raw value.
    void chooseRatio(AspectRatio ratio)
    {
        for (QAction *item : controls().ratioButton()->menu()->actions()) {
            if (item->text() == rawValue(ratio))
                item->trigger();
        }
    }
};

// Each control: one click, one store call, one undo step, and the panel
// follows undo and redo.
TEST_F(SidePanelTest, EachControlIsOneUndoStepAndFollowsUndoAndRedo)
{
    // This is the third gradient preset. Its case also expects padding 50, because choosing a
    // gradient sets the padding as well.
    const BackgroundPreset third = BackgroundPreset::presets(PresetCategory::gradient, std::nullopt)[2];
    struct Case {
        const char *name;
        std::function<void()> act;
        std::function<bool(const EditorState &)> done;
        std::function<bool()> shown;
    };
    // Each case holds an action, a check of the document, and a check that the panel shows the
    // result as selected.
    const Case cases[] = {
        {"gradient preset", [&] { backgrounds().gradientButtons()[2]->click(); },
            [&](const EditorState &s) { return s.canvas.background == third.style && s.canvas.padding == 50; },
            [&] { return backgrounds().gradientButtons()[2]->isSelected(); }},
        {"plain colour", [&] { backgrounds().colorButtons()[4]->click(); },
            [](const EditorState &s) {
                return s.canvas.background == BackgroundStyle::solid(BackgroundSectionView::presetColors()[4]);
            },
            [&] { return backgrounds().colorButtons()[4]->isSelected(); }},
        {"blurred heavy", [&] { blurred().thumbnails()[2]->click(); },
            [](const EditorState &s) { return s.canvas.background == BackgroundStyle::blurred(BlurIntensity::heavy); },
            [&] { return blurred().thumbnails()[2]->isSelected(); }},
        {"alignment", [&] { controls().alignmentGrid()->cells()[8]->click(); },
            [](const EditorState &s) { return s.canvas.alignment == ImageAlignment::bottomTrailing; },
            [&] { return controls().alignmentGrid()->cells()[8]->isSelected(); }},
        {"ratio", [&] { chooseRatio(AspectRatio::widescreen); },
            [](const EditorState &s) { return s.canvas.aspectRatio == AspectRatio::widescreen; },
            [&] { return controls().ratioButton()->text() == QStringLiteral("16:9"); }},
        {"auto-balance", [&] { controls().autoBalanceBox()->click(); },
            [](const EditorState &s) { return s.canvas.autoBalance; },
            [&] { return controls().autoBalanceBox()->isChecked(); }},
        {"border preset", [&] {
             controls().borderColorButton()->click();
             ASSERT_NE(controls().borderColorPopover(), nullptr);
             controls().borderColorPopover()->presetButtons()[3]->click();
         },
            [](const EditorState &s) { return s.image.borderColor == BorderColorPopover::presetColors()[3]; },
            [&] { return controls().borderColorButton()->color() == BorderColorPopover::presetColors()[3]; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorState before = document();
        // The stack size is taken before each case, so each action must add exactly one step.
        const qsizetype steps = store.undoStack().size();
        c.act();
        EXPECT_TRUE(c.done(document()));
        EXPECT_EQ(store.undoStack().size(), steps + 1);
        EXPECT_TRUE(c.shown());
        store.undo();
        // Undo restores the whole document and removes the panel's mark, and redo brings the mark
        // back.
        EXPECT_EQ(document(), before);
        EXPECT_FALSE(c.shown());
        store.redo();
        EXPECT_TRUE(c.shown());
    }
}

TEST_F(SidePanelTest, ASliderDragIsOneUndoStepThatGoesBackToWhereTheDragBegan)
{
    // The start value is 20. A drag through five values adds one step, and undo goes back to 20,
    // not to any value in between.
    store.setPadding(20);
    const qsizetype steps = store.undoStack().size();
    drag(*controls().paddingSlider(), {25, 40, 60.5, 80, 100});
    EXPECT_EQ(document().canvas.padding, 100);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    // Once the handle is released, the store is no longer inside a drag.
    EXPECT_FALSE(store.isInteractiveDrag());
    store.undo();
    EXPECT_EQ(document().canvas.padding, 20);
    EXPECT_EQ(controls().paddingSlider()->currentValue(), 20);

    // Keys pressed one after the other on a slider are one step; a key the
    // slider does not use ends the burst at once.
    PanelSlider *corners = controls().cornersSlider()->slider();
    corners->setFocus();
    const qsizetype before = store.undoStack().size();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(corners, Qt::Key_Right);
    // Three right presses make the radius 3, one unit per press.
    EXPECT_EQ(document().image.cornerRadius, 3);
    QTest::keyClick(corners, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(store.isInteractiveDrag());
    EXPECT_EQ(store.undoStack().size(), before + 1);
    // A moment later the next key is a step of its own.
    QTest::keyClick(corners, Qt::Key_Right);
    // This burst has no key to end it, so it closes by itself after a pause. Wait for that rather
    // than check at once.
    ASSERT_TRUE(waitUntil([&] { return !store.isInteractiveDrag(); }));
    EXPECT_EQ(store.undoStack().size(), before + 2);
    store.undo();
    // The first undo removes the lone press and the second undoes the three-press burst.
    EXPECT_EQ(document().image.cornerRadius, 3);
    store.undo();
    EXPECT_EQ(document().image.cornerRadius, 0);
}

TEST_F(SidePanelTest, TheWheelScrollsThePanelOverASliderWithoutTheFocusAndTurnsOneThatHasIt)
{
    // At 300 pixels high the panel is shorter than its content, so the scroll bar gets a range.
    panel->resize(EditorSidePanelView::idealWidth, 300);
    QScrollBar *scroll = panel->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0; }));
    PanelSlider *padding = controls().paddingSlider();
    panel->ensureWidgetVisible(padding);
    // Waits until the slider is wholly visible so the pointer lands on it.
    ASSERT_TRUE(waitUntil([&] { return padding->visibleRegion().boundingRect().height() == padding->height(); }));
    const int scrolled = scroll->value();
    SyntheticInput input;
    input.moveTo(padding->mapToGlobal(padding->rect().center()));
    for (int i = 0; i < 3; ++i) {
        input.buttonDown(5); // the wheel, a notch down
        input.buttonUp(5);
    }
    ASSERT_TRUE(waitUntil([&] { return scroll->value() > scrolled; }));
    // Padding is unchanged and there is no undo step, because the notches scrolled the panel
    // instead.
    EXPECT_EQ(document().canvas.padding, 0);
    EXPECT_TRUE(store.undoStack().isEmpty());

    // With the focus, the wheel turns the slider: a burst of notches is one
    // step.
    panel->ensureWidgetVisible(padding);
    ASSERT_TRUE(waitUntil([&] { return padding->visibleRegion().boundingRect().height() == padding->height(); }));
    // The window is activated so the slider can take the focus.
    panel->activateWindow();
    padding->setFocus();
    ASSERT_TRUE(waitUntil([&] { return padding->hasFocus(); }));
    input.moveTo(padding->mapToGlobal(padding->rect().center()));
    for (int i = 0; i < 4; ++i) {
        input.buttonDown(4); // a notch up
        input.buttonUp(4);
    }
    ASSERT_TRUE(waitUntil([&] { return document().canvas.padding > 0 && !store.isInteractiveDrag(); }));
    // Four notches in a row make one step.
    EXPECT_EQ(store.undoStack().size(), 1);
    store.undo();
    EXPECT_EQ(document().canvas.padding, 0);
}

TEST_F(SidePanelTest, EverySliderWritesThroughItsOwnOperationWithItsClamp)
{
    struct Case {
        const char *name;
        std::function<PanelSlider *()> slider;
        double value;
        std::function<double(const EditorState &)> stored;
    };
    // Each case drags one slider to a value and expects exactly that value in the field its
    // operation writes. Inset's 120.5 shows that a tenth survives.
    const Case cases[] = {
        {"padding", [&] { return controls().paddingSlider(); }, 300, [](const EditorState &s) { return s.canvas.padding; }},
        {"inset", [&] { return controls().insetSlider(); }, 120.5, [](const EditorState &s) { return s.canvas.inset.width; }},
        {"shadow", [&] { return controls().shadowSlider()->slider(); }, 12, [](const EditorState &s) { return s.shadow.blur; }},
        {"corners", [&] { return controls().cornersSlider()->slider(); }, 50, [](const EditorState &s) { return s.image.cornerRadius; }},
        {"border", [&] { return controls().borderSlider()->slider(); }, 10, [](const EditorState &s) { return s.image.borderWidth; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drag(*c.slider(), {c.value});
        EXPECT_EQ(c.stored(document()), c.value);
    }
}

TEST_F(SidePanelTest, ShadowFollowsItsBlurAndTheBorderColourOnlyShowsWithABorder)
{
    // The border colour column is hidden while the border width is 0.
    EXPECT_FALSE(controls().borderColorColumn()->isVisibleTo(&controls()));
    drag(*controls().borderSlider()->slider(), {0.5, 3});
    EXPECT_TRUE(controls().borderColorColumn()->isVisibleTo(&controls()));
    drag(*controls().borderSlider()->slider(), {0});
    EXPECT_FALSE(controls().borderColorColumn()->isVisibleTo(&controls()));

    // A blur of 8 turns the shadow on and a blur of 0 turns it off.
    drag(*controls().shadowSlider()->slider(), {8});
    EXPECT_TRUE(document().shadow.enabled);
    drag(*controls().shadowSlider()->slider(), {0});
    EXPECT_FALSE(document().shadow.enabled);
}

TEST_F(SidePanelTest, TheMarksOfTheThreeBackgroundBlocksFollowTheOneBackground)
{
    // Counts the selected marks across every background block, wallpapers included, so the checks
    // can require exactly one mark or none.
    const auto ringed = [&] {
        int count = backgrounds().noneButton()->isSelected() ? 1 : 0;
        for (auto *b : backgrounds().gradientButtons())
            count += b->isSelected();
        for (auto *b : backgrounds().colorButtons())
            count += b->isSelected();
        for (auto *b : blurred().thumbnails())
            count += b->isSelected();
        for (auto *b : panel->wallpapersSection()->tiles())
            count += b->isSelected();
        return count;
    };
    EXPECT_TRUE(backgrounds().noneButton()->isSelected());
    backgrounds().colorButtons()[0]->click();
    EXPECT_TRUE(backgrounds().colorButtons()[0]->isSelected());
    EXPECT_EQ(ringed(), 1);
    blurred().thumbnails()[0]->click();
    EXPECT_TRUE(blurred().thumbnails()[0]->isSelected());
    EXPECT_EQ(ringed(), 1);
    // A colour that is none of the swatches rings nothing.
    store.setBackground(BackgroundStyle::solid(Color::rgb(0.1, 0.2, 0.3)));
    EXPECT_EQ(ringed(), 0);
    backgrounds().noneButton()->click();
    EXPECT_TRUE(document().canvas.background.is<BackgroundStyle::Transparent>());
    EXPECT_EQ(ringed(), 1);

    // A preset beyond the first ten is not ringed while collapsed, and the
    // grid does not open by itself.
    const BackgroundPreset twelfth = BackgroundPreset::presets(PresetCategory::gradient, std::nullopt)[11];
    store.setBackground(twelfth.style);
    // The collapsed grid has only 10 buttons, so the twelfth preset (index 11) has no button to
    // mark.
    EXPECT_EQ(backgrounds().gradientButtons().size(), 10);
    EXPECT_EQ(ringed(), 0);
    backgrounds().showMoreButton()->click();
    EXPECT_EQ(backgrounds().gradientButtons().size(), 20);
    EXPECT_EQ(backgrounds().showMoreButton()->text(), QStringLiteral("Show less"));
    // Once the grid is expanded, the button at index 11 shows the current background.
    EXPECT_TRUE(backgrounds().gradientButtons()[11]->isSelected());
    backgrounds().showMoreButton()->click();
    EXPECT_EQ(backgrounds().gradientButtons().size(), 10);
    EXPECT_EQ(backgrounds().showMoreButton()->text(), QStringLiteral("Show more"));
}

TEST_F(SidePanelTest, AColourDialogIsOneStepWhenKeptAndNoneWhenCancelled)
{
    const EditorState opened = document();
    backgrounds().colorWell()->click();
    QColorDialog *dialog = backgrounds().colorChooser()->dialog();
    ASSERT_NE(dialog, nullptr);
    // Opening the dialog starts an interactive drag. Each colour chosen is written live, yet all
    // of them fold into one step.
    ASSERT_TRUE(store.isInteractiveDrag());
    for (QColor c : {QColor(200, 10, 10), QColor(10, 200, 10), QColor(10, 10, 200)})
        dialog->setCurrentColor(c);
    // The document shows the last colour chosen before the dialog is accepted.
    EXPECT_EQ(document().canvas.background, BackgroundStyle::solid(Color::fromQColor(QColor(10, 10, 200))));
    dialog->accept();
    EXPECT_FALSE(store.isInteractiveDrag());
    EXPECT_EQ(store.undoStack().size(), 1);
    // The custom colour well keeps the accepted colour.
    EXPECT_EQ(backgrounds().customColor(), Color::fromQColor(QColor(10, 10, 200)));
    store.undo();
    EXPECT_EQ(document(), opened);
    store.redo();

    // Cancelled: the document and the well go back, and no step is left.
    const EditorState kept = document();
    backgrounds().colorWell()->click();
    dialog = backgrounds().colorChooser()->dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(250, 250, 0));
    EXPECT_NE(document(), kept);
    dialog->reject();
    EXPECT_EQ(document(), kept);
    EXPECT_EQ(store.undoStack().size(), 1);
    // The cancelled colour leaves the well as it was, still the colour accepted before.
    EXPECT_EQ(backgrounds().customColor(), Color::fromQColor(QColor(10, 10, 200)));

    // The border's dialog, from its popover, the same way.
    controls().borderColorButton()->click();
    ASSERT_NE(controls().borderColorPopover(), nullptr);
    controls().borderColorPopover()->colorWell()->click();
    dialog = controls().borderColorChooser()->dialog();
    ASSERT_NE(dialog, nullptr);
    // The border dialog opens showing white.
    EXPECT_EQ(dialog->currentColor(), QColor(Qt::white));
    dialog->setCurrentColor(QColor(0, 128, 255));
    dialog->setCurrentColor(QColor(0, 64, 255));
    dialog->accept();
    EXPECT_EQ(document().image.borderColor, Color::fromQColor(QColor(0, 64, 255)));
    // There are two steps: the kept background colour and the border colour.
    EXPECT_EQ(store.undoStack().size(), 2);
}

TEST_F(SidePanelTest, ThePanelGoingAwayMidDragEndsTheDragAsOneStep)
{
    controls().paddingSlider()->setSliderDown(true);
    controls().paddingSlider()->setSliderPosition(700);
    ASSERT_TRUE(store.isInteractiveDrag());
    // The panel is destroyed while the handle is still pressed.
    panel.reset();
    EXPECT_FALSE(store.isInteractiveDrag());
    EXPECT_EQ(store.undoStack().size(), 1);
    // Slider position 700 in tenths is a padding of 70.
    EXPECT_EQ(document().canvas.padding, 70);
}

TEST_F(SidePanelTest, ARefusedWriteLeavesTheStoredValueShown)
{
    // Once an export has started, the store refuses writes. The slider must snap back to the
    // stored 0, and the colour click leaves the none button marked.
    store.setState(document().withExportStarted());
    drag(*controls().paddingSlider(), {120});
    EXPECT_EQ(document().canvas.padding, 0);
    EXPECT_EQ(controls().paddingSlider()->currentValue(), 0);
    backgrounds().colorButtons()[1]->click();
    EXPECT_TRUE(backgrounds().noneButton()->isSelected());
}

// A large capture: the panel is built without blurring anything on the main
// thread; the previews arrive from the worker, reduced, and fill the tiles.
class LargeCaptureTest : public PanelFixture
{
protected:
    // The sample picture is a 5120 x 2880 capture.
    LargeCaptureTest()
        : PanelFixture(samplePicture({5120, 2880}))
    {
    }
};

TEST_F(LargeCaptureTest, BlurredPreviewsAreMadeOnTheWorkerOnceAndKept)
{
    // Builds the panel without showing it, so the event loop has not yet run.
    makePanel();
    const QImage &source = document().image.image;
    EXPECT_EQ(panel->blurredSection()->sourceImage().size(), QSize(5120, 2880));
    // Made: placeholders, and the worker blurring (its result comes through
    // the event loop, which has not run yet).
    EXPECT_TRUE(blurPreviews.isPending(source, QSize(120, 80)));
    for (BlurThumbnail *tile : panel->blurredSection()->thumbnails())
        EXPECT_TRUE(tile->preview().isNull());
    panel->show();
    ASSERT_TRUE(waitUntil([&] {
        const auto tiles = panel->blurredSection()->thumbnails();
        return std::all_of(tiles.begin(), tiles.end(), [](BlurThumbnail *t) { return !t->preview().isNull(); });
    }, 30000));
    const QImage light = panel->blurredSection()->thumbnails()[0]->preview();
    EXPECT_EQ(light.size(), QSize(120, 80));
    // Opaque to the edges: no dark or clear rim.
    EXPECT_EQ(qAlpha(light.pixel(0, 0)), 255);
    // The corner pixel is fully opaque and not near black.
    EXPECT_GT(qGray(light.pixel(0, 0)), 40);

    // A panel shown again finds them made.
    panel.reset();
    openPanel();
    // A reopened panel finds nothing pending and shows the same image data, as the equal cacheKey
    // shows.
    EXPECT_FALSE(blurPreviews.isPending(source, QSize(120, 80)));
    EXPECT_EQ(panel->blurredSection()->thumbnails()[0]->preview().cacheKey(), light.cacheKey());
}

// A long scrolling capture: its previews come from the middle that shows,
// never from the whole picture scaled up to the tile's width (40 x 70,000
// would become 120 x 210,000 and be blurred three times).
TEST(BlurPreviewCacheTest, ALongCaptureIsPreviewedFromItsMiddleAlone)
{
    // The source is 40 x 70,000 blue, with a red band 2,000 rows high starting at row 34,000,
    // around the middle.
    QImage source(40, 70000, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::blue);
    QPainter(&source).fillRect(0, 34000, 40, 2000, Qt::red);

    std::array<QImage, 3> previews;
    {
        // Previews are made under a 64 MiB address-space cap (64 << 20), which is lifted when the
        // block ends.
        const AddressSpaceCap cap(64 << 20);
        previews = BlurPreviewCache::makePreviews(source, QSize(120, 80));
    }
    for (const QImage &preview : previews) {
        ASSERT_EQ(preview.size(), QSize(120, 80));
        // The corners and centre of every one of the three previews are pure red, so each comes
        // from the middle band alone.
        for (const QPoint at : {QPoint(0, 0), QPoint(60, 40), QPoint(119, 79)})
            EXPECT_EQ(preview.pixelColor(at), QColor(Qt::red)) << at.x() << "," << at.y();
    }
}

} // namespace
} // namespace framelark::test
