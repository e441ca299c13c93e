#pragma once

#include "platform/Screens.h"

#include <QHash>

namespace framelark {

// The screens Qt knows, each named by its RandR output.
//
// Qt names a screen after its RandR monitor, and a monitor usually after its
// output; a screen whose monitor claims no output (one made with
// `xrandr --setmonitor ... none`) takes an id made from the monitor's name
// atom, and without RandR a screen is numbered. Main thread only.
class X11Screens : public Screens
{
public:
    X11Screens() = default;

    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> primary() const override;
    std::optional<ScreenInfo> screen(DisplayID id) const override;

    // Ids that no output can have: X resource ids use 29 bits, so the top bit
    // set marks a monitor without an output (with its name atom below it),
    // the top two bits a screen nothing on the X server names.
    static DisplayID monitorId(quint32 nameAtom) { return 0x80000000u | nameAtom; }
    static DisplayID fallbackId(int index) { return 0xc0000000u | DisplayID(index + 1); }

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
