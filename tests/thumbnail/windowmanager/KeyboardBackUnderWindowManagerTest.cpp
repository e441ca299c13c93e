#include "platform/X11WindowHints.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "support/WindowWaits.h"
#include "thumbnail/FloatingThumbnailPanel.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace framelark::test {
namespace {

// A framed window taking typed text, as the user's document.
class Document : public QLineEdit
{
public:
    Document(const QString &title, QRect geometry)
    {
        setWindowTitle(title);
        setGeometry(geometry);
    }
    bool showFramed()
    {
        show();
        return windowExposed(this) && waitUntil([&] { return frameGeometry() != geometry(); });
    }
};

// The desktop's own hints, noting each time the keyboard is handed back.
class WatchedHints : public X11WindowHints
{
public:
    void keyboardBack(quint32 holder, quint32 userTime) override
    {
        ++handedBack;
        X11WindowHints::keyboardBack(holder, userTime);
    }
    int handedBack = 0;
};

// A card on a desktop that one window manager or another runs: the
// managers differ in where the keyboard goes when a window they do not
// manage lets it go (one gives it to a window of its own, nobody's).
class KeyboardBackUnderWindowManagerTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        const QString program = QString::fromLatin1(GetParam());
        if (!WindowManager::isInstalled(program))
            GTEST_SKIP() << program.toStdString() << " is not installed";
        manager = std::make_unique<WindowManager>(program);
        ASSERT_TRUE(manager->start()) << "the window manager did not start";
        panel.setContent(new QWidget);
        panel.onDismiss = [this] { panel.hide(); };
    }
    void TearDown() override
    {
        input.moveTo(QPoint(0, 0));
        input.sync();
    }

    void showCard()
    {
        panel.move(40, 800);
        panel.show();
        ASSERT_TRUE(windowExposed(&panel));
    }
    // A click takes the keyboard to a window, as the user gives it one.
    void click(QWidget &widget)
    {
        input.moveTo(widget.mapToGlobal(widget.rect().center()));
        input.buttonDown();
        input.buttonUp();
    }
    void type(const char *letters)
    {
        for (const char *letter = letters; *letter; ++letter)
            input.tap(quint32(*letter));
    }

    std::unique_ptr<WindowManager> manager;
    SyntheticInput input;
    WatchedHints hints;
    FloatingThumbnailPanel panel {false, hints};
};

// The user types, clicks the card, closes it by Escape and types on: what
// follows reaches the window typed in before, each time (the second time the
// click on the card comes soon after the first, at the same place).
TEST_P(KeyboardBackUnderWindowManagerTest, theWindowTypedInGetsTheKeyboardBackWhenTheCardGoes)
{
    Document document(QStringLiteral("Document"), QRect(500, 300, 400, 40));
    ASSERT_TRUE(document.showFramed());
    click(document);
    ASSERT_TRUE(waitUntil([&] { return document.isActiveWindow() && document.hasFocus(); }));
    type("a");
    ASSERT_TRUE(waitUntil([&] { return document.text() == QStringLiteral("a"); }));

    for (const char *next : {"b", "c"}) {
        showCard();
        click(panel);
        ASSERT_TRUE(waitUntil([&] { return panel.isActiveWindow(); })) << "the click gave the card no keyboard";
        input.tap(SyntheticInput::escape);
        ASSERT_TRUE(waitUntil([&] { return !panel.isVisible(); }));
        // The window manager hands the keyboard over in its own time.
        ASSERT_TRUE(waitUntil([&] { return document.isActiveWindow(); })) << "the keyboard went nowhere";
        type(next);
        ASSERT_TRUE(waitUntil([&] { return document.text().endsWith(QLatin1String(next)); }))
            << "typed after the card went: \"" << document.text().toStdString() << "\"";
    }
    EXPECT_EQ(document.text(), QStringLiteral("abc"));
}

// The user clicks the card, then another window, and the card goes by
// itself (its time ran out): the keyboard stays where the user took it.
TEST_P(KeyboardBackUnderWindowManagerTest, aWindowTheUserTookTheKeyboardToKeepsIt)
{
    Document document(QStringLiteral("Document"), QRect(500, 300, 400, 40));
    Document other(QStringLiteral("Other"), QRect(500, 500, 400, 40));
    ASSERT_TRUE(document.showFramed());
    ASSERT_TRUE(other.showFramed());
    click(document);
    ASSERT_TRUE(waitUntil([&] { return document.isActiveWindow(); }));
    showCard();
    click(panel);
    ASSERT_TRUE(waitUntil([&] { return panel.isActiveWindow(); }));
    click(other);
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));

    panel.hide();
    EXPECT_EQ(hints.handedBack, 0) << "the card handed the keyboard back to the window it came from";
    type("x");
    EXPECT_TRUE(waitUntil([&] { return other.text() == QStringLiteral("x"); })) << other.text().toStdString();
    EXPECT_TRUE(document.text().isEmpty()) << document.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Managers, KeyboardBackUnderWindowManagerTest, ::testing::Values("openbox", "xfwm4"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
} // namespace framelark::test
