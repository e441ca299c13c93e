#pragma once

#include "history/HistoryViewModel.h"

namespace framelark {

class DesktopPlatform;

// The history panel's actions on a capture's picture, on the clipboard,
// file manager and notifications of `platform` and the program's export
// service and editor. The picture is read and decoded off
// the main thread, one at a time, so that the panel answers the user
// meanwhile, however tall the capture. A Save As that fails is told as a
// card tells its save, the reason first; the quit waits for its file as for
// any save the user asked for.
HistoryViewModel::Actions historyPictureActions(DesktopPlatform &platform);

} // namespace framelark
