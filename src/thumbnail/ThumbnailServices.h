#pragma once

#include "thumbnail/CountdownTimer.h"

#include <functional>
#include <memory>

namespace framelark {

class Clipboard;
class EditorCoordinator;
class OwnWindows;
class ThumbnailExport;
class ThumbnailFileStore;
class ThumbnailHistory;
class ThumbnailScreens;
class ThumbnailSettings;
class Workspace;

// The collaborators of the floating thumbnails, owned elsewhere. Export,
// settings and our windows (where the cards are watched leaving the screen
// when a capture hides them) are required; the others may be missing (no
// history: nothing is recorded; no editor: editing is unavailable; no
// workspace: no sharing).
struct ThumbnailServices {
    ThumbnailExport *exportService = nullptr;
    ThumbnailSettings *settings = nullptr;
    ThumbnailHistory *history = nullptr;
    EditorCoordinator *editor = nullptr;
    Workspace *workspace = nullptr;
    Clipboard *clipboard = nullptr;
    ThumbnailScreens *screens = nullptr;
    ThumbnailFileStore *files = nullptr;
    OwnWindows *ownWindows = nullptr;
    std::function<std::unique_ptr<CountdownTimer>()> makeTimer = &CountdownTimer::create;

    // The editor given here, else the application's one (installed once the
    // editor exists).
    EditorCoordinator *editorCoordinator() const;
};

} // namespace framelark
