#pragma once

#include <QtGlobal>

namespace framelark {

// A screen's id: its RandR output on X11.
using DisplayID = quint32;
// A top-level X window id.
using WindowID = quint32;

} // namespace framelark
