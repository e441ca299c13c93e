/*
 * Tests CaptureViewModel over a FakeCaptureService that records which flows start and can hold
 * them open. A view model runs one request at a time and drops any others while it is busy. It
 * emits isCapturingChanged only when busy really changes, and copies the service's last result
 * after every request. Two view models over the same service keep separate busy flags, and a flow
 * that throws still clears the flag.
 */
#include "capture/CaptureViewModel.h"

#include "support/FakeCaptureService.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::FakeCaptureService;

namespace {

CaptureResult someResult()
{
    // A 4x4 red image with a region mode on display 7 and a matching rect, so equality covers
    // every field.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return {image, std::nullopt, QDateTime::currentDateTimeUtc(), CaptureMode::region({1, 2, 4, 4}, 7), {1, 2, 4, 4}};
}

} // namespace

TEST(CaptureViewModel, eachEntryPointRunsItsOwnFlow)
{
    FakeCaptureService service;
    CaptureViewModel viewModel(service);
    test::runTask(viewModel.captureRegion());
    test::runTask(viewModel.captureWindow());
    test::runTask(viewModel.captureFullscreen());
    test::runTask(viewModel.captureScroll());
    test::runTask(viewModel.captureOCR());
    EXPECT_EQ(service.started, QStringList({"region", "window", "fullscreen", "scroll", "ocr"}));
    EXPECT_FALSE(viewModel.isCapturing());
}

TEST(CaptureViewModel, dropsEveryRequestWhileItsOwnRuns)
{
    FakeCaptureService service;
    // holdFlows leaves each started flow pending until finishAll.
    service.holdFlows = true;
    CaptureViewModel viewModel(service);
    QSignalSpy busy(&viewModel, &CaptureViewModel::isCapturingChanged);

    auto first = viewModel.captureRegion();
    EXPECT_TRUE(viewModel.isCapturing());
    auto second = viewModel.captureRegion();
    auto third = viewModel.captureFullscreen();
    EXPECT_EQ(service.started, QStringList({"region"}));
    // Dropped requests return tasks that are already finished, so callers never wait on them.
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(third.isReady());

    service.finishAll();
    ASSERT_TRUE(test::waitUntil([&] { return first.isReady(); }));
    EXPECT_FALSE(viewModel.isCapturing());
    // One change to busy and one back: the dropped requests changed nothing.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_EQ(busy.at(0).at(0).toBool(), true);
    EXPECT_EQ(busy.at(1).at(0).toBool(), false);

    // Idle again: the next request runs.
    service.holdFlows = false;
    test::runTask(viewModel.captureWindow());
    EXPECT_EQ(service.started, QStringList({"region", "window"}));
}

TEST(CaptureViewModel, twoViewModelsOverTheSameServiceDoNotBlockEachOther)
{
    FakeCaptureService service;
    service.holdFlows = true;
    CaptureViewModel hotKeys(service);
    CaptureViewModel menu(service);

    auto fromHotKeys = hotKeys.captureRegion();
    auto fromMenu = menu.captureRegion();
    // Both requests reach the service: busy is kept per view model, not per service.
    EXPECT_EQ(service.running, 2);
    EXPECT_TRUE(hotKeys.isCapturing());
    EXPECT_TRUE(menu.isCapturing());

    service.finishAll();
    ASSERT_TRUE(test::waitUntil([&] { return fromHotKeys.isReady() && fromMenu.isReady(); }));
    EXPECT_FALSE(hotKeys.isCapturing());
    EXPECT_FALSE(menu.isCapturing());
}

TEST(CaptureViewModel, copiesTheServicesLastResultAtTheEndOfEveryRequest)
{
    FakeCaptureService service;
    CaptureViewModel viewModel(service);

    // A cancelled first request: the service has no result yet.
    test::runTask(viewModel.captureRegion());
    EXPECT_FALSE(viewModel.lastResult().has_value());

    const CaptureResult result = someResult();
    service.nextResult = result;
    test::runTask(viewModel.captureRegion());
    EXPECT_EQ(viewModel.lastResult(), result);

    // A later cancelled request keeps whatever the service still holds.
    service.nextResult.reset();
    test::runTask(viewModel.captureWindow());
    EXPECT_EQ(viewModel.lastResult(), result);
    // A cancelled request sets no error.
    EXPECT_FALSE(viewModel.error().has_value());
}

TEST(CaptureViewModel, aFlowThatThrowsLeavesItReadyForTheNextRequest)
{
    FakeCaptureService service;
    service.failure = CaptureError::displayNotFound();
    CaptureViewModel viewModel(service);
    // The service's error comes out of the awaited task unchanged.
    EXPECT_THROW(test::runTask(viewModel.captureFullscreen()), CaptureError);
    // Busy is cleared even when the flow throws, so the next request runs.
    EXPECT_FALSE(viewModel.isCapturing());
    test::runTask(viewModel.captureRegion());
    EXPECT_EQ(service.started, QStringList({"fullscreen", "region"}));
}
