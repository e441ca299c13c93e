#pragma once

#include <QString>

namespace framelark {

// The user's runtime folder, where the running program keeps its lock and
// its socket for later starts: $XDG_RUNTIME_DIR (or Qt's folder in its
// place), and without one, a folder of the program's own in the temporary
// folder that it makes and checks itself (a folder, not a link, the user's,
// closed to everyone else). Empty when not even that can be had; never the
// root of the file system.
QString runtimeFolder();

} // namespace framelark
