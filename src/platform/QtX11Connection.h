#pragma once

struct xcb_connection_t;

namespace framelark {

// Qt's own connection to the X server; null without a QGuiApplication on the
// xcb platform (offscreen tests). Requests sent on it keep their order with
// Qt's own (a window's mapping, its grabs).
xcb_connection_t *qtX11Connection();

} // namespace framelark
