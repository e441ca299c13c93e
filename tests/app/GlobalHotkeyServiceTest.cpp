#include "app/GlobalHotkeyService.h"

#include "platform/FakeGlobalHotKeys.h"
#include "support/FakeCaptureService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::FakeCaptureService;

namespace {

constexpr Qt::KeyboardModifiers ctrlSuper = Qt::ControlModifier | Qt::MetaModifier;

HotKey digit(int d, Qt::KeyboardModifiers modifiers = ctrlSuper)
{
    return {Qt::Key(Qt::Key_0 + d), modifiers};
}

struct Fixture {
    FakeGlobalHotKeys keys;
    FakeCaptureService capture;
    bool access = true;
    int alerts = 0;
    GlobalHotkeyService service {keys, capture, {[this] { return access; }, [this] { ++alerts; }}};
};

} // namespace

TEST(GlobalHotkeyService, packsTheSignatureFirstByteHighest)
{
    EXPECT_EQ(GlobalHotkeyService::fourCharCode("CVLK"), 0x43564C4Bu);
    EXPECT_EQ(GlobalHotkeyService::fourCharCode(""), 0u);
    EXPECT_EQ(GlobalHotkeyService::fourCharCode("A"), 0x41u);
    Fixture f;
    EXPECT_EQ(f.service.hotKeySignature(), 0x43564C4Bu);
}

TEST(GlobalHotkeyService, registersCtrlSuperFourToEightInOrder)
{
    Fixture f;
    f.service.registerHotKeys();
    QList<FakeGlobalHotKeys::Registration> expected;
    for (int d = 4; d <= 8; ++d)
        expected.append({quint32(d), digit(d)});
    EXPECT_EQ(f.keys.registered, expected);
    EXPECT_EQ(f.service.registeredIds(), QList<quint32>({4, 5, 6, 7, 8}));
}

TEST(GlobalHotkeyService, aCombinationHeldElsewhereIsSkippedAndTheOthersWork)
{
    Fixture f;
    f.keys.heldElsewhere = {digit(5)};
    f.service.registerHotKeys();
    EXPECT_EQ(f.keys.attempts.size(), 5);
    EXPECT_EQ(f.service.registeredIds(), QList<quint32>({4, 6, 7, 8}));

    EXPECT_FALSE(f.keys.press(digit(5)));
    EXPECT_TRUE(f.keys.press(digit(6)));
    ASSERT_TRUE(test::waitUntil([&] { return !f.capture.started.isEmpty(); }));
    EXPECT_EQ(f.capture.started, QStringList({"fullscreen"}));
}

TEST(GlobalHotkeyService, eachKeyStartsItsCapture)
{
    Fixture f;
    f.service.registerHotKeys();
    for (int d = 4; d <= 8; ++d)
        f.keys.press(digit(d));
    EXPECT_EQ(f.capture.started, QStringList({"region", "window", "fullscreen", "scroll", "ocr"}));
    // Digits with other modifiers are not ours.
    for (auto modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::MetaModifier),
             ctrlSuper | Qt::ShiftModifier, ctrlSuper | Qt::AltModifier})
        EXPECT_FALSE(f.keys.press(digit(4, modifiers)));
    test::runTask(f.service.handleHotKey(9));
    EXPECT_EQ(f.capture.started.size(), 5);
}

TEST(GlobalHotkeyService, withoutScreenAccessEveryKeyShowsTheAlertAndStartsNothing)
{
    Fixture f;
    f.access = false;
    f.service.registerHotKeys();
    for (int d = 4; d <= 8; ++d)
        f.keys.press(digit(d));
    EXPECT_EQ(f.alerts, 5);
    EXPECT_TRUE(f.capture.started.isEmpty());
}

TEST(GlobalHotkeyService, aSecondPressDuringItsOwnCaptureIsDropped)
{
    Fixture f;
    f.capture.holdFlows = true;
    f.service.registerHotKeys();
    f.keys.press(digit(4));
    f.keys.press(digit(4));
    f.keys.press(digit(6));
    EXPECT_EQ(f.capture.started, QStringList({"region"}));

    // The menu has its own view model: the keys do not block it.
    CaptureViewModel menu(f.capture);
    auto fromMenu = menu.captureRegion();
    EXPECT_EQ(f.capture.started, QStringList({"region", "region"}));

    f.capture.finishAll();
    ASSERT_TRUE(test::waitUntil([&] { return !f.service.viewModel().isCapturing() && fromMenu.isReady(); }));
    f.capture.holdFlows = false;
    f.keys.press(digit(4));
    EXPECT_EQ(f.capture.started.size(), 3);
}
