/*
 * Runs a region selection across all screens: it claims the shared overlay slot, takes a picture
 * of each screen before anything is shown, builds one panel per screen with those pictures as
 * backgrounds, then shows them and holds the input until a view reports a rectangle, a timed
 * capture or a cancel. Every ending goes through finish, which attaches the chosen screen's frozen
 * picture, closes the selection, hides the panels and deletes them later. While open, route
 * receives every panel's input: keys go to the key view, a left-button drag stays with the view it
 * began on, and moves reach all views.
 */
#include "capture/RegionSelectorCoordinator.h"

#include "capture/CaptureLogging.h"
#include "capture/RegionSelectorPanel.h"
#include "capture/RegionSelectorView.h"
#include "platform/KeyEventPointer.h"
#include "platform/KeyEventPointers.h"

#include <QCursor>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace framelark {

RegionSelectorCoordinator::RegionSelectorCoordinator(const Screens &screens, DisplayCapture &displayCapture,
    OwnWindows &ownWindows, OverlaySession &overlays, OverlaySurfaces &surfaces, KeyEventPointers &keyPointers,
    QObject *parent)
    : QObject(parent)
    , m_screens(screens)
    , m_displayCapture(displayCapture)
    , m_surfaces(surfaces)
    , m_keyPointers(keyPointers)
    , m_selection(ownWindows, overlays)
{ }

RegionSelectorCoordinator::~RegionSelectorCoordinator()
{
    // Destroyed mid-selection: the open selection is closed with no result and its panels hidden.
    if (m_selection.isActive())
        finish(std::nullopt);
}

void RegionSelectorCoordinator::prepare()
{
    // Once: the style, the cursor and the fonts stay loaded.
    if (m_prepared)
        return;
    m_prepared = true;
    // Queued, so it runs while the flow waits for the thumbnails to go.
    QTimer::singleShot(0, this, [this] {
        const QList<ScreenInfo> screens = m_screens.screens();
        if (screens.isEmpty())
            return;
        // A throwaway hidden panel with no picture; creating its window, polishing it and
        // preparing drawing loads what the first real overlay needs, and the panel is destroyed
        // when the lambda ends.
        RegionSelectorPanel panel(screens.first(), QImage(), m_surfaces);
        panel.winId();
        panel.ensurePolished();
        panel.selectorView()->prepareDrawing();
    });
}

