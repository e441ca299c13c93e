#pragma once

#include "platform/Screens.h"

#include <QHash>

namespace framelark {

// The screens Qt knows, each named by its RandR output.
//
// Qt names a screen after its RandR monitor, and a monitor usually after its
// output; a screen whose monitor claims no output (one made with
// `xrandr --setmonitor ... none`) takes the monitor's name atom as its id, and
// without RandR at all the screens are numbered from 1. Main thread only.
class X11Screens : public Screens
{
public:
    X11Screens() = default;

    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> primary() const override;
    std::optional<ScreenInfo> screenAt(const QPointF &point) const override;
    std::optional<ScreenInfo> screen(DisplayID id) const override;

    // A screen's id when nothing on the X server names it.
    static DisplayID fallbackId(int index) { return DisplayID(index + 1); }

private:
    struct Monitor {
        DisplayID id = 0;
        QRect nativeGeometry;
    };
    // Monitors by name; read again only when Qt's screens change.
    QHash<QString, Monitor> monitors() const;

    mutable QHash<QString, Monitor> m_monitors;
    mutable QList<QPair<QString, QRect>> m_seenScreens;
};

} // namespace framelark
