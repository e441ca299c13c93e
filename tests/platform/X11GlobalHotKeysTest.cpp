#include "platform/X11GlobalHotKeys.h"

#include "LogCapture.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

#include <xcb/xcb.h>

using namespace framelark;
using framelark::test::SyntheticInput;

namespace {

constexpr Qt::KeyboardModifiers ctrlSuper = Qt::ControlModifier | Qt::MetaModifier;
constexpr quint16 xControlSuper = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;

struct Recorder {
    // A std::vector: Qt 6.4 compares an empty QList that kept its storage
    // with another through memcmp on a null pointer.
    std::vector<quint32> ids;
    GlobalHotKeys::Handler handler()
    {
        return [this](quint32 id) { ids.push_back(id); };
    }
};

// Registers Ctrl+Super+4 to 8 under the ids 4 to 8.
QList<bool> registerDigits(X11GlobalHotKeys &keys)
{
    QList<bool> answers;
    for (int digit = 4; digit <= 8; ++digit)
        answers.append(keys.registerHotKey(digit, {Qt::Key(Qt::Key_0 + digit), ctrlSuper}));
    return answers;
}

} // namespace

TEST(X11GlobalHotKeys, deliversExactlyTheRegisteredCombinations)
{
    SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    X11GlobalHotKeys keys;
    Recorder recorder;
    keys.setHandler(recorder.handler());
    ASSERT_EQ(registerDigits(keys), QList<bool>({true, true, true, true, true}));

    struct Case {
        const char *name;
        QList<quint32> keysyms;
        std::vector<quint32> expected;
    };
    const QList<Case> cases = {
        {"ctrl+super+4", {SyntheticInput::controlL, SyntheticInput::superL, '4'}, {4}},
        {"ctrl+super+5", {SyntheticInput::controlL, SyntheticInput::superL, '5'}, {5}},
        {"super+ctrl+8", {SyntheticInput::superL, SyntheticInput::controlL, '8'}, {8}},
        {"ctrl+4", {SyntheticInput::controlL, '4'}, {}},
        {"super+4", {SyntheticInput::superL, '4'}, {}},
        {"plain 4", {'4'}, {}},
        {"ctrl+shift+super+4", {SyntheticInput::controlL, SyntheticInput::shiftL, SyntheticInput::superL, '4'}, {}},
        {"ctrl+alt+super+6", {SyntheticInput::controlL, SyntheticInput::altL, SyntheticInput::superL, '6'}, {}},
        {"ctrl+super+9", {SyntheticInput::controlL, SyntheticInput::superL, '9'}, {}},
    };
    for (const auto &c : cases) {
        recorder.ids.clear();
        input.chord(c.keysyms);
        input.sync(60);
        EXPECT_EQ(recorder.ids, c.expected) << c.name;
    }
}

TEST(X11GlobalHotKeys, pressesCountWithCapsLockOrNumLockOn)
{
    SyntheticInput input;
    X11GlobalHotKeys keys;
    Recorder recorder;
    keys.setHandler(recorder.handler());
    ASSERT_TRUE(keys.registerHotKey(6, {Qt::Key_6, ctrlSuper}));

    for (quint32 lock : {SyntheticInput::capsLock, SyntheticInput::numLock}) {
        recorder.ids.clear();
        input.tap(lock); // on
        input.chord({SyntheticInput::controlL, SyntheticInput::superL, '6'});
        input.tap(lock); // off again
        input.sync(60);
        EXPECT_EQ(recorder.ids, std::vector<quint32>({6})) << lock;
    }
}

TEST(X11GlobalHotKeys, aCombinationHeldByAnotherProgramFailsAloneAndTheOthersWork)
{
    // As a desktop program holds a combination: with Caps Lock and Num Lock
    // (Mod2 on this server) on and off.
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('5', quint16(xControlSuper | locks)));

    test::LogCapture log;
    X11GlobalHotKeys keys;
    Recorder recorder;
    keys.setHandler(recorder.handler());
    EXPECT_EQ(registerDigits(keys), QList<bool>({true, false, true, true, true}));
    const auto lines = log.linesIn(QStringLiteral("framelark.platform"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].type, QtWarningMsg);
    EXPECT_EQ(lines[0].message, QStringLiteral("Hot key Ctrl+Super+5 is held by another program"));

    SyntheticInput input;
    input.chord({SyntheticInput::controlL, SyntheticInput::superL, '5'});
    input.chord({SyntheticInput::controlL, SyntheticInput::superL, '6'});
    input.chord({SyntheticInput::controlL, SyntheticInput::superL, '4'});
    input.sync(60);
    EXPECT_EQ(recorder.ids, std::vector<quint32>({6, 4}));
}

TEST(X11GlobalHotKeys, givesTheCombinationsBackWhenDestroyed)
{
    {
        X11GlobalHotKeys keys;
        ASSERT_TRUE(keys.registerHotKey(4, {Qt::Key_4, ctrlSuper}));
        SyntheticInput whileHeld;
        EXPECT_FALSE(whileHeld.grabKey('4', xControlSuper));
    }
    SyntheticInput afterwards;
    EXPECT_TRUE(afterwards.grabKey('4', xControlSuper));
}

TEST(X11GlobalHotKeys, refusesKeysItCannotGrab)
{
    X11GlobalHotKeys keys;
    EXPECT_FALSE(keys.registerHotKey(1, {Qt::Key_F35, ctrlSuper}));
}
