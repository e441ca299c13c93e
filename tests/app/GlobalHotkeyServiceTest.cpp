/*
 * Runs the global hot key service against fakes for key grabbing, captures, notifications and
 * shortcut state. Each test builds a Fixture, calls registerHotKeys before pressing keys through
 * the fake key source, then checks what the capture fake started, what was posted and which
 * shortcuts are marked available. Ctrl+Super with the digits 4 to 8 starts region, window,
 * fullscreen, scroll and text capture, and each digit is also its registration id. Keys another
 * program holds are skipped, marked unavailable and, unless registerHotKeys is given false, named
 * in one notification; a remap registers again and tells only the keys newly lost.
 */
#include "app/GlobalHotkeyService.h"

#include "fakes/FakeGlobalHotKeys.h"
#include "fakes/FakeNotifications.h"
#include "settings/CaptureShortcuts.h"
#include "support/FakeCaptureService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::FakeCaptureService;

namespace {

constexpr Qt::KeyboardModifiers ctrlSuper = Qt::ControlModifier | Qt::MetaModifier;

// Builds the hot key for digit d, e.g. digit(6) is Qt::Key_6 with Ctrl+Super, or other modifiers
// when they are given.
HotKey digit(int d, Qt::KeyboardModifiers modifiers = ctrlSuper)
{
    return {Qt::Key(Qt::Key_0 + d), modifiers};
}

// The service is declared last because members are built in declaration order, so the fakes and
// flags its constructor and lambdas refer to exist first.
struct Fixture {
    FakeGlobalHotKeys keys;
    FakeCaptureService capture;
    // Read through the first lambda on every press; false makes a press call the second lambda,
    // which counts alerts, instead of starting a capture.
    bool access = true;
    int alerts = 0;
    CaptureShortcuts shortcuts;
    FakeNotifications notifications;
    GlobalHotkeyService service {keys, capture, {[this] { return access; }, [this] { ++alerts; }}, shortcuts,
        notifications,
        DetachedFlow([this](const QString &summary, const QString &body) { notifications.post(summary, body); })};
};

} // namespace

TEST(GlobalHotkeyService, packsTheSignatureFirstByteHighest)
{
    // The first character lands in the highest byte: 'C' 0x43, 'V' 0x56, 'L' 0x4C, 'K' 0x4B.
    EXPECT_EQ(GlobalHotkeyService::fourCharCode("CVLK"), 0x43564C4Bu);
    EXPECT_EQ(GlobalHotkeyService::fourCharCode(""), 0u);
    // A one-character code is not padded, so its character sits in the lowest byte.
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
    // All five keys are still tried after digit 5 fails, so one held key does not stop the rest.
    EXPECT_EQ(f.keys.attempts.size(), 5);
    EXPECT_EQ(f.service.registeredIds(), QList<quint32>({4, 6, 7, 8}));

    // press returns false for a combination the service did not register.
    EXPECT_FALSE(f.keys.press(digit(5)));
    EXPECT_TRUE(f.keys.press(digit(6)));
    ASSERT_TRUE(test::waitUntil([&] { return !f.capture.started.isEmpty(); }));
    EXPECT_EQ(f.capture.started, QStringList({"fullscreen"}));
    // Told once, naming the key, and marked wherever keys are listed.
    EXPECT_EQ(f.notifications.posted,
        QList<FakeNotifications::Posted>({{"Ctrl+Super+5 is in use by another program",
            "Capture Window: only from Framelark's menu. The other capture keys work."}}));
    EXPECT_FALSE(f.shortcuts.isAvailable(5));
    EXPECT_TRUE(f.shortcuts.isAvailable(4));
}

TEST(GlobalHotkeyService, keysHeldElsewhereAreToldInOneNotification)
{
    struct Case {
        QList<int> held;
        FakeNotifications::Posted told;
    };
    // Two held keys are joined with "and"; when all five are held the list takes commas before a
    // final "and", and the body changes to say that no key works.
    const QList<Case> cases = {
        {{5, 7},
            {"Ctrl+Super+5 and Ctrl+Super+7 are in use by another program",
                "Capture Window and Capture Scroll: only from Framelark's menu. The other capture keys work."}},
        {{4, 5, 6, 7, 8},
            {"Ctrl+Super+4, Ctrl+Super+5, Ctrl+Super+6, Ctrl+Super+7 and Ctrl+Super+8 are in use by another program",
                "No capture key works; every capture is still in Framelark's menu."}},
    };
    for (const auto &c : cases) {
        Fixture f;
        for (int d : c.held)
            f.keys.heldElsewhere.append(digit(d));
        f.service.registerHotKeys();
        ASSERT_EQ(f.notifications.posted.size(), 1);
        EXPECT_EQ(f.notifications.posted[0].summary.toStdString(), c.told.summary.toStdString());
        EXPECT_EQ(f.notifications.posted[0].body.toStdString(), c.told.body.toStdString());
    }
    // Nothing held means nothing is posted.
    Fixture f;
    f.service.registerHotKeys();
    EXPECT_TRUE(f.notifications.posted.isEmpty());
}

