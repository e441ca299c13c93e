#include "platform/X11WindowDeparture.h"

#include "platform/PlatformLogging.h"
#include "platform/QtX11Connection.h"
#include "platform/X11Compositor.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <qcorotimer.h>

#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace framelark {

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

// The first event code of DAMAGE on the connection once its version is
// agreed (the extension answers nothing before); 0 without it.
quint8 damageEventBase(xcb_connection_t *c)
{
    static xcb_connection_t *agreedOn = nullptr;
    static quint8 base = 0;
    if (agreedOn == c)
        return base;
    agreedOn = c;
    base = 0;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!extension || !extension->present)
        return 0;
    if (!reply(xcb_damage_query_version_reply(
            c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr)))
        return 0;
    base = extension->first_event;
    return base;
}

// The window's ancestor that is a child of the root (a window manager's
// frame, or the window itself), with the root; none when the window is gone.
std::optional<std::pair<xcb_window_t, xcb_window_t>> topLevelOf(xcb_connection_t *c, xcb_window_t window)
{
    for (;;) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return std::make_pair(window, tree->root);
        window = tree->parent;
    }
}

// What the server says of a window that may be a child of the root, asked
// all at once: one wait for the server rather than one per question (the
// server is busy just then, drawing what the windows uncover).
struct WindowFacts {
    xcb_query_tree_cookie_t tree;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    std::optional<xcb_shape_get_rectangles_cookie_t> shape;

    WindowFacts(xcb_connection_t *c, xcb_window_t window, bool hasShape)
        : tree(xcb_query_tree(c, window))
        , attributes(xcb_get_window_attributes(c, window))
        , geometry(xcb_get_geometry(c, window))
    {
        if (hasShape)
            shape = xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING);
    }

    // What it shows is not wanted after all.
    void forgetShown(xcb_connection_t *c) const
    {
        xcb_discard_reply(c, geometry.sequence);
        if (shape)
            xcb_discard_reply(c, shape->sequence);
    }
};

// What a child of the root shows of itself, in root pixels: its shape (the
// rounded corners of a shaped window show what lies beneath), or its
// rectangle with the border.
QRegion shownRegion(xcb_connection_t *c, xcb_get_geometry_cookie_t geometryCookie,
    std::optional<xcb_shape_get_rectangles_cookie_t> shapeCookie)
{
    auto geometry = reply(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    if (!geometry) {
        if (shapeCookie)
            xcb_discard_reply(c, shapeCookie->sequence);
        return {};
    }
    const int border = geometry->border_width;
    const QPoint origin(geometry->x + border, geometry->y + border);
    if (shapeCookie) {
        auto rectangles = reply(xcb_shape_get_rectangles_reply(c, *shapeCookie, nullptr));
        if (rectangles) {
            QRegion region;
            const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(rectangles.get());
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(rectangles.get()); ++i)
                region += QRect(r[i].x, r[i].y, r[i].width, r[i].height).translated(origin);
            return region;
        }
    }
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

} // namespace

struct X11WindowDeparture::Private : QAbstractNativeEventFilter {
    // One window of the desktop that goes: ours, or the frame around ours.
    struct Leaving {
        xcb_window_t window = XCB_NONE;
        QRegion shown;
        bool unmapped = false;
        // What it showed that nothing has drawn over since it went.
        QRegion left;
    };

    xcb_connection_t *connection = nullptr;
    QList<Leaving> leaving;
    // Watching the screen: DAMAGE is there and no compositor redraws it.
    bool watching = false;
    quint8 damageBase = 0;
    xcb_damage_damage_t damage = XCB_NONE;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::optional<QRect> within;
    QTimer wake;
    bool waiting = false;
    // How the wait ended, once it has.
    std::optional<bool> outcome;

    ~Private() override { stopWatching(); }

    // Every drawing on the screen is an event while the watch runs: it
    // ends with the wait.
    void stopWatching()
    {
        if (damage == XCB_NONE)
            return;
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        if (qtX11Connection() == connection) {
            xcb_damage_destroy(connection, damage);
            xcb_flush(connection);
        }
        damage = XCB_NONE;
    }

    bool settled() const
    {
        if (!watching)
            return false;
        QRegion left;
        for (const Leaving &l : leaving) {
            if (!l.unmapped)
                return false;
            left += l.left;
        }
        return (within ? left.intersected(*within) : left).isEmpty();
    }

    void progressed()
    {
        if (waiting && settled())
            wake.start(0);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // Sent by a client (a window's withdrawal told to the window
        // manager), not the server's own account.
        if (event->response_type & 0x80)
            return false;
        const quint8 kind = event->response_type & 0x7f;
        if (kind == quint8(damageBase + XCB_DAMAGE_NOTIFY)) {
            const auto *notify = static_cast<const xcb_damage_notify_event_t *>(message);
            if (notify->damage != damage)
                return false;
            const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            for (Leaving &l : leaving)
                if (l.unmapped)
                    l.left -= area;
            progressed();
            return true;
        }
        xcb_window_t window = XCB_NONE;
        if (kind == XCB_UNMAP_NOTIFY)
            window = static_cast<const xcb_unmap_notify_event_t *>(message)->window;
        else if (kind == XCB_DESTROY_NOTIFY)
            window = static_cast<const xcb_destroy_notify_event_t *>(message)->window;
        else
            return false;
        // The server tells of an unmapping before it has the windows
        // beneath draw what it uncovered: what comes from now on counts.
        for (Leaving &l : leaving)
            if (l.window == window && !l.unmapped) {
                l.unmapped = true;
                l.left = l.shown;
            }
        progressed();
        return false;
    }
};

