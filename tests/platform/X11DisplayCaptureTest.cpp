#include "platform/X11DisplayCapture.h"
#include "platform/X11OwnWindowsHider.h"
#include "platform/X11Screens.h"

#include "support/PatternWindow.h"
#include "support/ResidentMemory.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace framelark;
using namespace framelark::test;

namespace {

// The two shared segments a grab goes through, 2 MiB each.
constexpr qsizetype bandPagesBytes = qsizetype(4) << 20;

QImage grab(X11DisplayCapture &capture, DisplayID id)
{
    std::optional<QImage> image = runTask(capture.captureDisplay(id));
    return image ? *image : QImage();
}

// Shows the window and waits until the screen holds its picture.
bool showOnScreen(PatternWindow &window, X11DisplayCapture &capture, DisplayID id)
{
    window.show();
    if (!windowExposed(&window))
        return false;
    return waitUntil([&] { return grab(capture, id).copy(window.geometry()) == window.picture(); });
}

void saveForInspection(const QImage &image, const char *name)
{
    image.save(testTempDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

// The ways a grab reaches the picture: the server writes it into memory kept
// for it (grabs that follow each other), through the bands (while that memory
// is in use), or plain GetImage (a server without shared memory).
enum class GrabPath { StraightIntoKeptMemory, ThroughBands, GetImage };

class X11DisplayCaptureTest : public ::testing::TestWithParam<GrabPath>
{
protected:
    X11Screens screens;
    DisplayID primaryId() const { return screens.primary()->id; }
};

TEST_P(X11DisplayCaptureTest, PictureHoldsTheScreenPixelsExactly)
{
    X11DisplayCapture capture(screens);
    capture.setSharedMemoryAllowed(GetParam() != GrabPath::GetImage);
    PatternWindow window(QRect(130, 170, 300, 200), patternImage({300, 200}));
    ASSERT_TRUE(showOnScreen(window, capture, primaryId()));
    QImage inUse;
    if (GetParam() != GrabPath::GetImage) {
        ASSERT_TRUE(waitUntil([&] { return capture.sharedPictureReady(); }));
    }
    if (GetParam() == GrabPath::ThroughBands)
        inUse = grab(capture, primaryId());

    const QImage image = grab(capture, primaryId());
    EXPECT_FALSE(capture.sharedPictureReady()) << "a picture holds the kept memory";
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const QImage area = image.copy(window.geometry());
    if (area != window.picture())
        saveForInspection(image, "display-capture");
    EXPECT_TRUE(area == window.picture());
    // Every pixel opaque in memory too (the server leaves the top byte to
    // chance, and Qt copies it as alpha when it draws the picture).
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            opaque = opaque && (line[x] >> 24) == 0xffu;
    }
    EXPECT_TRUE(opaque);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, X11DisplayCaptureTest,
    ::testing::Values(GrabPath::StraightIntoKeptMemory, GrabPath::ThroughBands, GrabPath::GetImage),
    [](const ::testing::TestParamInfo<GrabPath> &info) {
        switch (info.param) {
        case GrabPath::StraightIntoKeptMemory:
            return "StraightIntoKeptMemory";
        case GrabPath::ThroughBands:
            return "ThroughBands";
        case GrabPath::GetImage:
            return "GetImage";
        }
        return "";
    });

// A part of the screen (a selection) is read on its own: the pixels the
// whole screen's picture holds there, at the screen's edges too, in memory of
// its own, so the memory kept for whole screens stays theirs.
class X11DisplayCapturePartTest : public ::testing::TestWithParam<GrabPath>
{
protected:
    X11Screens screens;
};

TEST_P(X11DisplayCapturePartTest, APartHoldsThePixelsOfThatPartOfTheWholePicture)
{
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens);
    capture.setIdleRelease(std::chrono::hours(1));
    capture.setSharedMemoryAllowed(GetParam() != GrabPath::GetImage);
    PatternWindow topLeft(QRect(0, 0, 150, 120), patternImage({150, 120}, 4));
    PatternWindow bottomRight(QRect(1700, 900, 220, 180), patternImage({220, 180}, 5));
    ASSERT_TRUE(showOnScreen(topLeft, capture, id));
    ASSERT_TRUE(showOnScreen(bottomRight, capture, id));
    const QImage whole = grab(capture, id);

    const QRect parts[] = {
        {0, 0, 150, 120},
        {100, 80, 300, 200},
        {1700, 900, 220, 180},
        {1600, 1000, 320, 80},
        {0, 540, 1920, 3},
        {1919, 1079, 1, 1},
    };
    QList<QImage> held;
    for (const QRect &part : parts) {
        std::optional<QImage> image = runTask(capture.captureDisplayPart(id, part));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), part.size());
        EXPECT_EQ(image->format(), QImage::Format_RGB32);
        if (*image != whole.copy(part))
            saveForInspection(*image, "display-capture-part");
        EXPECT_TRUE(*image == whole.copy(part)) << part.x() << "," << part.y() << " " << part.width() << "x"
                                                << part.height();
        held.append(*image);
    }
    // Without shared memory nothing else is made ready meanwhile: the whole
    // picture holds the memory kept for screens, and parts that went leave
    // none kept behind them.
    if (GetParam() == GrabPath::GetImage) {
        EXPECT_EQ(capture.keptPictureBytes(), 0);
        held.clear();
        EXPECT_EQ(capture.keptPictureBytes(), 0) << "the parts were in the memory kept for screens";
    }
}

