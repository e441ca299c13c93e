#include "platform/X11GlobalHotKeys.h"

#include "LogCapture.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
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

// How often the keys were taken again after a new keyboard, and which.
struct Regrabs {
    int count = 0;
    std::vector<quint32> held;
    void watch(X11GlobalHotKeys &keys)
    {
        keys.setRegrabHandler([this](const QList<quint32> &ids) {
            ++count;
            held.assign(ids.begin(), ids.end());
        });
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

namespace {

// Moves the keys of one modifier to another, as xmodmap does, and puts them
// back when it goes.
class MovedModifier
{
public:
    MovedModifier(xcb_connection_t *connection, int from, int to)
        : m_connection(connection)
    {
        auto *reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        m_perModifier = reply->keycodes_per_modifier;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
        m_original.assign(codes, codes + 8 * m_perModifier);
        std::free(reply);
        std::vector<xcb_keycode_t> moved = m_original;
        for (int i = 0; i < m_perModifier; ++i) {
            moved[size_t(to * m_perModifier + i)] = m_original[size_t(from * m_perModifier + i)];
            moved[size_t(from * m_perModifier + i)] = 0;
        }
        m_applied = set(moved);
    }
    ~MovedModifier() { set(m_original); }
    bool applied() const { return m_applied; }

private:
    bool set(const std::vector<xcb_keycode_t> &codes)
    {
        auto *reply = xcb_set_modifier_mapping_reply(m_connection,
            xcb_set_modifier_mapping(m_connection, quint8(m_perModifier), codes.data()), nullptr);
        const bool done = reply && reply->status == XCB_MAPPING_STATUS_SUCCESS;
        std::free(reply);
        return done;
    }

    xcb_connection_t *m_connection;
    int m_perModifier = 0;
    std::vector<xcb_keycode_t> m_original;
    bool m_applied = false;
};

} // namespace

// Super moved from Mod4 to Mod3 (as xmodmap may): the keys are taken again
// on the new map and answer as before.
TEST(X11GlobalHotKeys, aNewKeyboardMappingTakesTheKeysAgain)
{
    SyntheticInput input;
    X11GlobalHotKeys keys;
    Recorder recorder;
    keys.setHandler(recorder.handler());
    Regrabs regrab;
    regrab.watch(keys);
    ASSERT_TRUE(keys.registerHotKey(4, {Qt::Key_4, ctrlSuper}));

    MovedModifier moved(input.connection(), 6, 5); // Mod4 -> Mod3
    ASSERT_TRUE(moved.applied());
    ASSERT_TRUE(test::waitUntil([&] { return regrab.count > 0; }));
    EXPECT_EQ(regrab.held, std::vector<quint32>({4}));
    input.chord({SyntheticInput::controlL, SyntheticInput::superL, '4'});
    ASSERT_TRUE(test::waitUntil([&] { return !recorder.ids.empty(); }));
    EXPECT_EQ(recorder.ids, std::vector<quint32>({4}));
}

namespace {

// A keyboard setting made for the whole server as setxkbmap makes it (a
// desktop's layout switcher does the same); the plain US layout is set again
// when it goes.
class KeyboardSetting
{
public:
    explicit KeyboardSetting(const QStringList &arguments)
        : m_applied(setxkbmap(arguments))
    { }
    ~KeyboardSetting() { setxkbmap({"-layout", "us", "-variant", "", "-option", ""}); }
    bool applied() const { return m_applied; }

    static bool setxkbmap(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("setxkbmap"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

private:
    bool m_applied;
};

} // namespace

// A new layout, a variant or an option set with setxkbmap (told through the
// keyboard extension, not the core MappingNotify) takes the keys again where
// the new layout puts them; so does the way back, after a modifier was moved
// as xmodmap moves it.
TEST(X11GlobalHotKeys, aLayoutSetWithSetxkbmapTakesTheKeysAgain)
{
    X11GlobalHotKeys keys;
    Recorder recorder;
    keys.setHandler(recorder.handler());
    Regrabs regrab;
    regrab.watch(keys);
    ASSERT_TRUE(keys.registerHotKey(4, {Qt::Key_4, ctrlSuper}));

    // Each time: the keys are taken again, and Ctrl+Super and the key that
    // now bears the 4 reach the program.
    auto expectTakenAgain = [&](const char *what) {
        EXPECT_TRUE(test::waitUntil([&] { return regrab.count > 0; })) << what;
        EXPECT_EQ(regrab.held, std::vector<quint32>({4})) << what;
        SyntheticInput input;
        recorder.ids.clear();
        input.chord({SyntheticInput::controlL, SyntheticInput::superL, '4'});
        EXPECT_TRUE(test::waitUntil([&] { return !recorder.ids.empty(); })) << what;
        regrab.count = 0;
    };
    {
        // The 4 moves from the fifth key of the top row to the tenth.
        KeyboardSetting programmerDvorak({"-layout", "us", "-variant", "dvp"});
        ASSERT_TRUE(programmerDvorak.applied());
        expectTakenAgain("us dvp");
    }
    expectTakenAgain("back to us");
    {
        KeyboardSetting option({"-option", "ctrl:swapcaps"});
        ASSERT_TRUE(option.applied());
        expectTakenAgain("ctrl:swapcaps");
    }
    expectTakenAgain("no options");
    {
        SyntheticInput input;
        MovedModifier moved(input.connection(), 6, 5); // Super: Mod4 -> Mod3
        ASSERT_TRUE(moved.applied());
        expectTakenAgain("Super on Mod3");
        // setxkbmap puts Super back on Mod4.
        ASSERT_TRUE(KeyboardSetting::setxkbmap({"-layout", "us"}));
        expectTakenAgain("setxkbmap us after the move");
    }
    expectTakenAgain("modifiers as they were");
}

// A switch between keyboards (a second keyboard, synthetic input) is told
// as a new keyboard, mostly with the same map, and so is setxkbmap naming
// the layout in use: the keys stay held all along, so that a press at that
// moment reaches the program, not the window with the focus. Another
// program trying for a combination all the while never gets it.
TEST(X11GlobalHotKeys, theSameMapToldAgainKeepsTheKeysHeldAllAlong)
{
    X11GlobalHotKeys keys;
    Recorder recorder;
    keys.setHandler(recorder.handler());
    Regrabs regrab;
    regrab.watch(keys);
    ASSERT_EQ(registerDigits(keys), QList<bool>({true, true, true, true, true}));

    std::atomic<bool> done = false;
    std::atomic<int> taken = 0;
    std::thread otherProgram([&] {
        SyntheticInput other;
        while (!done) {
            for (char digit = '4'; digit <= '8'; ++digit) {
                if (other.grabKey(quint32(digit), xControlSuper)) {
                    ++taken;
                    other.ungrabKey(quint32(digit), xControlSuper);
                }
            }
        }
    });
    const bool told = KeyboardSetting::setxkbmap({"-layout", "us"});
    const bool regrabbedOnce = test::waitUntil([&] { return regrab.count > 0; });
    done = true;
    otherProgram.join();
    ASSERT_TRUE(told);
    ASSERT_TRUE(regrabbedOnce);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(regrab.held, std::vector<quint32>({4, 5, 6, 7, 8}));
    SyntheticInput input;
    input.chord({SyntheticInput::controlL, SyntheticInput::superL, '8'});
    EXPECT_TRUE(test::waitUntil([&] { return recorder.ids == std::vector<quint32>({8}); }));
}

// A combination another program held when the keys were taken is taken
// once that program lets it go (it quit), and works from then on.
TEST(X11GlobalHotKeys, aCombinationAnotherProgramLetGoIsTaken)
{
    auto otherProgram = std::make_unique<SyntheticInput>();
    // A change of the keyboard mapping an earlier test made would take the
    // keys again by itself: it is over before the keys are taken.
    otherProgram->sync(100);
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram->grabKey('5', quint16(xControlSuper | locks)));
    X11GlobalHotKeys keys;
    Recorder recorder;
    keys.setHandler(recorder.handler());
    std::vector<quint32> regrabbed;
    keys.setRegrabHandler([&](const QList<quint32> &held) { regrabbed.assign(held.begin(), held.end()); });
    EXPECT_EQ(registerDigits(keys), QList<bool>({true, false, true, true, true}));

    otherProgram.reset();
    ASSERT_TRUE(test::waitUntil([&] { return regrabbed.size() == 5; }, 3 * X11GlobalHotKeys::retryIntervalMs));
    EXPECT_EQ(regrabbed, std::vector<quint32>({4, 5, 6, 7, 8}));
    SyntheticInput input;
    input.chord({SyntheticInput::controlL, SyntheticInput::superL, '5'});
    EXPECT_TRUE(test::waitUntil([&] { return recorder.ids == std::vector<quint32>({5}); }));
}
