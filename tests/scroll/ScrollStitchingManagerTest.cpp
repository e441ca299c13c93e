/*
 * Tests the stitching manager through its public calls. Frames go in at a device pixel ratio of 2,
 * so the logged sizes and heights are halved. The running state is read before the final picture
 * is read through stopStitching, and a reset is checked last.
 */
#include "scroll/ScrollStitchingManager.h"

#include "support/DocumentPicture.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::documentPicture;
using framelark::test::LogRecorder;
using framelark::test::ScrollingView;

namespace {

// Runs the manager's state task to completion on the test's side and returns what it gives.
std::optional<StitchResult> current(ScrollStitchingManager &manager)
{
    return test::runTask(manager.getCurrentState());
}

} // namespace

// Frames are handled on the worker in the order given, and each one says
// what it did in the log, in logical pixels.
TEST(ScrollStitchingManager, handlesFramesInOrderAndSaysWhatEachDid)
{
    const ScrollingView view {documentPicture({300, 3000}, 2), {300, 200}};
    auto frame = [&](int scroll) {
        QImage picture = view.frame(scroll);
        picture.setDevicePixelRatio(2);
        return picture;
    };
    ScrollStitchingManager manager;
    // Before startStitching there is no state and nothing to stop.
    EXPECT_EQ(current(manager), std::nullopt);
    EXPECT_EQ(test::runTask(manager.stopStitching()), std::nullopt);

    LogRecorder log(QStringLiteral("framelark.stitching"));
    manager.startStitching(frame(0));
    manager.addFrame(frame(40));
    // A frame 2000 rows away shares no rows with the last one, so it is skipped and not counted.
    manager.addFrame(frame(2000));
    manager.addFrame(frame(30));
    const std::optional<StitchResult> state = current(manager);
    ASSERT_TRUE(state.has_value());
    // While stitching runs, the state carries a preview and no full image.
    EXPECT_TRUE(state->image.isNull());
    EXPECT_EQ(state->frameCount, 3);
    // 100 at start, plus 20 for the scroll to 40 (40 device rows at ratio 2), gives 120. Scrolling
    // back to 30 crops 5, which gives 115.
    EXPECT_EQ(state->totalHeight, 115);
    EXPECT_FALSE(state->preview.isNull());
    EXPECT_EQ(log.messages(), QStringList({"Stitching started with initial frame: 150.000000x100.000000",
                                  "Frame added (down): offset=20.000000, total=120.000000px",
                                  "No offset detected, skipping frame",
                                  "Frame cropped (up): amount=5.000000, total=115.000000px"}));

    log.lines.clear();
    const std::optional<StitchResult> stopped = test::runTask(manager.stopStitching());
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->image, [&] {
        QImage expected = view.stitched(0, 30);
        expected.setDevicePixelRatio(2);
        return expected;
    }());
    EXPECT_EQ(log.messages(), QStringList({"Stitching complete: 3 frames, 115.000000px height"}));

    // After a reset a frame seeds the stitcher without counting.
    manager.reset();
    // With no initial frame after a reset, this frame becomes the new first one.
    manager.addFrame(frame(0));
    EXPECT_EQ(current(manager)->frameCount, 0);
}
