/*
 * X11 helpers for the overlay tests. XTestInput opens its own xcb connection, sends pointer and
 * key events through the XTEST extension, and probes grabs and input focus. After each event,
 * settle() makes a server round trip and processes Qt events, unless deliverAtOnce batches the
 * steps. DesktopScene paints a known background with a marked pixel and a blue block whose colours
 * colorAt reports. The remaining helpers show coloured windows, grab the root window and count
 * differing pixels, and two classes give capture and window-listing results chosen by the tests.
 */
#include "OverlayTestSupport.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <stdexcept>

namespace framelark::test {

// Compares RGB only, ignoring alpha, over area with inclusive right and bottom edges; both images
// must cover area.
int differingPixels(const QImage &shot, const QImage &wanted, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += (shot.pixel(x, y) & 0xffffff) != (wanted.pixel(x, y) & 0xffffff);
    }
    return count;
}

XTestInput::XTestInput()
{
    // A null display name makes xcb use the DISPLAY environment variable; a failed connection
    // throws.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("no X connection");
    // Events and grabs target the root window of the first screen.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Keysym-to-keycode table used by keyDown and keyUp.
    m_symbols = xcb_key_symbols_alloc(m_connection);
}

XTestInput::~XTestInput()
{
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

void XTestInput::sync()
{
    // Any reply comes only after the server has handled every earlier request, so this round trip
    // orders the fake input before what follows.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void XTestInput::settle()
{
    // In batch mode, requests are only flushed, with no round trip or event processing between
    // steps.
    if (m_atOnce) {
        xcb_flush(m_connection);
        return;
    }
    sync();
    QCoreApplication::processEvents();
}

void XTestInput::deliverAtOnce(const std::function<void()> &steps)
{
    m_atOnce = true;
    steps();
    m_atOnce = false;
    // One round trip after the whole batch, so the server has handled all of it on return.
    sync();
}

void XTestInput::moveTo(int x, int y)
{
    // Detail 0 makes the motion absolute, in root coordinates.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, static_cast<int16_t>(x),
        static_cast<int16_t>(y), 0);
    settle();
}

void XTestInput::press(int button)
{
    // A button press at the current pointer position; window and coordinates are unused.
    xcb_test_fake_input(
        m_connection, XCB_BUTTON_PRESS, static_cast<uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    settle();
}

void XTestInput::release(int button)
{
    xcb_test_fake_input(
        m_connection, XCB_BUTTON_RELEASE, static_cast<uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    settle();
}

void XTestInput::click(int x, int y)
{
    moveTo(x, y);
    press();
    release();
}

void XTestInput::drag(QPoint from, QPoint to, int steps)
{
    moveTo(from.x(), from.y());
    press();
    // Intermediate points divide the line evenly: from (0,0) to (100,40) with 4 steps, i = 1 gives
    // (25,10) and i = 4 ends exactly on to.
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        moveTo(p.x(), p.y());
        // The predicate never holds, so waitUntil runs to its 5 timeout, a short pause between
        // moves.
        waitUntil([] { return false; }, 5);
    }
    release();
}

void XTestInput::keyDown(unsigned keysym)
{
    // The first keycode listed for the keysym is used; the array comes from malloc and is freed
    // with free.
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!codes)
        throw std::runtime_error("no keycode for keysym");
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    free(codes);
    settle();
}

void XTestInput::keyUp(unsigned keysym)
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!codes)
        throw std::runtime_error("no keycode for keysym");
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    free(codes);
    settle();
}

void XTestInput::tap(unsigned keysym)
{
    keyDown(keysym);
    keyUp(keysym);
}

