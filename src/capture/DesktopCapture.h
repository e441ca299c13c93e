#pragma once

#include "capture/OverlaySession.h"

#include <memory>

namespace framelark {

class DisplayCapture;
class Notifications;
class OwnWindows;
class RegionSelectorCoordinator;
class ScreenCaptureService;
class Screens;
class WindowCaptureService;
class WindowPickerCoordinator;

// The capture services and selection overlays a capture manager over the
// desktop works with, made by the program's root from the desktop's parts.
// Shared by the manager's steps and kept as long as any of them runs.
struct DesktopCapture {
    DisplayCapture &displayCapture;
    const Screens &screens;
    Notifications &notifications;
    OwnWindows &ownWindows;
    std::unique_ptr<ScreenCaptureService> screenService;
    std::unique_ptr<WindowCaptureService> windowService;
    // The slot the two selection overlays share; it outlives both.
    std::unique_ptr<OverlaySession> overlays;
    std::unique_ptr<RegionSelectorCoordinator> regionSelector;
    std::unique_ptr<WindowPickerCoordinator> windowPicker;
};

} // namespace framelark
