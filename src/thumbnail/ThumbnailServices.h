#pragma once

#include "core/RunningWork.h"
#include "thumbnail/CountdownTimer.h"

#include <functional>
#include <memory>

namespace framelark {

class Clipboard;
class Compositor;
class EditorCoordinator;
class OwnWindows;
class SettingsWriter;
class ThumbnailExport;
class ThumbnailFileStore;
class ThumbnailHistory;
class ThumbnailScreens;
class ThumbnailSettings;
class WindowHints;
class Workspace;

// The collaborators of the floating thumbnails, owned elsewhere. Export,
// settings and the desktop's parts (our windows, where the cards are watched
// leaving the screen when a capture hides them; the compositor, which makes
// them translucent; the window hints) are required; the others may be
// missing (no history: nothing is recorded; no editor: editing is
// unavailable; no workspace: no sharing).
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
    Compositor *compositor = nullptr;
    WindowHints *windowHints = nullptr;
    // The program's own flags (the first capture made, the tip seen), read
    // through it and stored off the main thread; without it no tip shows
    // and nothing is stored.
    SettingsWriter *flags = nullptr;
    // Counts each save (not a copy) until its file is written, also of a
    // card already removed: the program lets them finish before it ends.
    // Without it they are not counted.
    RunningWork *running = nullptr;
    std::function<std::unique_ptr<CountdownTimer>()> makeTimer = &CountdownTimer::create;
    // The cards slide in and out, move along the stack, fade and shrink for a
    // drag; off, each goes straight to where it ends (tests and benchmarks
    // that look at where the cards stand).
    bool animated = true;
};

} // namespace framelark
