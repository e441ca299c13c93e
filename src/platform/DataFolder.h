#pragma once

#include <QString>

namespace framelark {

// The program's folder for data it keeps for the user:
// "$XDG_DATA_HOME/Framelark" ("~/.local/share/Framelark" by default). The
// capture history and the Preferences' wallpapers live in folders inside it.
QString userDataFolder();

} // namespace framelark
