/*
 * Checks what CanvasLayout::of derives from an EditorState: the output size, the whole-pixel
 * rectangle the screenshot is drawn in, the inset and frame rectangles around it, the corner
 * radius and the part of the screenshot shown. Each test builds a document with documentOn, sets
 * canvas and image fields, and compares the layout's fields with numbers worked out by hand.
 */
#include "RenderingTestSupport.h"

#include "editor/rendering/CanvasLayout.h"

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Every case starts from 40 x 40 pixels with padding 10 on each side, so the document is 60 x 60
// before the aspect ratio adds room.
EditorState squareDocument(ImageAlignment alignment, AspectRatio ratio)
{
    EditorState state = documentOn(sampleScreenshot({40, 40}));
    state.canvas.padding = 10;
    state.canvas.alignment = alignment;
    state.canvas.aspectRatio = ratio;
    return state;
}

} // namespace

// The alignment places the screenshot in the room a fixed ratio adds; the
// output's size is rounded once and the screenshot's place is whole pixels.
TEST(CanvasLayoutTest, AlignmentPlacesTheScreenshotInTheAddedRoom)
{
    // output is the expected outputSize, and at is the expected top-left corner of the 40 x 40
    // imageRect.
    struct Case {
        ImageAlignment alignment;
        AspectRatio ratio;
        QSize output;
        QPoint at;
    };
    // 60 x 60 before the ratio; 16:9 widens to 106.67, 9:16 heightens to it.
    const Case cases[] = {
        {ImageAlignment::topLeading, AspectRatio::widescreen, {107, 60}, {10, 10}},
        {ImageAlignment::top, AspectRatio::widescreen, {107, 60}, {34, 10}},
        {ImageAlignment::trailing, AspectRatio::widescreen, {107, 60}, {57, 10}},
        {ImageAlignment::center, AspectRatio::widescreen, {107, 60}, {34, 10}},
        {ImageAlignment::top, AspectRatio::portrait, {60, 107}, {10, 10}},
        {ImageAlignment::center, AspectRatio::portrait, {60, 107}, {10, 34}},
        {ImageAlignment::bottomTrailing, AspectRatio::portrait, {60, 107}, {10, 57}},
        {ImageAlignment::bottomLeading, AspectRatio::square, {60, 60}, {10, 10}},
        {ImageAlignment::bottom, AspectRatio::automatic, {60, 60}, {10, 10}},
    };
    // Trailing puts the screenshot against the far side: 107 - 10 - 40 = 57. Centred shares the 47
    // added pixels: 10 + 23.5 = 33.5, expected as 34.
    for (const Case &c : cases) {
        const CanvasLayout layout = CanvasLayout::of(squareDocument(c.alignment, c.ratio));
        EXPECT_EQ(layout.outputSize, c.output) << rawValue(c.alignment).toStdString();
        EXPECT_EQ(layout.imageRect, QRect(c.at, QSize(40, 40))) << rawValue(c.alignment).toStdString();
    }
}

TEST(CanvasLayoutTest, FractionalMarginsGiveWholePixelsForTheScreenshotOnly)
{
    EditorState state = documentOn(sampleScreenshot({40, 30}));
    state.canvas.padding = 10.25;
    state.canvas.inset.width = 2.5;
    state.image.borderWidth = 1.5;
    state.image.cornerRadius = 6;
    const CanvasLayout layout = CanvasLayout::of(state);
    EXPECT_EQ(layout.outputSize, QSize(66, 56)); // 40 + 25.5 rounded, 30 + 25.5 rounded
    // Each side's margin is 10.25 + 2.5 = 12.75, so the screenshot sits at 13; the 25.5 is twice
    // that, so the 1.5 border adds no room of its own.
    EXPECT_EQ(layout.imageRect, QRect(13, 13, 40, 30));
    // The inset band lies 2.5 outside the whole-pixel screenshot (13 - 2.5 = 10.5, 40 + 5 = 45),
    // and the frame lies 1.5 beyond the band, at 9 with width 48.
    EXPECT_EQ(layout.insetRect, QRectF(10.5, 10.5, 45, 35));
    EXPECT_EQ(layout.frameRect, QRectF(9, 9, 48, 38));
    EXPECT_EQ(layout.cornerRadius, 6);
    EXPECT_EQ(layout.cropRect, QRect(0, 0, 40, 30));
}

TEST(CanvasLayoutTest, AutoBalanceCropSizesTheOutputAndTheShownPart)
{
    EditorState state = documentOn(sampleScreenshot({64, 48}));
    state.canvas.padding = 10;
    state.canvas.autoBalance = true;
    state.canvas.autoBalanceCropRect = {5.4, 3.6, 20.2, 10.5};
    CanvasLayout layout = CanvasLayout::of(state);
    // Each crop edge is rounded: left 5.4 to 5, top 3.6 to 4, right 25.6 to 26 and bottom 14.1 to
    // 14, giving 21 x 10.
    EXPECT_EQ(layout.cropRect, QRect(5, 4, 21, 10));
    // The margins stay 10 around the shown whole pixels.
    EXPECT_EQ(layout.outputSize, QSize(41, 30));
    EXPECT_EQ(layout.imageRect, QRect(10, 10, 21, 10));

    // No crop (or one that misses the picture, or auto-balance off) shows it
    // all.
    for (const Rect crop : {Rect {}, Rect {100, 100, 10, 10}}) {
        state.canvas.autoBalanceCropRect = crop;
        EXPECT_EQ(CanvasLayout::of(state).cropRect, QRect(0, 0, 64, 48));
    }
    state.canvas.autoBalanceCropRect = {5, 5, 10, 10};
    state.canvas.autoBalance = false;
    EXPECT_EQ(CanvasLayout::of(state).cropRect, QRect(0, 0, 64, 48));
}
