#pragma once

#include "history/HistoryViewModel.h"

class QThreadPool;

namespace framelark {

class DesktopPlatform;
class EditorCoordinator;
class ExportManager;

// The history panel's actions on a capture's picture, on the clipboard,
// file manager and notifications of `platform`, saved through `exports` and
// opened in `editor`. The picture is read and decoded off the main thread,
// on `reader` (one at a time there), so that the panel answers the user
// meanwhile, however tall the capture. A Save As that fails is told as a
// card tells its save, the reason first; the quit waits for its file as for
// any save the user asked for.
HistoryViewModel::Actions historyPictureActions(
    DesktopPlatform &platform, ExportManager &exports, EditorCoordinator &editor, QThreadPool &reader);

} // namespace framelark