X11WindowDeparture::X11WindowDeparture(const QList<QWindow *> &windows)
    : d(std::make_shared<Private>())
{
    d->wake.setSingleShot(true);
    d->wake.setTimerType(Qt::PreciseTimer);
    xcb_connection_t *c = qtX11Connection();
    if (!c)
        return;
    d->connection = c;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    const bool hasShape = shape && shape->present;
    // Every window's facts asked at once, as if it were a child of the root
    // (overlays and cards are); a framed one asks again about its frame.
    QList<xcb_window_t> shown;
    for (QWindow *window : windows)
        if (window && window->isVisible() && window->handle())
            shown.append(xcb_window_t(window->winId()));
    std::vector<WindowFacts> facts;
    facts.reserve(size_t(shown.size()));
    for (const xcb_window_t window : std::as_const(shown))
        facts.emplace_back(c, window, hasShape);
    const xcb_window_t screenRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_get_geometry_cookie_t rootGeometryCookie = xcb_get_geometry(c, screenRoot);
    xcb_window_t root = XCB_NONE;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const WindowFacts &asked = facts[size_t(i)];
        auto tree = reply(xcb_query_tree_reply(c, asked.tree, nullptr));
        auto attributes = reply(xcb_get_window_attributes_reply(c, asked.attributes, nullptr));
        std::optional<std::pair<xcb_window_t, xcb_window_t>> top;
        if (tree && (tree->parent == tree->root || tree->parent == XCB_NONE)) {
            top = std::make_pair(shown[i], tree->root);
        } else {
            if (tree)
                top = topLevelOf(c, tree->parent);
            if (top)
                attributes = reply(
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top->first), nullptr));
        }
        const bool ownTopLevel = top && top->first == shown[i];
        if (!top || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            asked.forgetShown(c);
            continue;
        }
        root = top->second;
        bool known = false;
        for (const Private::Leaving &l : std::as_const(d->leaving))
            known = known || l.window == top->first;
        if (known) {
            asked.forgetShown(c);
            continue;
        }
        QRegion region;
        if (ownTopLevel) {
            region = shownRegion(c, asked.geometry, asked.shape);
        } else {
            asked.forgetShown(c);
            // A window manager's frame: its going is told to those who ask.
            const quint32 structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, top->first, XCB_CW_EVENT_MASK, &structure);
            region = shownRegion(c, xcb_get_geometry(c, top->first),
                hasShape ? std::optional(xcb_shape_get_rectangles(c, top->first, XCB_SHAPE_SK_BOUNDING))
                         : std::nullopt);
        }
        d->leaving.append({top->first, region, false, {}});
    }
    auto rootGeometry = reply(xcb_get_geometry_reply(c, rootGeometryCookie, nullptr));
    if (d->leaving.isEmpty())
        return;
    if (root != screenRoot)
        rootGeometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (rootGeometry) {
        const QRect screen(0, 0, rootGeometry->width, rootGeometry->height);
        for (Private::Leaving &l : d->leaving)
            l.shown &= screen;
    }
    d->damageBase = damageEventBase(c);
    if (!d->damageBase) {
        qCDebug(lcPlatform) << "The X server has no DAMAGE; waiting the whole time for windows to leave the screen";
        return;
    }
    if (X11Compositor().isActive()) {
        qCDebug(lcPlatform) << "A compositor draws the screen; waiting the whole time for windows to leave it";
        return;
    }
    d->watching = true;
    QCoreApplication::instance()->installNativeEventFilter(d.get());
    // The server reports the whole root at once as drawn: that, and
    // whatever else comes before the windows are unmapped, counts for
    // nothing.
    d->damage = xcb_generate_id(c);
    xcb_damage_create(c, d->damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
}

X11WindowDeparture::~X11WindowDeparture() = default;

bool X11WindowDeparture::isEmpty() const
{
    return d->leaving.isEmpty();
}

QCoro::Task<bool> X11WindowDeparture::gone(std::chrono::milliseconds bound, std::optional<QRect> within)
{
    const std::shared_ptr<Private> p = d;
    if (p->leaving.isEmpty())
        co_return true;
    if (p->outcome)
        co_return *p->outcome;
    p->within = within;
    const auto remaining
        = std::chrono::duration_cast<std::chrono::milliseconds>(p->started + bound - std::chrono::steady_clock::now());
    if (!p->settled() && remaining.count() > 0) {
        p->waiting = true;
        p->wake.start(remaining);
        // The timer's own awaiter: awaiting its timeout signal would bind
        // the signal's private tag, which Qt passes as null, to a reference.
        co_await &p->wake;
        p->waiting = false;
    }
    p->outcome = p->settled();
    p->stopWatching();
    co_return *p->outcome;
}

} // namespace framelark
