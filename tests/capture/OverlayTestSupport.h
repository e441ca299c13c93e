#pragma once

#include "platform/DisplayCapture.h"
#include "platform/Screens.h"
#include "platform/Windows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QWidget>

class QScreen;

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace framelark::test {

// How many pixels of `area` differ in colour between `shot` and `wanted`
// (alpha ignored: screen grabs carry none).
int differingPixels(const QImage &shot, const QImage &wanted, const QRect &area);

// Input from "another client": a connection of its own that sends XTest
// events, as a person's mouse and keyboard would.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    void moveTo(int x, int y);
    void press(int button = 1);
    void release(int button = 1);
    void click(int x, int y);
    void drag(QPoint from, QPoint to, int steps = 6);
    void keyDown(unsigned keysym);
    void keyUp(unsigned keysym);
    void tap(unsigned keysym);
    // Sends the input `steps` make without letting this process read any of
    // it until all of it has reached the server, as on a desktop too busy to
    // read its input in time: the program then finds it queued at once.
    void deliverAtOnce(const std::function<void()> &steps);

    // Whether this client can take the keyboard / pointer now (another
    // client holding them makes this fail); releases them again at once.
    bool canGrabKeyboard();
    bool canGrabPointer();
    // Holds the keyboard for this client until released, as a screen locker
    // or an open menu of another program would.
    bool holdKeyboard();
    void releaseKeyboard();
    // The window that has the keyboard focus now.
    unsigned inputFocus();
    void setInputFocus(unsigned window);

private:
    // Waits for the server to have handled the input, then lets this
    // process read it (unless delivering at once).
    void settle();
    void sync();

    xcb_connection_t *m_connection = nullptr;
    bool m_atOnce = false;
    _XCBKeySymbols *m_symbols = nullptr;
    unsigned m_root = 0;
};

namespace keysym {
constexpr unsigned escape = 0xff1b;
constexpr unsigned returnKey = 0xff0d;
constexpr unsigned space = 0x20;
constexpr unsigned controlLeft = 0xffe3;
constexpr unsigned altLeft = 0xffe9;
} // namespace keysym

// A display capture that has no picture to give, or fails outright.
class MissingDisplayCapture : public DisplayCapture
{
public:
    explicit MissingDisplayCapture(bool throws)
        : m_throws(throws)
    { }
    QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID) override;

private:
    bool m_throws;
};

// Counts the pictures taken through another capture.
class CountingDisplayCapture : public DisplayCapture
{
public:
    explicit CountingDisplayCapture(DisplayCapture &inner)
        : m_inner(inner)
    { }
    QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID id) override
    {
        ++calls;
        return m_inner.captureDisplay(id);
    }
    int calls = 0;

private:
    DisplayCapture &m_inner;
};

// A window list given by the test, topmost first.
class ListedWindows : public Windows
{
public:
    QCoro::Task<QList<WindowInfo>> listWindows() override;
    QCoro::Task<std::optional<QImage>> captureWindow(WindowID id) override;
    QList<WindowInfo> list;
    bool fail = false;
};

// A desktop to select on, covering one screen under everything: a gradient
// with lines of text and a block of #1E90FF at (300, 200, 200, 150) (logical,
// from the screen's top-left) whose native pixel under (350, 250) is #FF2040.
class DesktopScene : public QWidget
{
public:
    explicit DesktopScene(QScreen *screen = nullptr);
    static QRect blueBlock() { return {300, 200, 200, 150}; }
    static QPoint markedPixel() { return {350, 250}; }
    // The scene's colour at a logical point of a screen of ratio 1.
    static QColor colorAt(QPoint p);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_picture;
};

// A plain top-level window of one colour, placed without a window manager;
// `managed` false makes it override-redirect (left out of window lists).
QWidget *showColoredWindow(const QRect &frame, const QColor &color, const QString &title, bool managed = true);

// The whole primary screen now (or `screen`), in native pixels.
QImage grabRoot(QScreen *screen = nullptr);
// Saves a picture for a person to look at: /tmp/overlay-shots/<name>.png.
void saveShot(const QImage &picture, const QString &name);

// Runs a task in the background and keeps its value for the test to await
// with waitUntil.
template<typename T> struct Outcome {
    bool done = false;
    std::optional<T> value;
};

template<typename T> QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    outcome->value = co_await std::move(task);
    outcome->done = true;
}

// A fixture for tests that open a selection overlay whose caller gets a `T`:
// the caller runs in the background and its outcome is kept for the test.
template<typename T> class OverlayTest : public ::testing::Test
{
protected:
    // Starts the overlay's caller and waits until `ready` says the overlay
    // holds the input, then for its first paint.
    void openWith(QCoro::Task<T> task, const std::function<bool()> &ready)
    {
        outcome = std::make_shared<Outcome<T>>();
        running = collect(std::move(task), outcome);
        ASSERT_TRUE(waitUntil(ready)) << "the overlay never took the input";
        waitUntil([] { return false; }, 50);
    }

    // Generous: a loaded machine (a full parallel test run) can be slow to
    // deliver the last input; a passing run never waits this long.
    bool finished(int timeoutMs = 15000)
    {
        return waitUntil([this] { return outcome->done; }, timeoutMs);
    }

    T result()
    {
        EXPECT_TRUE(finished());
        return outcome->done ? *outcome->value : T {};
    }

    // After the overlay was cancelled: waits for its caller to have the
    // outcome, then for the windows that go with the event loop's next turn.
    void waitForClosing()
    {
        if (outcome)
            waitUntil([this] { return outcome->done; });
        waitUntil([] { return false; }, 20);
        // The panels go with deleteLater(), which the program's event loop
        // carries out and processEvents() never does: each test leaves none
        // behind for the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<Outcome<T>> outcome;
    QCoro::Task<void> running;
};

} // namespace framelark::test
