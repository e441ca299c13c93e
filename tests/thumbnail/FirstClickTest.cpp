#include "ThumbnailFixture.h"

#include "support/SyntheticInput.h"
#include "support/WindowWaits.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>

namespace framelark::test {
namespace {

// What a window manager that focuses windows on a click does: it holds a
// passive grab on the button over the window, takes the press first (the
// window sees the pointer leave for the grab), then lets it through to the
// window (and the pointer come back). On a connection and thread of its
// own, as another program.
class ClickToFocus : public QThread
{
public:
    explicit ClickToFocus(quint32 window)
        : m_window(window)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_grab_button(m_connection, 0, m_window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC,
            XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 1, XCB_MOD_MASK_ANY);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        start();
    }
    ~ClickToFocus() override
    {
        m_stop = true;
        wait();
        xcb_disconnect(m_connection);
    }
    int presses() const { return m_presses; }

protected:
    void run() override
    {
        while (!m_stop) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                msleep(1);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
                ++m_presses;
                xcb_allow_events(m_connection, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME);
                xcb_flush(m_connection);
            }
            std::free(event);
        }
    }

private:
    xcb_connection_t *m_connection = nullptr;
    quint32 m_window = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_presses = 0;
};

class FirstClickTest : public ThumbnailFixture
{
protected:
    FirstClickTest()
    {
        panel.setContent(card);
        card->setImage(picture(Qt::red, {800, 500}));
        card->onEdit = [this] { ++edits; };
        panel.move(100, 100);
        panel.show();
        EXPECT_TRUE(windowExposed(&panel));
    }
    // The pointer goes back to a corner, off any card the next test shows.
    ~FirstClickTest() override
    {
        input.moveTo(QPoint(0, 0));
        input.sync();
    }
    QPoint editButton() const
    {
        for (auto *button : card->findChildren<QAbstractButton *>())
            if (button->accessibleName() == QLatin1String("Edit"))
                return card->mapToGlobal(button->geometry().center());
        return {};
    }

    SyntheticInput input;
    FloatingThumbnailPanel panel {false, windowHints};
    FloatingThumbnailView *card = new FloatingThumbnailView;
    int edits = 0;
};

TEST_F(FirstClickTest, theFirstClickOnEditCountsWhenAWindowManagerTakesItFirst)
{
    ClickToFocus manager(quint32(panel.winId()));
    input.moveTo(editButton() + QPoint(40, -40));
    ASSERT_TRUE(waitUntil([&] { return card->isOverlayVisible(); }));
    input.moveTo(editButton());
    input.sync(100);
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return manager.presses() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return edits == 1; })) << "the first click did nothing";
}

// The pointer crossings a grab makes (a window manager's, another
// program's) can tell the card the pointer left while it stays on it: the
// controls stay, and the click on them counts.
TEST_F(FirstClickTest, aLeaveWhileThePointerStaysOnTheCardKeepsTheControls)
{
    input.moveTo(editButton());
    ASSERT_TRUE(waitUntil([&] { return card->isOverlayVisible(); }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    EXPECT_TRUE(card->isOverlayVisible());
    input.buttonDown();
    input.buttonUp();
    EXPECT_TRUE(waitUntil([&] { return edits == 1; })) << "the first click did nothing";
}

// Whatever the card last heard of the pointer, a click on it counts for the
// control under the pointer.
TEST_F(FirstClickTest, aClickOnTheCardCountsForTheControlUnderIt)
{
    input.moveTo(editButton());
    ASSERT_TRUE(waitUntil([&] { return card->isOverlayVisible(); }));
    card->setHovered(false);
    ASSERT_FALSE(card->isOverlayVisible());
    input.buttonDown();
    input.buttonUp();
    EXPECT_TRUE(waitUntil([&] { return edits == 1; })) << "the first click did nothing";
    EXPECT_TRUE(card->isOverlayVisible());
}

// A second click soon after the first at the same place comes as a double
// click: with the controls hidden in between, it counts as a click too.
TEST_F(FirstClickTest, aQuickSecondClickCountsWhenTheControlsHidInBetween)
{
    input.moveTo(editButton());
    ASSERT_TRUE(waitUntil([&] { return card->isOverlayVisible(); }));
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return edits == 1; }));
    card->setHovered(false);
    input.buttonDown();
    input.buttonUp();
    EXPECT_TRUE(waitUntil([&] { return edits == 2; })) << "the second click did nothing";
}

// A click gives the card the keyboard, and when it goes (Escape closes it)
// the window that had the keyboard before gets it back, with no window
// manager to choose one: what the user types next reaches that window.
TEST_F(FirstClickTest, theWindowThatHadTheKeyboardGetsItBackWhenTheCardGoes)
{
    QLineEdit document;
    document.setWindowTitle(QStringLiteral("Document"));
    document.setGeometry(1000, 700, 300, 40);
    document.show();
    document.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return document.isActiveWindow() && document.hasFocus(); }));
    panel.onDismiss = [this] { panel.hide(); };
    input.moveTo(card->mapToGlobal(QPoint(card->width() / 2, card->height() / 2)));
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return panel.isActiveWindow(); }));
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !panel.isVisible(); }));
    for (const char letter : {'a', 'b'})
        input.tap(quint32(letter));
    EXPECT_TRUE(waitUntil([&] { return document.text() == QStringLiteral("ab"); })) << document.text().toStdString();
    EXPECT_TRUE(document.isActiveWindow());
}

} // namespace
} // namespace framelark::test
