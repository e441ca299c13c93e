/*
 * Lists the desktop's top-level X11 windows and grabs one window's picture, with every X request
 * made by one shared Worker on a single-thread pool, so requests on its connection run one after
 * another. listWindows runs Worker::list, which walks the stacking list or the root's children,
 * reads each client's title, class, state and type, and redirects the frames of on-screen windows
 * through Composite. A single-shot timer undoes those redirections when no capture follows.
 * captureWindow stops that timer, runs prepare to find and redirect the frame, waits out the
 * repaint time for a fresh redirection, then runs capture, which grabs the frame and drops every
 * redirection and the shared memory. The worker returns frames in native pixels; they are mapped
 * to logical coordinates on the calling side.
 */
#include "platform/X11Windows.h"

#include "platform/PlatformError.h"
#include "platform/X11ImageGrabber.h"

#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorotimer.h>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace framelark {

namespace {

// Owns a reply struct that xcb allocates and the caller must release with free.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A null reply (a failed request) gives an empty owner, whose deleter is never called.
template<typename T> Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

// A window as the X server describes it, frame in native pixels.
struct RawWindow {
    WindowInfo info;
    // Border included and relative to the root; listWindows maps it to logical coordinates after
    // the worker is done.
    QRect nativeFrame;
};

// Indexes into atomNames and Worker::atoms, so the order here must match atomNames entry by entry;
// hasNormalType scans the run from NetWmWindowTypeDesktop up to, but not including, NetWmState.
enum Atom {
    NetClientListStacking,
    NetWmName,
    Utf8String,
    WmState,
    NetWmWindowType,
    NetWmWindowTypeNormal,
    NetWmWindowTypeDialog,
    // Types above or below ordinary windows, from here to NetWmState.
    NetWmWindowTypeDesktop,
    NetWmWindowTypeDock,
    NetWmWindowTypeToolbar,
    NetWmWindowTypeMenu,
    NetWmWindowTypeUtility,
    NetWmWindowTypeSplash,
    NetWmWindowTypeDropdownMenu,
    NetWmWindowTypePopupMenu,
    NetWmWindowTypeTooltip,
    NetWmWindowTypeNotification,
    NetWmWindowTypeCombo,
    NetWmWindowTypeDnd,
    NetWmState,
    NetWmStateHidden,
    NetWmStateAbove,
    NetWmStateBelow,
    // Sizes the name table, the atom array and the interning loops.
    AtomCount
};

// Interned in this order by Worker::open; a name moved here without its enum value would swap two
// atoms.
const char *const atomNames[AtomCount] = {
    "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "WM_STATE",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
};

// The screen holding a native rectangle's centre, the primary one when none
// does.
const ScreenInfo *screenFor(const QRect &native, const QList<ScreenInfo> &screens)
{
    // A window across two screens belongs to the one holding its middle: a frame at x 1800, 400
    // wide has its centre at x 1999, on a second screen starting at 1920.
    const QPoint centre = native.center();
    for (const auto &s : screens)
        if (s.nativeGeometry.contains(centre))
            return &s;
    for (const auto &s : screens)
        if (s.isPrimary)
            return &s;
    // Null only when there are no screens at all; toLogical then hands the native rectangle back
    // unchanged.
    return screens.isEmpty() ? nullptr : &screens.first();
}

// Maps a native rectangle to global logical coordinates through its screen
// (each screen keeps its own top-left).
QRect toLogical(const QRect &native, const QList<ScreenInfo> &screens)
{
    const ScreenInfo *best = screenFor(native, screens);
    // At ratio 1 native and logical coordinates agree, so the rectangle skips the rounding through
    // QRectF.
    if (!best || best->devicePixelRatio == 1)
        return native;
    // The top-left goes through the screen's own mapping, the size is only divided: a 400x300
    // native frame at ratio 2 becomes 200x150, rounded by toRect.
    return QRectF(best->logicalPoint(native.topLeft()), QSizeF(native.size()) / best->devicePixelRatio).toRect();
}

} // namespace

