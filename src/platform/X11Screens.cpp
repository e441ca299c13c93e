/*
 * Matches Qt's screens to RandR outputs and monitors, giving each screen a stable id and a
 * rectangle in native pixels. monitors() asks the server, over Qt's own connection, for every
 * output by name with its CRTC's rectangle, then, on RandR 1.5 or later, for every active monitor,
 * so a monitor of the same name replaces its output's entry. screens() asks again only when Qt's
 * list of names and geometries changes, keeping the table in mutable members; primary() and
 * screen() build the list afresh on each call. A Qt screen without a match gets a numbered
 * fallback id and a rectangle scaled from its logical size.
 */
#include "platform/X11Screens.h"

#include "platform/QtX11Connection.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace framelark {

namespace {

// xcb replies are allocated with malloc and must be released with free(); this owner does that on
// every return path.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

QString atomName(xcb_connection_t *c, xcb_get_atom_name_cookie_t cookie)
{
    // A failed request gives an empty name, which monitors() then skips.
    auto r = reply(xcb_get_atom_name_reply(c, cookie, nullptr));
    if (!r)
        return {};
    // The atom name comes with a length and no terminating null, so the length is passed along.
    return QString::fromLatin1(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
}

} // namespace

QHash<QString, X11Screens::Monitor> X11Screens::monitors() const
{
    QHash<QString, Monitor> found;
    xcb_connection_t *c = qtX11Connection();
    if (!c)
        return found;
    // A server without RandR leaves the table empty, so every screen gets a fallback id.
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present)
        return found;
    // The version in the reply decides below whether monitors may be asked for.
    auto version = reply(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 6), nullptr));
    if (!version)
        return found;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    // Outputs by their names: what Qt names screens after when the server has
    // no monitors.
    auto resources = reply(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (resources) {
        const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        // Every output query is sent before any reply is awaited, so n outputs cost one round trip
        // instead of n.
        QList<xcb_randr_get_output_info_cookie_t> cookies;
        for (int i = 0; i < count; ++i)
            cookies.append(xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp));
        for (int i = 0; i < count; ++i) {
            auto info = reply(xcb_randr_get_output_info_reply(c, cookies[i], nullptr));
            if (!info)
                continue;
            const QString name
                = QString::fromUtf8(reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get())),
                    xcb_randr_get_output_info_name_length(info.get()));
            Monitor monitor {outputs[i], {}};
            // An output no CRTC drives keeps an empty rectangle, which screens() later replaces
            // with one scaled from Qt's geometry.
            if (info->crtc != XCB_NONE) {
                auto crtc = reply(xcb_randr_get_crtc_info_reply(
                    c, xcb_randr_get_crtc_info(c, info->crtc, resources->config_timestamp), nullptr));
                if (crtc)
                    monitor.nativeGeometry = QRect(crtc->x, crtc->y, crtc->width, crtc->height);
            }
            found.insert(name, monitor);
        }
    }

    // Monitors, which Qt prefers where the server has them; a monitor that
    // claims an output takes that output's id.
    if (version->major_version > 1 || version->minor_version >= 5) {
        // The 1 asks for active monitors only.
        auto list = reply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
        if (list) {
            struct Pending {
                xcb_get_atom_name_cookie_t name;
                xcb_atom_t atom;
                Monitor monitor;
            };
            QList<Pending> pending;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(list.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t *m = it.data;
                const int outputCount = xcb_randr_monitor_info_outputs_length(m);
                // A monitor spanning several outputs takes its first output's id; one with none
                // gets the top bit set over its name atom, as monitorId() builds it.
                const DisplayID id = outputCount > 0 ? xcb_randr_monitor_info_outputs(m)[0] : monitorId(m->name);
                // Name lookups are only sent here and read in the next loop, so they too share one
                // round trip.
                pending.append({xcb_get_atom_name(c, m->name), m->name, {id, QRect(m->x, m->y, m->width, m->height)}});
            }
            for (const auto &p : pending) {
                const QString name = atomName(c, p.name);
                // A name that can't be read is skipped, leaving any output entry of that name as
                // it was.
                if (!name.isEmpty())
                    found.insert(name, p.monitor);
            }
        }
    }
    return found;
}

QList<ScreenInfo> X11Screens::screens() const
{
    QList<ScreenInfo> list;
    // Without a QGuiApplication there are no Qt screens to list.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return list;
    const QList<QScreen *> qtScreens = QGuiApplication::screens();
    QList<QPair<QString, QRect>> seen;
    for (QScreen *s : qtScreens)
        seen.append({s->name(), s->geometry()});
    // Comparing names and geometries catches a screen added, removed, renamed or moved; only then
    // is the server asked again, since monitors() makes several round trips.
    if (seen != m_seenScreens) {
        m_monitors = monitors();
        m_seenScreens = seen;
    }
    QScreen *primaryScreen = QGuiApplication::primaryScreen();
    for (int i = 0; i < qtScreens.size(); ++i) {
        QScreen *s = qtScreens[i];
        ScreenInfo info;
        info.name = s->name();
        info.logicalGeometry = s->geometry();
        info.devicePixelRatio = s->devicePixelRatio();
        info.isPrimary = s == primaryScreen;
        const auto monitor = m_monitors.constFind(info.name);
        // An id of 0 counts as no match, so such an entry falls back just like an unknown name.
        if (monitor != m_monitors.constEnd() && monitor->id != 0) {
            info.id = monitor->id;
            info.nativeGeometry = monitor->nativeGeometry;
        } else {
            // Index plus one, so the first screen's fallback is 0xc0000001 rather than the bare
            // marker.
            info.id = fallbackId(i);
        }
        // Qt keeps each screen's top-left in native pixels and scales only its
        // size.
        if (info.nativeGeometry.isEmpty())
            info.nativeGeometry = QRect(
                info.logicalGeometry.topLeft(), (QSizeF(info.logicalGeometry.size()) * info.devicePixelRatio).toSize());
        list.append(info);
    }
    return list;
}

std::optional<ScreenInfo> X11Screens::primary() const
{
    const QList<ScreenInfo> list = screens();
    for (const auto &s : list)
        if (s.isPrimary)
            return s;
    // Falls back to the first screen when none is marked primary; empty only when there are no
    // screens at all.
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// A fallback id finds the same screen only while Qt keeps its screens in the same order, since the
// id comes from the position.
std::optional<ScreenInfo> X11Screens::screen(DisplayID id) const
{
    for (const auto &s : screens())
        if (s.id == id)
            return s;
    return std::nullopt;
}

} // namespace framelark