bool XTestInput::canGrabKeyboard()
{
    // A grab made and dropped at once: success means no other client held the keyboard at that
    // moment.
    auto *reply = xcb_grab_keyboard_reply(m_connection,
        xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    sync();
    return ok;
}

bool XTestInput::canGrabPointer()
{
    // Same probe for the pointer; a selection overlay holding the pointer makes this fail.
    auto *reply = xcb_grab_pointer_reply(m_connection,
        xcb_grab_pointer(m_connection, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
            XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    sync();
    return ok;
}

bool XTestInput::holdKeyboard()
{
    // Unlike canGrabKeyboard, the grab is kept until releaseKeyboard.
    auto *reply = xcb_grab_keyboard_reply(m_connection,
        xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    return ok;
}

void XTestInput::releaseKeyboard()
{
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    sync();
}

// Reports no picture, or throws when m_throws is set, for every display.
QCoro::Task<std::optional<QImage>> MissingDisplayCapture::captureDisplay(DisplayID)
{
    if (m_throws)
        throw std::runtime_error("the X server refused the picture");
    co_return std::nullopt;
}

unsigned XTestInput::inputFocus()
{
    auto *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    // Window 0 when the server gives no reply.
    const unsigned focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}

void XTestInput::setInputFocus(unsigned window)
{
    // Focus reverts to the pointer root if the window goes away.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

QCoro::Task<QList<WindowInfo>> ListedWindows::listWindows()
{
    // Throws when fail is set; otherwise returns the list as configured.
    if (fail)
        throw std::runtime_error("the window list is not available");
    co_return list;
}

QCoro::Task<std::optional<QImage>> ListedWindows::captureWindow(WindowID)
{
    co_return std::nullopt;
}

DesktopScene::DesktopScene(QScreen *screen)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double ratio = screen->devicePixelRatio();
    const QRect area = screen->geometry();
    // The picture is held at native resolution: a 1920x1080 screen at ratio 1.5 gives 2880x1620
    // pixels.
    m_picture = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
    {
        QPainter painter(&m_picture);
        QLinearGradient gradient(0, 0, area.width(), area.height());
        gradient.setColorAt(0, QColor(236, 226, 205));
        gradient.setColorAt(0.5, QColor(120, 170, 140));
        gradient.setColorAt(1, QColor(60, 80, 130));
        painter.fillRect(QRect(QPoint(0, 0), area.size()), gradient);
        painter.setPen(QColor(40, 40, 40));
        QFont font = painter.font();
        font.setPixelSize(22);
        painter.setFont(font);
        for (int y = 60; y < area.height(); y += 140)
            painter.drawText(QPoint(40, y), QStringLiteral("The quick brown fox jumps over the lazy dog  0123456789"));
        // The block is filled with the same colour colorAt reports for it.
        painter.fillRect(blueBlock(), colorAt(blueBlock().topLeft()));
    }
    // The marked pixel is set after painting, at native coordinates, so it covers one device pixel
    // and not a scaled block.
    const QPoint marked = (QPointF(markedPixel()) * ratio).toPoint();
    m_picture.setPixelColor(marked, colorAt(markedPixel()));

    setAttribute(Qt::WA_OpaquePaintEvent);
    setScreen(screen);
    setGeometry(area);
    show();
    // Lowered so the windows under test stay above the scene.
    lower();
    // Waits until the root grab shows the marked colour at its native position, so the scene is on
    // screen before the constructor returns.
    waitUntil([screen, marked] { return grabRoot(screen).pixelColor(marked) == colorAt(markedPixel()); });
}

QColor DesktopScene::colorAt(QPoint p)
{
    // Points outside the marked pixel and the blue block get an invalid QColor.
    if (p == markedPixel())
        return QColor(0xFF, 0x20, 0x40);
    if (blueBlock().contains(p))
        return QColor(0x1E, 0x90, 0xFF);
    return {};
}

void DesktopScene::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The image's device pixel ratio makes drawImage map native pixels onto the logical rect.
    painter.drawImage(QRectF(rect()), m_picture);
}

QWidget *showColoredWindow(const QRect &frame, const QColor &color, const QString &title, bool managed)
{
    // managed leaves the window to the window manager; otherwise it bypasses it and sits exactly
    // at frame.
    auto *window = new QWidget(nullptr,
        managed ? Qt::Window | Qt::FramelessWindowHint : Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window->setWindowTitle(title);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, color);
    window->setPalette(palette);
    window->setGeometry(frame);
    window->show();
    window->raise();
    const QPoint probe = frame.center();
    // Returns only once the window's centre shows its colour on the root window.
    waitUntil([probe, color] { return grabRoot().pixelColor(probe) == color; });
    return window;
}

QImage grabRoot(QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Window 0 grabs the whole screen; converting makes pixel comparisons format-independent.
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

void saveShot(const QImage &picture, const QString &name)
{
    const QString dir = QStringLiteral("/tmp/overlay-shots");
    // mkpath creates the directory if needed; each name overwrites its earlier PNG.
    QDir().mkpath(dir);
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace framelark::test