QCoro::Task<std::optional<RegionSelectionResult>> RegionSelectorCoordinator::selectRegion()
{
    // Only one overlay sharing the slot may be open; a refusal returns none and leaves the holder
    // alone.
    if (!m_selection.begin(QStringLiteral("region selection"))) {
        qCWarning(lcCapture).noquote() << "Region selection refused: the" << m_selection.slotHolder()
                                       << "is still open";
        co_return std::nullopt;
    }
    QPointer<RegionSelectorCoordinator> self(this);
    m_keyPointer = m_keyPointers.watch(m_screens);

    const QList<ScreenInfo> screens = m_screens.screens();
    if (screens.isEmpty()) {
        qCWarning(lcCapture) << "Region selection has no screen to show on";
        // Goes through finish so the selection begun above is closed rather than left active.
        finish(std::nullopt);
        co_return std::nullopt;
    }

    // The pictures are taken before any panel is shown, so they show the
    // desktop as the user left it. The panels and their windows are made,
    // unshown, while the first picture is being taken.
    QCoro::Task<std::optional<QImage>> firstPicture = m_displayCapture.captureDisplay(screens.first().id);
    for (const ScreenInfo &screen : screens) {
        auto *panel = new RegionSelectorPanel(screen, QImage(), m_surfaces);
        RegionSelectorView *view = panel->selectorView();
        // Each callback carries its own screen's id, so the result names the screen the rectangle
        // was drawn on; the QPointer guard drops calls after the coordinator is gone.
        view->onSelectionComplete = [self, display = screen.id](const Rect &rect) {
            if (self)
                self->finish(RegionSelectionResult {rect, 0, display});
        };
        view->onTimerCapture = [self, display = screen.id](const Rect &rect, double delay) {
            if (self)
                self->finish(RegionSelectionResult {rect, delay, display});
        };
        view->onCancel = [self] {
            if (self)
                self->finish(std::nullopt);
        };
        view->inputHandler = [self](RegionSelectorView *receiver, QInputEvent *event) {
            if (self)
                self->route(receiver, event);
        };
        // The native window is created now, while still hidden, rather than when the panel is
        // presented.
        panel->winId();
        m_panels.append(panel);
    }

    for (qsizetype i = 0; i < screens.size(); ++i) {
        const ScreenInfo &screen = screens[i];
        std::optional<QImage> picture;
        // A failed capture is logged and leaves the picture empty; the screen still gets its
        // panel, with a null background.
        try {
            if (i == 0)
                picture = co_await std::move(firstPicture);
            else
                picture = co_await m_displayCapture.captureDisplay(screen.id);
        } catch (const std::exception &error) {
            qCWarning(lcCapture) << "Could not take the picture of screen" << screen.name << ":" << error.what();
        }
        // Each await can outlive the coordinator, or a cancel can end the selection meanwhile;
        // both are checked before m_panels is touched.
        if (!self)
            co_return std::nullopt;
        // finish has already emptied m_panels, so indexing it here would run past its end; the
        // stored outcome is returned instead.
        if (m_selection.hasEnded())
            co_return m_selection.takeOutcome();
        if (!picture)
            qCWarning(lcCapture) << "Region selection shows screen" << screen.name << "without its picture";
        m_panels[i]->selectorView()->setBackground(picture.value_or(QImage()));
    }

    for (RegionSelectorPanel *panel : std::as_const(m_panels))
        panel->present();

    // The first key view is the panel under the pointer, else the first screen's; each view then
    // gets the pointer in its own coordinates, e.g. (2100, 300) on a screen with origin (1920, 0)
    // gives (180, 300).
    const QPointF pointer = QCursor::pos();
    RegionSelectorView *first = viewAt(pointer);
    if (!first)
        first = m_panels.first()->selectorView();
    setKeyView(first, Qt::NoModifier);
    for (RegionSelectorPanel *panel : std::as_const(m_panels)) {
        RegionSelectorView *view = panel->selectorView();
        view->mouseMoved(pointer - view->screenOrigin());
    }

    QCoro::Task<std::optional<RegionSelectionResult>> waiting
        = m_selection.holdInputAndWait(first, [this] { finish(std::nullopt); });
    co_return co_await std::move(waiting);
}

QCoro::Task<void> RegionSelectorCoordinator::overlayGone(std::chrono::milliseconds bound, std::optional<QRect> within)
{
    QCoro::Task<void> going = m_selection.gone(bound, within);
    co_await going;
}

RegionSelectorView *RegionSelectorCoordinator::keyView() const
{
    return m_keyView;
}

void RegionSelectorCoordinator::cancel()
{
    if (m_selection.isActive())
        finish(std::nullopt);
}

void RegionSelectorCoordinator::finish(std::optional<RegionSelectionResult> result)
{
    QList<QWindow *> windows;
    for (RegionSelectorPanel *panel : std::as_const(m_panels))
        windows.append(panel->windowHandle());
    // Only the result's screen supplies frozenScreen; a cancel carries no picture.
    if (result) {
        for (RegionSelectorPanel *panel : std::as_const(m_panels))
            if (panel->targetScreen().id == result->display)
                result->frozenScreen = panel->selectorView()->background();
    }
    // When close returns false nothing below runs: the panels, the key view and the key watcher
    // stay as they are.
    if (!m_selection.close(std::move(result), windows))
        return;
    // m_panels is emptied before the teardown, so code resumed afterwards finds no panel.
    const QList<RegionSelectorPanel *> panels = std::exchange(m_panels, {});
    for (RegionSelectorPanel *panel : panels) {
        panel->selectorView()->stopMagnifier();
        // Cleared so input still queued for a hidden panel is not routed back here.
        panel->selectorView()->inputHandler = nullptr;
        panel->hide();
    }
    m_keyView = nullptr;
    m_dragView = nullptr;
    m_keyPointer.reset();
    m_selection.handOver();
    // Queued after the caller's resumption: giving back a full screen's
    // window memory takes a while, and the caller goes on to its capture
    // (and its waits) first.
    for (RegionSelectorPanel *panel : panels)
        panel->deleteLater();
}

