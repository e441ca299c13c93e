#include "platform/X11OwnWindowsHider.h"

#include "platform/QtX11Connection.h"
#include "platform/X11WindowDeparture.h"

#include <QGuiApplication>
#include <QRegion>
#include <QVariant>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace framelark {

namespace {

// A window the desktop shows as a window of its own: a child of the root, or
// one a window manager manages (it carries WM_STATE). A tray icon embedded in
// a tray is neither, and hiding it would take it out of the tray.
bool isDesktopTopLevel(xcb_connection_t *c, xcb_window_t window)
{
    auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return false;
    const bool childOfRoot = tree->parent == tree->root;
    std::free(tree);
    if (childOfRoot)
        return true;
    auto *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, true, 8, "WM_STATE"), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t wmState = atom->atom;
    std::free(atom);
    if (wmState == XCB_NONE)
        return false;
    auto *property = xcb_get_property_reply(
        c, xcb_get_property(c, false, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool managed = property && property->type != XCB_NONE;
    std::free(property);
    return managed;
}

// Grabs may overlap: what one hider took away comes back only when the last
// one still in force goes, or the other's picture would show it.
int activeHiders = 0;
QList<X11OwnWindowsHider::Hidden> &awaitingRestore()
{
    static QList<X11OwnWindowsHider::Hidden> windows;
    return windows;
}

} // namespace

X11OwnWindowsHider::X11OwnWindowsHider(const QRect &area)
{
    ++activeHiders;
    m_active = true;
    const QList<QWindow *> hiding = windowsOver(area);
    m_departure = std::make_unique<X11WindowDeparture>(hiding);
    for (QWindow *window : hiding) {
        m_hidden.append({window, window->geometry()});
        window->setProperty(hiddenForCaptureProperty, true);
        window->setVisible(false);
    }
}

QList<QWindow *> X11OwnWindowsHider::windowsOver(const QRect &area)
{
    xcb_connection_t *c = qtX11Connection();
    QList<QWindow *> hiding;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || window->property(keepInCapturesProperty).toBool())
            continue;
        // A shaped window shows only inside its shape.
        const QRegion shown = window->mask().isEmpty() ? QRegion(window->frameGeometry())
                                                       : window->mask().translated(window->geometry().topLeft());
        if (!shown.intersects(area))
            continue;
        if (c && !isDesktopTopLevel(c, xcb_window_t(window->winId())))
            continue;
        hiding.append(window);
    }
    return hiding;
}

X11OwnWindowsHider::~X11OwnWindowsHider()
{
    restore();
}

QCoro::Task<bool> X11OwnWindowsHider::gone(std::chrono::milliseconds bound, std::optional<QRect> within)
{
    QCoro::Task<bool> going = m_departure->gone(bound, within);
    co_return co_await going;
}

void X11OwnWindowsHider::restore()
{
    if (!m_active)
        return;
    m_active = false;
    m_departure.reset();
    awaitingRestore().append(m_hidden);
    m_hidden.clear();
    if (--activeHiders > 0)
        return;
    const QList<Hidden> windows = std::exchange(awaitingRestore(), {});
    for (const Hidden &hidden : windows) {
        if (!hidden.window)
            continue;
        // A window mapped again is placed anew by the window manager unless
        // it asks for its place: one the user moved would jump elsewhere.
        hidden.window->setGeometry(hidden.geometry);
        hidden.window->setVisible(true);
        hidden.window->setProperty(hiddenForCaptureProperty, QVariant());
    }
}

} // namespace framelark