// Holds the X state that only the pool's one thread touches. It is shared by pointer with the
// timer's lambda and each queued task, so a task keeps it alive while it runs.
struct X11Windows::Worker {
    X11ImageGrabber grabber;
    // Filled by open; an atom the server did not return stays XCB_NONE.
    xcb_atom_t atoms[AtomCount] = {};
    // Set once interning and the Composite probe are done; later opens return the connection at
    // once.
    bool ready = false;
    // True only when the server reports Composite 0.2 or later, the version check made in open.
    bool composite = false;
    // Frames this connection keeps redirected, so their pixmaps hold what
    // other windows cover.
    // When each was redirected.
    QHash<xcb_window_t, std::chrono::steady_clock::time_point> redirected;

    // Every intern request is sent before any reply is awaited, so the round trips overlap; the
    // grabber fills `error` when it has no connection.
    xcb_connection_t *open(QString *error)
    {
        xcb_connection_t *c = grabber.connection(error);
        if (!c || ready)
            return c;
        xcb_intern_atom_cookie_t cookies[AtomCount];
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(c, false, uint16_t(strlen(atomNames[i])), atomNames[i]);
        for (int i = 0; i < AtomCount; ++i) {
            auto r = reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            // A failed intern leaves that atom XCB_NONE.
            atoms[i] = r ? r->atom : XCB_NONE;
        }
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_composite_id);
        if (ext && ext->present) {
            // The query asks for 0.4; the reply carries the version the server agrees to.
            auto version = reply(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
            composite = version && (version->major_version > 0 || version->minor_version >= 2);
        }
        ready = true;
        return c;
    }

    Reply<xcb_get_property_reply_t> property(
        xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type, uint32_t longs = 1024)
    {
        // Reads from offset 0 without deleting the property; `longs` counts 32-bit units, so the
        // default 1024 reads at most 4096 bytes and a longer value comes back cut.
        return reply(xcb_get_property_reply(c, xcb_get_property(c, false, w, name, type, 0, longs), nullptr));
    }

    bool hasProperty(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name)
    {
        // Asking for no data still reports the property's type, so existence costs no transfer.
        auto r = property(c, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0);
        return r && r->type != XCB_NONE;
    }

    QList<xcb_atom_t> atomList(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name)
    {
        QList<xcb_atom_t> list;
        auto r = property(c, w, name, XCB_ATOM_ATOM);
        // A property of another type, or not 32-bit, yields an empty list; the value length is in
        // bytes, hence the division by 4.
        if (r && r->format == 32) {
            const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
            for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
                list.append(values[i]);
        }
        return list;
    }

    // The first type this program knows decides; others (a toolkit's own
    // types listed before the standard one) are passed over.
    bool hasNormalType(const QList<xcb_atom_t> &types) const
    {
        // Types [unknown, dock, normal] give false: the unknown one is skipped and the dock
        // decides before normal is reached.
        for (xcb_atom_t type : types) {
            if (type == XCB_NONE)
                continue;
            if (type == atoms[NetWmWindowTypeNormal] || type == atoms[NetWmWindowTypeDialog])
                return true;
            for (int i = NetWmWindowTypeDesktop; i < NetWmState; ++i)
                if (type == atoms[i])
                    return false;
        }
        // No types at all, or only unknown ones, count as normal.
        return true;
    }