// A part expected ahead (once a selection is chosen) has its memory made
// ready while the overlay leaves; its grab lands there, and when grabs stop
// memory not taken goes.
TEST(X11DisplayCapturePartMemoryTest, TheGrabOfAnExpectedPartTakesTheMemoryMadeReadyForIt)
{
    X11Screens screens;
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens);
    capture.setIdleRelease(std::chrono::hours(1));
    // Nothing else is made ready meanwhile without shared memory.
    capture.setSharedMemoryAllowed(false);
    const QRect part(100, 80, 640, 480);
    const qsizetype partBytes = qsizetype(part.width()) * part.height() * 4;
    PatternWindow window(part, patternImage(part.size(), 6));
    ASSERT_TRUE(showOnScreen(window, capture, id));
    // Held, so that no screen's memory is kept meanwhile.
    const QImage whole = grab(capture, id);
    ASSERT_EQ(capture.keptPictureBytes(), 0);

    capture.expectGrabOfPart(id, part);
    ASSERT_TRUE(waitUntil([&] { return capture.keptPictureBytes() == partBytes; }));
    const std::optional<QImage> image = runTask(capture.captureDisplayPart(id, part));
    ASSERT_TRUE(image);
    EXPECT_EQ(capture.keptPictureBytes(), 0) << "the grab did not take the memory made ready for it";
    EXPECT_TRUE(*image == whole.copy(part));
    EXPECT_EQ(image->format(), QImage::Format_RGB32);

    // Another size than expected: fresh memory, the same pixels; what was
    // made ready waits until grabs stop.
    capture.expectGrabOfPart(id, part);
    ASSERT_TRUE(waitUntil([&] { return capture.keptPictureBytes() == partBytes; }));
    const QRect smaller = part.adjusted(10, 10, -10, -10);
    const std::optional<QImage> other = runTask(capture.captureDisplayPart(id, smaller));
    ASSERT_TRUE(other);
    EXPECT_TRUE(*other == whole.copy(smaller));
    EXPECT_EQ(capture.keptPictureBytes(), partBytes);
    capture.setIdleRelease(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil([&] { return capture.keptPictureBytes() == 0; }));
}

