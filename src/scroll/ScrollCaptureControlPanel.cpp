/*
 * Shows the Done / Cancel bar of a scrolling capture in its own top-level window, placed by
 * ScrollCapturePlacement, and grabs Escape, Return and keypad Enter for the whole desktop through
 * a GlobalHotKeys object that the factory makes fresh on each show. The bar's buttons and the hot
 * keys both reach the stored callbacks only through runDone and runCancel. They capture a
 * QPointer, so a call that arrives after this controller is destroyed does nothing. show() calls
 * hide() first and the destructor calls it last. The scroll direction lives here and is passed on
 * to the bar, with a signal when it changes.
 */
#include "scroll/ScrollCaptureControlPanel.h"

#include "platform/Compositor.h"
#include "platform/GlobalHotKeys.h"
#include "scroll/ScrollCaptureFloatingBarView.h"
#include "scroll/ScrollCapturePlacement.h"
#include "scroll/ScrollLogging.h"

#include <QPainterPath>
#include <QWidget>

namespace framelark {

namespace {

// Ids handed to registerHotKey and mapped back in the key handler: escapeId cancels, returnId and
// enterId finish. They must stay distinct.
constexpr quint32 escapeId = 1;
constexpr quint32 returnId = 2;
constexpr quint32 enterId = 3;

} // namespace

ScrollCaptureControlPanel::ScrollCaptureControlPanel(
    const Screens &screens, Compositor &compositor, KeysFactory keys, QObject *parent)
    : QObject(parent)
    , m_screens(screens)
    , m_compositor(compositor)
    , m_keysFactory(std::move(keys))
{ }

ScrollCaptureControlPanel::~ScrollCaptureControlPanel()
{
    // Releases the key grab and schedules the window, which has no Qt parent, for deletion.
    hide();
}

QSize ScrollCaptureControlPanel::barSize()
{
    // A throwaway bar with empty callbacks and no parent, built only to be measured. Its layout is
    // fixed-size, so the hint is the content's natural size.
    const QSize fitting = ScrollCaptureFloatingBarView({}, {}).sizeHint();
    // For example, a 150 x 44 hint gives 200 x 56, and a 240 x 44 hint gives 240 x 56.
    return fitting.expandedTo(minimumSize);
}

void ScrollCaptureControlPanel::show(Rect captureRect, std::function<void()> onDone, std::function<void()> onCancel)
{
    show(captureRect, std::move(onDone), std::move(onCancel), ScrollOverlayDirection::down);
}

void ScrollCaptureControlPanel::show(Rect captureRect, std::function<void()> onDone, std::function<void()> onCancel,
    ScrollOverlayDirection direction)
{
    // One bar at a time: an earlier one would stay on the screen with its
    // Escape grab while nothing remembers it.
    hide();
    // Stored after hide(), because hide() clears both callbacks.
    m_onDone = std::move(onDone);
    m_onCancel = std::move(onCancel);
    // The bar does not exist yet, so this only records the direction and may signal. The new bar
    // gets the direction below.
    setCurrentScrollDirection(direction);

    // No parent: a separate window, kept in m_panel and deleted in hide(). The flags keep it on
    // top and outside the window manager, and it never takes focus, so the scrolled application
    // keeps the keyboard.
    auto *panel = new QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    // hide() alone decides when the window goes, through deleteLater.
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setWindowTitle(QStringLiteral("Framelark Capture Scroll Controls"));
    // The bar's lambdas and the key handler can outlive this controller. The QPointer turns null
    // then, and each call is skipped.
    QPointer<ScrollCaptureControlPanel> self(this);
    auto *bar = new ScrollCaptureFloatingBarView(
        [self] {
            if (self)
                self->runDone();
        },
        [self] {
            if (self)
                self->runCancel();
        },
        panel);
    bar->setScrollDirection(direction);
    // The bar at its natural size, centred in a panel of at least the
    // minimum size.
    const QSize fitting = bar->sizeHint();
    const QRect frame = ScrollCapturePlacement::of(m_screens, captureRect).bar;
    const QSize size = frame.size();
    panel->setGeometry(frame);
    // Centring: with a 200 x 56 frame and a 150 x 40 hint, the bar sits at (25, 8).
    const QRect barArea(QPoint((size.width() - fitting.width()) / 2, (size.height() - fitting.height()) / 2), fitting);
    bar->setGeometry(barArea);
    // With a compositor the panel's corners outside the bar are transparent. Without one, a mask
    // cuts the window to the bar's rounded rectangle, with the same radius 12 that the bar paints.
    if (m_compositor.isActive()) {
        panel->setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(barArea), 12, 12);
        // QRegion takes polygons, so the rounded path is flattened to one first.
        panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    // Stored before showing, so isShown() and panel() report the new window.
    m_panel = panel;
    m_barView = bar;
    panel->show();
    // The frame is applied again once the window is shown.
    panel->setGeometry(frame);
    panel->raise();

    // With no factory, or a factory that returns null, no keys are held and holdsEscape() is
    // false.
    m_keys = m_keysFactory ? m_keysFactory() : nullptr;
    if (m_keys) {
        m_keys->setHandler([self](quint32 id) {
            if (!self)
                return;
            if (id == escapeId)
                self->runCancel();
            else if (id == returnId || id == enterId)
                self->runDone();
        });
        // Escape comes first. If it cannot be had, the whole holder is dropped, Return and Enter
        // are never tried, and holdsEscape() reports false.
        if (!m_keys->registerHotKey(escapeId, {Qt::Key_Escape, Qt::NoModifier})) {
            qCWarning(lcScrollCapture, "Escape is held by another program: cancel with the bar's button");
            m_keys.reset();
        } else {
            // Losing Return only warns; the holder, with Escape, stays.
            if (!m_keys->registerHotKey(returnId, {Qt::Key_Return, Qt::NoModifier}))
                qCWarning(lcScrollCapture, "Return is held by another program: finish with the bar's Done");
            // The keypad's Enter where the keyboard has one.
            m_keys->registerHotKey(enterId, {Qt::Key_Enter, Qt::NoModifier});
        }
    }
}

void ScrollCaptureControlPanel::hide()
{
    // Releases the desktop-wide grab before the window is taken away.
    m_keys.reset();
    if (m_panel) {
        m_panel->hide();
        // m_panel is a QPointer: if the window was already deleted it is null and this is skipped.
        // deleteLater defers the deletion to the event loop.
        m_panel->deleteLater();
    }
    m_panel = nullptr;
    // The bar is a child of the panel and goes with it.
    m_barView = nullptr;
    // Cleared, so a late click or key press finds an empty callback in runDone or runCancel and
    // does nothing.
    m_onDone = nullptr;
    m_onCancel = nullptr;
}

void ScrollCaptureControlPanel::setCurrentScrollDirection(ScrollOverlayDirection direction)
{
    // The bar always receives the direction, even an unchanged one. The signal fires only on a
    // real change.
    if (m_barView)
        m_barView->setScrollDirection(direction);
    if (m_currentScrollDirection == direction)
        return;
    m_currentScrollDirection = direction;
    emit currentScrollDirectionChanged(direction);
}

void ScrollCaptureControlPanel::runDone()
{
    // A copy is called rather than the member, because the callback may call hide(), which clears
    // m_onDone. The copy keeps the callable alive until it returns.
    if (auto callback = m_onDone)
        callback();
}

void ScrollCaptureControlPanel::runCancel()
{
    if (auto callback = m_onCancel)
        callback();
}

} // namespace framelark