// Held without a word of their own, the keys are marked, and one sentence
// for another notice says which work.
TEST(GlobalHotkeyService, keysHeldUntoldAreMarkedAndSaidInOneSentence)
{
    struct Case {
        QList<int> held;
        QString sentence;
    };
    const QList<Case> cases = {
        {{}, "Ctrl+Super+4 to 8 capture as always."},
        {{7},
            "Ctrl+Super+7 is in use by another program (Capture Scroll: only from the menu); the other capture keys "
            "work."},
        {{4, 8},
            "Ctrl+Super+4 and Ctrl+Super+8 are in use by another program (Capture Region and Capture Text (OCR): "
            "only from the menu); the other capture keys work."},
        {{4, 5, 6, 7, 8}, "No capture key works: another program holds Ctrl+Super+4 to 8."},
    };
    for (const auto &c : cases) {
        Fixture f;
        for (int d : c.held)
            f.keys.heldElsewhere.append(digit(d));
        // With false, held keys are only marked; keysSentence gives the words for the caller's own
        // notice, e.g. the no-tray notice, collapsing the keys to "4 to 8" when none or all of
        // them are held.
        f.service.registerHotKeys(false);
        EXPECT_TRUE(f.notifications.posted.isEmpty());
        for (int d = 4; d <= 8; ++d)
            EXPECT_EQ(f.shortcuts.isAvailable(d), !c.held.contains(d)) << d;
        EXPECT_EQ(f.service.keysSentence().toStdString(), c.sentence.toStdString());
    }
}

// After a new keyboard mapping: a key lost then is told and marked; one won
// back is marked available again, without a word.
TEST(GlobalHotkeyService, aNewKeyboardMappingUpdatesWhichKeysWork)
{
    Fixture f;
    f.keys.heldElsewhere = {digit(4)};
    f.service.registerHotKeys();
    ASSERT_EQ(f.notifications.posted.size(), 1);

    f.keys.heldElsewhere = {digit(8)};
    // The remap frees 4 and takes 8: 4 is registered again silently, while 8 is dropped and told
    // in a second notification.
    f.keys.remap();
    EXPECT_TRUE(f.shortcuts.isAvailable(4));
    EXPECT_FALSE(f.shortcuts.isAvailable(8));
    EXPECT_EQ(f.service.registeredIds(), QList<quint32>({4, 5, 6, 7}));
    ASSERT_EQ(f.notifications.posted.size(), 2);
    EXPECT_EQ(f.notifications.posted[1].summary, "Ctrl+Super+8 is in use by another program");
    EXPECT_TRUE(f.keys.press(digit(4)));

    // The same held set a second time posts nothing more, so only changes are told.
    f.keys.remap();
    EXPECT_EQ(f.notifications.posted.size(), 2);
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
    // Id 9 was never registered, so running its task starts nothing.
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
    // Keeps each started flow running until finishAll, so the service's view model stays busy.
    f.capture.holdFlows = true;
    f.service.registerHotKeys();
    f.keys.press(digit(4));
    // While one capture runs, the service drops every further press, the same key or another.
    f.keys.press(digit(4));
    f.keys.press(digit(6));
    EXPECT_EQ(f.capture.started, QStringList({"region"}));

    // The menu has its own view model: the keys do not block it.
    CaptureViewModel menu(f.capture);
    // A separate view model does not share the service's busy state, so it starts a second region
    // capture.
    auto fromMenu = menu.captureRegion();
    EXPECT_EQ(f.capture.started, QStringList({"region", "region"}));

    f.capture.finishAll();
    // The next press only starts once the service's flow has finished and the menu's task is
    // ready.
    ASSERT_TRUE(test::waitUntil([&] { return !f.service.viewModel().isCapturing() && fromMenu.isReady(); }));
    f.capture.holdFlows = false;
    f.keys.press(digit(4));
    EXPECT_EQ(f.capture.started.size(), 3);
}

// A capture that fails after its key was pressed is told, naming it, and the
// keys go on working.
TEST(GlobalHotkeyService, aFlowThatFailsIsTold)
{
    Fixture f;
    f.service.registerHotKeys();
    // Every capture started after this fails with this error; the notification's title names the
    // capture and its body is the error's text.
    f.capture.failure = CaptureError::displayNotFound();
    f.keys.press(digit(6));
    ASSERT_TRUE(test::waitUntil([&] { return !f.notifications.posted.isEmpty(); }));
    EXPECT_EQ(f.notifications.posted,
        QList<FakeNotifications::Posted>(
            {{"Capture Fullscreen Failed", QString::fromUtf8(CaptureError::displayNotFound().what())}}));
    f.keys.press(digit(4));
    EXPECT_EQ(f.capture.started, QStringList({"fullscreen", "region"}));
}