// A part read in bands is one moment of the screen: a window that another
// program draws all the while (a page that scrolls) is never half one
// picture and half the next in it. Here a client of its own fills its
// window with one colour, then the other, as fast as the server lets it.
TEST_P(X11DisplayCapturePartTest, APartReadInBandsIsOneMomentOfTheScreen)
{
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens);
    capture.setIdleRelease(std::chrono::hours(1));
    capture.setSharedMemoryAllowed(GetParam() != GrabPath::GetImage);
    capture.setPartsInOneMoment(true);
    // Several bands on either path.
    const QRect part(0, 0, 1920, 1080);
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t redirect[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, quint16(part.width()),
        quint16(part.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
        redirect);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    const xcb_rectangle_t all {0, 0, quint16(part.width()), quint16(part.height())};
    auto fill = [&](int k) {
        const uint32_t foreground[] = {colours[k] & 0xffffffu};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, foreground);
        xcb_poly_fill_rectangle(c, window, gc, 1, &all);
        // One fill at a time reaches the server.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    };
    fill(0);
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QImage> image = runTask(capture.captureDisplayPart(id, part));
        return image && image->pixel(5, 5) == colours[0] && image->pixel(1900, 1070) == colours[0];
    }));
    std::atomic<bool> drawing = true;
    std::thread drawer([&] {
        for (int k = 1; drawing; k = 1 - k)
            fill(k);
    });
    int torn = 0;
    int grabs = 0;
    for (; grabs < 60; ++grabs) {
        const std::optional<QImage> image = runTask(capture.captureDisplayPart(id, part));
        ASSERT_TRUE(image);
        const QRgb first = image->pixel(0, 0);
        bool one = true;
        for (int y = 0; y < image->height() && one; y += 7)
            one = image->pixel(y % image->width(), y) == first;
        if (!one && torn++ == 0)
            saveForInspection(*image, "display-capture-torn-part");
    }
    drawing = false;
    drawer.join();
    xcb_disconnect(c);
    EXPECT_EQ(torn, 0) << torn << " of " << grabs << " grabs showed two moments at once";
}