    QString text(xcb_connection_t *c, xcb_window_t w)
    {
        // _NET_WM_NAME in UTF-8 wins; otherwise WM_NAME is read as Latin-1; with neither the title
        // is empty.
        if (auto r = property(c, w, atoms[NetWmName], atoms[Utf8String]); r && r->type != XCB_NONE)
            return QString::fromUtf8(
                static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
        if (auto r = property(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY); r && r->type != XCB_NONE)
            return QString::fromLatin1(
                static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
        return {};
    }

    QString applicationName(xcb_connection_t *c, xcb_window_t w)
    {
        // WM_CLASS holds the instance and the class name, each ended by a zero.
        auto r = property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (!r || r->type == XCB_NONE)
            return {};
        const QByteArray bytes(
            static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
        // Bytes "xterm\0XTerm\0" split into "xterm", "XTerm" and an empty tail, so the class
        // "XTerm" is returned.
        const QList<QByteArray> parts = bytes.split('\0');
        if (parts.size() >= 2 && !parts[1].isEmpty())
            return QString::fromLocal8Bit(parts[1]);
        // With no class part, or an empty one, the instance name stands in.
        return QString::fromLocal8Bit(parts.value(0));
    }

    // The window's ancestor that is a child of the root: its frame where a
    // window manager reparented it. None when the window is gone.
    xcb_window_t frameOf(xcb_connection_t *c, xcb_window_t w)
    {
        // At most 16 levels are climbed; a deeper chain counts as gone.
        for (int depth = 0; depth < 16; ++depth) {
            auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
            if (!tree)
                return XCB_NONE;
            // A parent that is the root makes `w` a root child: a frame, or an unparented client
            // itself.
            if (tree->parent == tree->root || tree->parent == XCB_NONE)
                return w;
            w = tree->parent;
        }
        return XCB_NONE;
    }

    // The client inside a root child: itself, or the descendant a window
    // manager marked with WM_STATE.
    xcb_window_t clientIn(xcb_connection_t *c, xcb_window_t w, int depth = 0)
    {
        // Only two levels below the root child are searched.
        if (hasProperty(c, w, atoms[WmState]))
            return w;
        if (depth >= 2)
            return XCB_NONE;
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        // Children come bottom to top, so the topmost child that holds a client wins.
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
            if (xcb_window_t client = clientIn(c, children[i], depth + 1))
                return client;
        return XCB_NONE;
    }

    // Top-level clients with their frames, topmost first.
    QList<QPair<xcb_window_t, xcb_window_t>> clients(xcb_connection_t *c)
    {
        QList<QPair<xcb_window_t, xcb_window_t>> list;
        const xcb_window_t root = grabber.root();
        // With the atom unknown, or the property missing or of the wrong type or format, the
        // root's children are used instead.
        if (atoms[NetClientListStacking] != XCB_NONE) {
            auto r = property(c, root, atoms[NetClientListStacking], XCB_ATOM_WINDOW, 65536);
            if (r && r->type == XCB_ATOM_WINDOW && r->format == 32) {
                const auto *values = static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
                // Bottom to top in the property.
                for (int i = xcb_get_property_value_length(r.get()) / 4 - 1; i >= 0; --i)
                    if (xcb_window_t frame = frameOf(c, values[i]))
                        list.append({values[i], frame});
                // A stacking list that is present but empty gives an empty result, with no
                // fallback to the root's children.
                return list;
            }
        }
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (!tree)
            return list;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        // Read from the end so the list starts with the topmost window.
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
            const xcb_window_t client = clientIn(c, children[i]);
            // A root child without a WM_STATE descendant stands for its own client.
            list.append({client ? client : children[i], children[i]});
        }
        return list;
    }

    std::variant<QList<RawWindow>, QString> list()
    {
        QString error;
        xcb_connection_t *c = open(&error);
        if (!c)
            return error;
        QList<RawWindow> windows;
        for (const auto &[client, frame] : clients(c)) {
            auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr));
            auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
            // Windows gone since the stacking list was read, and input-only ones with nothing to
            // draw, are skipped.
            if (!attributes || !geometry || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
                continue;
            RawWindow w;
            w.info.id = client;
            w.info.title = text(c, client);
            w.info.applicationName = applicationName(c, client);
            const int border = geometry->border_width;
            // Geometry excludes the border: 800x600 with border 1 gives a 802x602 frame, at the
            // root-relative position of a root child.
            w.nativeFrame
                = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
            const QList<xcb_atom_t> states = atomList(c, client, atoms[NetWmState]);
            bool clientViewable = true;
            // Both the frame and, when it is a different window, the client must be viewable.
            if (client != frame) {
                auto clientAttributes
                    = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, client), nullptr));
                clientViewable = clientAttributes && clientAttributes->map_state == XCB_MAP_STATE_VIEWABLE;
            }
            w.info.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && clientViewable
                && !states.contains(atoms[NetWmStateHidden]);
            const bool normalType = hasNormalType(atomList(c, client, atoms[NetWmWindowType]));
            // Override-redirect windows, non-normal types and windows kept above or below are all
            // marked off the normal level.
            w.info.isNormalLevel = !attributes->override_redirect && normalType
                && !states.contains(atoms[NetWmStateAbove]) && !states.contains(atoms[NetWmStateBelow]);
            windows.append(w);
        }
        // Keep the windows that can be picked redirected, so a picture taken
        // later holds the parts other windows cover.
        if (composite) {
            QSet<xcb_window_t> wanted;
            for (const auto &w : windows)
                if (w.info.isOnScreen)
                    wanted.insert(frameOf(c, w.info.id));
            for (xcb_window_t frame : wanted)
                if (!redirected.contains(frame))
                    redirect(c, frame);
            // keys() returns a copy, so unredirect may remove entries while this loop runs.
            for (xcb_window_t frame : redirected.keys())
                if (!wanted.contains(frame))
                    unredirect(c, frame);
        }
        return windows;
    }

    bool redirect(xcb_connection_t *c, xcb_window_t frame)
    {
        // A checked request, so a refusal is known at once; a refused frame is not recorded, and
        // capture then grabs the window itself.
        auto *error
            = xcb_request_check(c, xcb_composite_redirect_window_checked(c, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
        if (error) {
            std::free(error);
            return false;
        }
        // Read by prepareFrame so captureWindow can wait for repaints.
        redirected.insert(frame, std::chrono::steady_clock::now());
        return true;
    }

    void unredirect(xcb_connection_t *c, xcb_window_t frame)
    {
        // Unchecked and not flushed here; unredirectAll flushes after a batch.
        xcb_composite_unredirect_window(c, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        redirected.remove(frame);
    }

    void unredirectAll()
    {
        // Takes the connection without asking for an error; with none, nothing is sent.
        if (xcb_connection_t *c = grabber.connection()) {
            for (xcb_window_t frame : redirected.keys())
                unredirect(c, frame);
            xcb_flush(c);
        }
    }

    struct Prepared {
        // Stays XCB_NONE with an empty error when the window is gone, which captureWindow turns
        // into no picture.
        xcb_window_t frame = XCB_NONE;
        QRect nativeFrame;
        // When the frame was redirected: its owner may still be painting
        // what was covered.
        std::optional<std::chrono::steady_clock::time_point> redirectedAt;
        QString error;
    };

    // Finds the window's frame and makes sure it is redirected. When no
    // picture can follow, the redirections a listing left go at once.
    Prepared prepare(xcb_window_t window)
    {
        Prepared p = prepareFrame(window);
        if (p.frame == XCB_NONE || !p.error.isEmpty())
            unredirectAll();
        return p;
    }

    // Does the X work for prepare, leaving the cleanup to it.
    Prepared prepareFrame(xcb_window_t window)
    {
        Prepared p;
        xcb_connection_t *c = open(&p.error);
        if (!c)
            return p;
        p.frame = frameOf(c, window);
        if (p.frame == XCB_NONE)
            return p;
        auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, p.frame), nullptr));
        auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, p.frame), nullptr));
        if (!attributes || !geometry) {
            p.frame = XCB_NONE;
            return p;
        }
        p.nativeFrame = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
            geometry->height + 2 * geometry->border_width);
        // An unmapped frame has no picture: reported as an error, not as a window that is gone.
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            p.error = QStringLiteral("The window is not on screen");
            return p;
        }
        // A failed redirect leaves redirectedAt unset, so no wait follows.
        if (composite && !redirected.contains(p.frame))
            redirect(c, p.frame);
        // Also set for frames a listing redirected long ago; captureWindow only waits until this
        // time plus the repaint time.
        if (redirected.contains(p.frame))
            p.redirectedAt = redirected.value(p.frame);
        return p;
    }

    std::variant<std::optional<QImage>, QString> capture(xcb_window_t frame)
    {
        auto result = captureFrame(frame);
        // Whatever came of it, no window stays redirected and no shared
        // memory is kept: window pictures are taken one at a time, far apart.
        unredirectAll();
        grabber.releaseSharedMemory();
        return result;
    }

    std::variant<std::optional<QImage>, QString> captureFrame(xcb_window_t frame)
    {
        QString error;
        xcb_connection_t *c = open(&error);
        if (!c)
            return error;
        // A frame gone since prepare gives no picture rather than an error.
        auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
        if (!geometry)
            return std::optional<QImage>();
        const int border = geometry->border_width;
        // Pixmap coordinates start at the outer edge, so the area includes the border.
        const QRect area(0, 0, geometry->width + 2 * border, geometry->height + 2 * border);
        X11ImageGrabber::Result result;
        if (composite && redirected.contains(frame)) {
            // A fresh pixmap id is named for the frame and freed right after the grab.
            const xcb_pixmap_t pixmap = xcb_generate_id(c);
            auto *e = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, frame, pixmap));
            if (e) {
                std::free(e);
                return QStringLiteral("The window's picture is not available");
            }
            result = grabber.grab(pixmap, area, geometry->depth);
            xcb_free_pixmap(c, pixmap);
        } else {
            // Without Composite, covered parts come out as what covers them.
            result = grabber.grab(frame, area.translated(-border, -border), geometry->depth);
        }
        if (auto *message = std::get_if<QString>(&result))
            return *message;
        return std::optional<QImage>(std::get<QImage>(std::move(result)));
    }
};

