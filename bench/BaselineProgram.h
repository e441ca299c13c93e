#pragma once

// The yardstick of the capture benches: a minimal Qt tray program that does
// the visible work of a capture the plainest way, waiting for nothing and
// (unless it keeps its cards, below) readying nothing ahead.
// - Ctrl+Super+6: Qt's grab of the screen, then a card with the picture in
//   the screen's bottom-left corner.
// - Ctrl+Super+4: Qt's grab of the screen, shown dimmed by a window over the
//   whole screen; a drag over it and its release close that window and show
//   a card with the part dragged over; Escape closes it.
// Each card saves its picture (Qt's PNG) into the Desktop folder after the
// delay it was given, then goes. Once it answers its keys it says "Global
// hot keys held:" on standard error, as Framelark does.
//
// With `reuseCards`, the same program keeps its card windows instead: one is
// made (with its X window) at the start, and a card that goes is hidden and
// shown again for the next picture; a new one is made only while every kept
// one is on the screen.

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace framelark::bench {

class BaselineOverlay : public QWidget
{
public:
    BaselineOverlay(QPixmap frozen, std::function<void(QRect)> chosen, std::function<void()> cancelled)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
        , m_frozen(std::move(frozen))
        , m_chosen(std::move(chosen))
        , m_cancelled(std::move(cancelled))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_frozen);
        painter.fillRect(rect(), QColor(0, 0, 0, 100));
        const QRect selection = QRect(m_from, m_to).normalized();
        if (!selection.isEmpty())
            painter.drawPixmap(selection, m_frozen, selection);
    }
    void mousePressEvent(QMouseEvent *event) override { m_from = m_to = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_to = event->position().toPoint();
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_to = event->position().toPoint();
        const QRect selection = QRect(m_from, m_to).normalized();
        close();
        m_chosen(selection);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            m_cancelled();
        }
    }

private:
    QPixmap m_frozen;
    std::function<void(QRect)> m_chosen;
    std::function<void()> m_cancelled;
    QPoint m_from;
    QPoint m_to;
};

class BaselineProgram : public QAbstractNativeEventFilter
{
public:
    BaselineProgram(double autoSaveSeconds, bool reuseCards)
        : m_autoSaveSeconds(autoSaveSeconds)
        , m_reuseCards(reuseCards)
    {
        QPixmap icon(22, 22);
        icon.fill(Qt::darkCyan);
        m_tray.setIcon(icon);
        m_menu.addAction(QStringLiteral("Quit"), qApp, &QCoreApplication::quit);
        m_tray.setContextMenu(&m_menu);
        m_tray.show();

        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11->connection();
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        for (const auto &[keysym, code] : {std::pair {'4', &m_regionKey}, std::pair {'6', &m_screenKey}}) {
            xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(keysym));
            *code = codes ? codes[0] : 0;
            std::free(codes);
            xcb_grab_key(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4, *code,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        }
        xcb_key_symbols_free(symbols);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        qApp->installNativeEventFilter(this);
        if (m_reuseCards)
            m_spareCards.append(newCard());
        std::fprintf(stderr, "Global hot keys held: 4 6\n");
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto *press = static_cast<const xcb_key_press_event_t *>(message);
        if (press->event != m_root)
            return false;
        if (press->detail == m_screenKey)
            wholeScreen();
        else if (press->detail == m_regionKey)
            region();
        return true;
    }

private:
    void wholeScreen()
    {
        if (m_overlay)
            return;
        showCard(QGuiApplication::primaryScreen()->grabWindow(0));
    }

    void region()
    {
        if (m_overlay)
            return;
        const QPixmap frozen = QGuiApplication::primaryScreen()->grabWindow(0);
        m_overlay = new BaselineOverlay(
            frozen, [this, frozen](QRect selection) { showCard(frozen.copy(selection)); }, [] {});
        m_overlay->show();
        m_overlay->activateWindow();
        m_overlay->grabKeyboard();
    }

    QLabel *newCard()
    {
        auto *card = new QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        card->setAttribute(Qt::WA_DeleteOnClose, !m_reuseCards);
        card->setAttribute(Qt::WA_ShowWithoutActivating);
        card->setFixedSize(200, 125);
        if (m_reuseCards)
            card->winId();
        return card;
    }

    void showCard(const QPixmap &picture)
    {
        QLabel *card = m_spareCards.isEmpty() ? newCard() : m_spareCards.takeLast();
        card->setPixmap(picture.scaled(card->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        card->move(screen.left() + 20, screen.bottom() - 20 - card->height());
        card->show();
        QTimer::singleShot(int(m_autoSaveSeconds * 1000), card, [this, card, picture, number = ++m_saved] {
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            picture.save(QDir(folder).filePath(QStringLiteral("baseline_%1.png").arg(number)));
            card->close();
            if (m_reuseCards)
                m_spareCards.append(card);
        });
    }

    double m_autoSaveSeconds;
    bool m_reuseCards;
    // Hidden cards kept for the next pictures.
    QList<QLabel *> m_spareCards;
    QSystemTrayIcon m_tray;
    QMenu m_menu;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_regionKey = 0;
    xcb_keycode_t m_screenKey = 0;
    QPointer<BaselineOverlay> m_overlay;
    int m_saved = 0;
};

} // namespace framelark::bench