// A scrolling capture grabs its region several times a frame: the memory of
// a large part that went is kept for the next part, which lands there with
// its own pixels, until grabs stop.
TEST(X11DisplayCapturePartMemoryTest, ALargePartLandsInTheMemoryOfTheOneBeforeIt)
{
    X11Screens screens;
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens);
    capture.setIdleRelease(std::chrono::hours(1));
    // Nothing else is made ready meanwhile without shared memory.
    capture.setSharedMemoryAllowed(false);
    const QRect part(200, 100, 900, 700);
    const qsizetype partBytes = qsizetype(part.width()) * part.height() * 4;
    PatternWindow window(part, patternImage(part.size(), 7));
    ASSERT_TRUE(showOnScreen(window, capture, id));
    const QImage whole = grab(capture, id);
    ASSERT_EQ(capture.keptPictureBytes(), 0);

    std::optional<QImage> first = runTask(capture.captureDisplayPart(id, part));
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first == whole.copy(part));
    first.reset();
    EXPECT_GE(capture.keptPictureBytes(), partBytes) << "the part's memory went";

    window.setPicture(patternImage(part.size(), 8));
    ASSERT_TRUE(waitUntil([&] { return grab(capture, id).copy(part) == window.picture(); }));
    const qsizetype kept = capture.keptPictureBytes();
    std::optional<QImage> second = runTask(capture.captureDisplayPart(id, part));
    ASSERT_TRUE(second);
    EXPECT_TRUE(*second == window.picture());
    EXPECT_LE(capture.keptPictureBytes(), kept - partBytes) << "the next part took fresh memory";
    second.reset();
    capture.setIdleRelease(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil([&] { return capture.keptPictureBytes() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, X11DisplayCapturePartTest,
    ::testing::Values(GrabPath::ThroughBands, GrabPath::GetImage), [](const ::testing::TestParamInfo<GrabPath> &info) {
        return info.param == GrabPath::GetImage ? "GetImage" : "ThroughBands";
    });

// Between grabs that follow each other, screen-sized memory is made ready
// for the server to write the next picture into, in place of the memory kept
// for it, and it goes as that memory does when grabs stop. A picture in it
// keeps its pixels while later grabs are taken.
TEST(X11DisplayCaptureLifetimeTest, TheNextGrabLandsInMemoryMadeReadyBetweenGrabs)
{
    X11Screens screens;
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens);
    capture.setIdleRelease(std::chrono::hours(1));
    const qsizetype screenBytes = qsizetype(1920) * 1080 * 4;
    const QRect place(300, 200, 160, 100);
    PatternWindow window(place, patternImage(place.size(), 1));
    ASSERT_TRUE(showOnScreen(window, capture, id));
    ASSERT_TRUE(waitUntil([&] { return capture.sharedPictureReady(); }));
    EXPECT_EQ(capture.keptPictureBytes(), screenBytes) << "one screen's memory kept, not two";

    QImage first = grab(capture, id);
    EXPECT_FALSE(capture.sharedPictureReady());
    EXPECT_TRUE(first.copy(place) == window.picture());

    window.setPicture(patternImage(place.size(), 2));
    ASSERT_TRUE(waitUntil([&] { return grab(capture, id).copy(place) == window.picture(); }));
    EXPECT_TRUE(first.copy(place) == patternImage(place.size(), 1)) << "a later grab wrote into a held picture";

    QImage again = first;
    again = QImage();
    EXPECT_FALSE(capture.sharedPictureReady()) << "a copy of the picture still holds it";

    // Let go, the memory waits for the next grab; when grabs stop, it goes.
    first = QImage();
    EXPECT_TRUE(capture.sharedPictureReady());
    EXPECT_EQ(capture.keptPictureBytes(), screenBytes) << "one screen's memory kept, not two";
    capture.setIdleRelease(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil([&] { return capture.keptPictureBytes() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return capture.residentSharedBytes() == bandPagesBytes; }));
    EXPECT_FALSE(capture.sharedPictureReady());
}

TEST(X11DisplayCaptureLifetimeTest, HeldPicturesKeepTheirPixels)
{
    X11Screens screens;
    const DisplayID id = screens.primary()->id;
    auto capture = std::make_unique<X11DisplayCapture>(screens);
    const QRect place(40, 60, 120, 90);
    PatternWindow window(place, patternImage(place.size(), 1));
    ASSERT_TRUE(showOnScreen(window, *capture, id));
    const QImage first = grab(*capture, id);

    window.setPicture(patternImage(place.size(), 2));
    ASSERT_TRUE(waitUntil([&] { return grab(*capture, id).copy(place) == window.picture(); }));
    const QImage second = grab(*capture, id);
    capture.reset();

    EXPECT_TRUE(first.copy(place) == patternImage(place.size(), 1));
    EXPECT_TRUE(second.copy(place) == patternImage(place.size(), 2));
}

TEST(X11DisplayCaptureLifetimeTest, PictureMemoryWaitsForTheNextGrabUntilGrabsStop)
{
    X11Screens screens;
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens);
    // Never idle while grabbing, however slow the machine.
    capture.setIdleRelease(std::chrono::hours(1));
    // Before the first grab is expected, nothing screen-related is resident.
    EXPECT_EQ(capture.residentSharedBytes(), 0);
    EXPECT_EQ(capture.keptPictureBytes(), 0);
    const qsizetype screenBytes = qsizetype(1920) * 1080 * 4;
    const double screenMiB = double(screenBytes) / (1 << 20);
    const double lazyBefore = lazilyFreedMiB();
    QImage picture = grab(capture, id);
    EXPECT_EQ(capture.keptPictureBytes(), 0);
    picture = QImage();
    EXPECT_GE(capture.keptPictureBytes(), screenBytes);
    picture = grab(capture, id);
    EXPECT_EQ(capture.keptPictureBytes(), 0) << "the next grab takes the kept memory";
    picture = QImage();
    EXPECT_GT(capture.residentSharedBytes(), 0);
    // Then the time without a grab runs out: the picture memory goes, and so
    // does the screen-sized shared picture; the two bands' pages stay, for
    // the next grab to find them there after any idle time, and one
    // picture's memory is left to the system lazily, for the next grab to
    // find unless the system needed it meanwhile.
    capture.setIdleRelease(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil([&] { return capture.keptPictureBytes() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return capture.residentSharedBytes() == bandPagesBytes; }))
        << capture.residentSharedBytes() << " bytes of shared memory resident";
    EXPECT_GE(lazilyFreedMiB() - lazyBefore, screenMiB);

    // The next hot key takes that memory back for its grab, and the grab
    // still holds the screen.
    capture.setIdleRelease(std::chrono::hours(1));
    capture.expectGrab();
    picture = grab(capture, id);
    EXPECT_FALSE(picture.isNull());
    EXPECT_LT(lazilyFreedMiB() - lazyBefore, 1) << "the grab after the rest took fresh memory";
    picture = QImage();
    PatternWindow window(QRect(50, 70, 200, 120), patternImage({200, 120}, 3));
    ASSERT_TRUE(showOnScreen(window, capture, id));
    EXPECT_TRUE(grab(capture, id).copy(window.geometry()) == window.picture());
}