// The pool is owned here; the worker is shared with the timer's lambda.
X11Windows::X11Windows(const Screens &screens)
    : m_screens(screens)
    , m_pool(std::make_unique<QThreadPool>())
    , m_worker(std::make_shared<Worker>())
{
    // One thread: Worker holds no locks, and its requests on the one connection must not
    // interleave.
    m_pool->setMaxThreadCount(1);
    m_releaseRedirections.setSingleShot(true);
    m_releaseRedirections.setInterval(std::chrono::seconds(30));
    // The release runs on the pool, behind any task already queued, so it never races a list or a
    // capture; its future is dropped.
    QObject::connect(&m_releaseRedirections, &QTimer::timeout, [pool = m_pool.get(), worker = m_worker] {
        (void)QtConcurrent::run(pool, [worker] { worker->unredirectAll(); });
    });
}

X11Windows::~X11Windows()
{
    // Lets every running and queued worker task end before the members go away.
    m_pool->waitForDone();
}

QCoro::Task<QList<WindowInfo>> X11Windows::listWindows()
{
    // Read on the calling thread before the await and used after it for mapping.
    const QList<ScreenInfo> screens = m_screens.screens();
    auto worker = m_worker;
    // Futures are made outside the co_await: g++ 12 mishandles a lambda
    // temporary inside one.
    auto future = QtConcurrent::run(m_pool.get(), [worker] { return worker->list(); });
    auto result = co_await future;
    // Restarted after every listing, failed or not, so redirections of a pick that gets no capture
    // are dropped once the hold time (30 s unless set) passes.
    m_releaseRedirections.start();
    if (auto *error = std::get_if<QString>(&result))
        throw PlatformError(*error);
    QList<WindowInfo> windows;
    for (const RawWindow &raw : std::get<QList<RawWindow>>(result)) {
        WindowInfo info = raw.info;
        info.frame = toLogical(raw.nativeFrame, screens);
        windows.append(info);
    }
    co_return windows;
}