RegionSelectorView *RegionSelectorCoordinator::viewAt(QPointF global) const
{
    // The first panel whose screen's logical geometry covers the point; none when the point lies
    // off every screen.
    for (RegionSelectorPanel *panel : m_panels) {
        if (coversPoint(panel->targetScreen().logicalGeometry, global))
            return panel->selectorView();
    }
    return nullptr;
}

void RegionSelectorCoordinator::setKeyView(RegionSelectorView *view, Qt::KeyboardModifiers modifiers)
{
    // The same view again: its modifiers are not reset and focus is not taken again.
    if (view == m_keyView)
        return;
    // The outgoing key view is told that no modifiers are held, so it keeps no stale modifier
    // state.
    if (m_keyView)
        m_keyView->modifiersChanged(Qt::NoModifier);
    m_keyView = view;
    if (m_keyView) {
        m_keyView->modifiersChanged(modifiers);
        m_keyView->setFocus(Qt::OtherFocusReason);
    }
}

void RegionSelectorCoordinator::route(RegionSelectorView *receiver, QInputEvent *event)
{
    // Only left-button presses, moves and releases go on past the switch; keys go to the key view
    // (or to the receiver when there is none) with the pointer position the key watcher recorded
    // for that key.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (RegionSelectorView *view = m_keyView ? m_keyView.data() : receiver)
            view->handleInput(
                event, m_keyPointer ? m_keyPointer->pointerAt(*static_cast<QKeyEvent *>(event)) : std::nullopt);
        return;
    default:
        return;
    }

    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF global = mouse->globalPosition();
    const Qt::KeyboardModifiers modifiers = mouse->modifiers();
    const auto local = [&](RegionSelectorView *view) { return global - view->screenOrigin(); };

    if (event->type() == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton)
            return;
        // A window that came up meanwhile (a notification) may cover a
        // panel, and no window manager lifts the panels back.
        for (RegionSelectorPanel *panel : std::as_const(m_panels))
            panel->raise();
        RegionSelectorView *target = viewAt(global);
        // A press off every screen goes to the key view, else to the panel that received it.
        if (!target)
            target = m_keyView ? m_keyView.data() : receiver;
        setKeyView(target, modifiers);
        // The press view keeps the drag: the moves and the release go to it even after the pointer
        // crosses onto another screen.
        m_dragView = target;
        target->modifiersChanged(modifiers);
        target->mouseDown(local(target));
        return;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (mouse->button() != Qt::LeftButton)
            return;
        // A release with no drag under way falls back to the key view, then to the receiver.
        RegionSelectorView *target = m_dragView ? m_dragView.data() : (m_keyView ? m_keyView.data() : receiver);
        m_dragView = nullptr;
        target->modifiersChanged(modifiers);
        target->mouseUp(local(target));
        return;
    }
    // During a drag only its own view moves; the other views get no move until the button is up.
    if (m_dragView && mouse->buttons().testFlag(Qt::LeftButton)) {
        m_dragView->modifiersChanged(modifiers);
        m_dragView->mouseDragged(local(m_dragView));
        return;
    }
    // Until something is drawn, the keys follow the pointer to its screen.
    RegionSelectorView *under = viewAt(global);
    // Once a start point is drawn, the key view stays where it is.
    if (under && m_keyView && !m_keyView->selectionState().startPoint)
        setKeyView(under, modifiers);
    // Copied so the loop keeps a fixed list even if a view's handler reaches finish, which empties
    // m_panels.
    const QList<RegionSelectorPanel *> panels = m_panels;
    for (RegionSelectorPanel *panel : panels) {
        RegionSelectorView *view = panel->selectorView();
        // Only the key view learns the modifiers; the others just follow the pointer.
        if (view == m_keyView)
            view->modifiersChanged(modifiers);
        view->mouseMoved(local(view));
    }
}

} // namespace framelark