// A capture of its own (a scrolling capture's) gives its bands' pages back
// too when grabs stop, in this process and in the server's, the bands staying
// attached: the next grab, after a hot key or not, brings them back and
// holds the screen exactly.
TEST(X11DisplayCaptureLifetimeTest, ACaptureThatGivesItsBandsBackGrabsAgainAfterTheRest)
{
    X11Screens screens;
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens, X11DisplayCapture::BandsAtRest::givenBack);
    capture.setIdleRelease(std::chrono::hours(1));
    const QRect place(60, 80, 220, 140);
    PatternWindow window(place, patternImage(place.size(), 4));
    ASSERT_TRUE(showOnScreen(window, capture, id));
    EXPECT_GE(capture.residentSharedBytes(), bandPagesBytes);
    for (const bool hotKey : {true, false}) {
        capture.setIdleRelease(std::chrono::milliseconds(1));
        EXPECT_TRUE(waitUntil([&] { return capture.residentSharedBytes() == 0; }))
            << capture.residentSharedBytes() << " bytes of shared memory resident";
        capture.setIdleRelease(std::chrono::hours(1));
        window.setPicture(patternImage(place.size(), hotKey ? 5 : 6));
        ASSERT_TRUE(waitUntil([&] {
            if (hotKey)
                capture.expectGrab();
            return grab(capture, id).copy(place) == window.picture();
        })) << (hotKey ? "after a hot key" : "without one");
        EXPECT_GE(capture.residentSharedBytes(), bandPagesBytes);
    }
}

// The memory made ready at the hot key is the memory the grab lands in: no
// second screen's worth.
TEST(X11DisplayCaptureLifetimeTest, TheGrabAfterTheHotKeyTakesTheMemoryMadeReadyForIt)
{
    X11Screens screens;
    const DisplayID id = screens.primary()->id;
    X11DisplayCapture capture(screens);
    capture.setIdleRelease(std::chrono::hours(1));
    capture.expectGrab();
    const QImage picture = grab(capture, id);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(capture.keptPictureBytes(), 0);
}

TEST(X11DisplayCaptureLifetimeTest, UnknownDisplayGivesNothing)
{
    X11Screens screens;
    X11DisplayCapture capture(screens);
    EXPECT_EQ(runTask(capture.captureDisplay(screens.primary()->id + 1000)), std::nullopt);
}

TEST(OwnWindowsHiderTest, HidesOurWindowsOverTheAreaUntilItGoes)
{
    PatternWindow over(QRect(100, 100, 50, 50), patternImage({50, 50}));
    PatternWindow elsewhere(QRect(900, 700, 50, 50), patternImage({50, 50}));
    PatternWindow kept(QRect(200, 100, 50, 50), patternImage({50, 50}));
    OwnWindowsHider::keepInCaptures(&kept);
    for (QWindow *w :
        {static_cast<QWindow *>(&over), static_cast<QWindow *>(&elsewhere), static_cast<QWindow *>(&kept)}) {
        w->show();
        ASSERT_TRUE(windowExposed(w));
    }
    {
        X11OwnWindowsHider hider(QRect(0, 0, 400, 400));
        EXPECT_EQ(hider.hiddenCount(), 1);
        EXPECT_FALSE(over.isVisible());
        EXPECT_TRUE(elsewhere.isVisible());
        EXPECT_TRUE(kept.isVisible());
    }
    EXPECT_TRUE(over.isVisible());
    EXPECT_EQ(over.geometry(), QRect(100, 100, 50, 50));
}

TEST(OwnWindowsHiderTest, OverlappingHidersRestoreWhenTheLastGoes)
{
    PatternWindow first(QRect(100, 100, 50, 50), patternImage({50, 50}));
    PatternWindow second(QRect(1000, 100, 50, 50), patternImage({50, 50}));
    for (QWindow *w : {static_cast<QWindow *>(&first), static_cast<QWindow *>(&second)}) {
        w->show();
        ASSERT_TRUE(windowExposed(w));
    }
    auto outer = std::make_unique<X11OwnWindowsHider>(QRect(0, 0, 400, 400));
    auto inner = std::make_unique<X11OwnWindowsHider>(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(outer->hiddenCount(), 1);
    EXPECT_EQ(inner->hiddenCount(), 1);
    outer.reset();
    // The inner grab is still running: neither window may be back yet.
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    inner.reset();
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
}