QCoro::Task<std::optional<QImage>> X11Windows::captureWindow(WindowID id)
{
    const QList<ScreenInfo> screens = m_screens.screens();
    auto worker = m_worker;
    // The capture lets go of the redirections itself.
    m_releaseRedirections.stop();
    auto preparing = QtConcurrent::run(m_pool.get(), [worker, id] { return worker->prepare(id); });
    const Worker::Prepared prepared = co_await preparing;
    if (!prepared.error.isEmpty())
        throw PlatformError(prepared.error);
    // A window that is gone yields no picture rather than an error.
    if (prepared.frame == XCB_NONE)
        co_return std::nullopt;
    // A window redirected just now has only its visible parts in its pixmap
    // until its owner answers the exposures of the rest.
    if (prepared.redirectedAt) {
        // Redirected at t with a 100 ms repaint time and now at t + 30 ms: a 70 ms sleep; a frame
        // redirected by an earlier listing is past its time and does not wait.
        const auto ready = *prepared.redirectedAt + m_repaintTime;
        const auto now = std::chrono::steady_clock::now();
        if (ready > now)
            co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(ready - now));
    }
    const xcb_window_t frame = prepared.frame;
    // Through a slot rather than the future's result, which would keep a copy
    // of the picture (and its shared-memory segment) after the caller is done.
    auto slot = std::make_shared<std::variant<std::optional<QImage>, QString>>();
    QFuture<void> capturing
        = QtConcurrent::run(m_pool.get(), [worker, frame, slot] { *slot = worker->capture(frame); });
    co_await capturing;
    // Moving out and resetting here drops the slot's last reference on this side.
    auto result = std::move(*slot);
    slot.reset();
    if (auto *error = std::get_if<QString>(&result))
        throw PlatformError(*error);
    std::optional<QImage> image = std::get<std::optional<QImage>>(std::move(result));
    // Native pixels at the ratio of the window's screen: point size = frame.
    if (image)
        if (const ScreenInfo *screen = screenFor(prepared.nativeFrame, screens))
            image->setDevicePixelRatio(screen->devicePixelRatio);
    co_return image;
}

} // namespace framelark
