#pragma once

#include "SettingsTestSupport.h"

#include "fakes/FakeDesktopPictures.h"
#include "fakes/FakeScreens.h"
#include "fakes/FakeUpdater.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "settings/CaptureShortcuts.h"
#include "settings/PreferencesView.h"
#include "settings/TilePictures.h"


#include <memory>

namespace framelark::test {

// What a Preferences page works on: settings in a file of their own, an
// update backend in memory, and desktop pictures a test sets per screen.
struct PreferencesFixture {
    PreferencesFixture()
    {
        ScreenInfo left;
        left.id = 1;
        left.name = QStringLiteral("DP-1");
        left.logicalGeometry = left.nativeGeometry = QRect(0, 0, 1920, 1080);
        left.isPrimary = true;
        ScreenInfo right = left;
        right.id = 2;
        right.name = QStringLiteral("DP-2");
        right.logicalGeometry = right.nativeGeometry = QRect(1920, 0, 1920, 1080);
        right.isPrimary = false;
        screens.list = {left, right};
    }

    SettingsFile file;
    std::unique_ptr<ExportSettings> settings = file.open();
    FakeUpdater updater;
    FakeDesktopPictures pictures;
    FakeScreens screens;
    SystemWallpaperDiscovery discovery {pictures, screens};
    TilePictures tiles;
    CaptureShortcuts shortcuts;

    // The whole window with the given pages from outside.
    std::unique_ptr<PreferencesView> window(PreferencesView::Pages pages = {})
    {
        return std::make_unique<PreferencesView>(*settings, updater, discovery, tiles, shortcuts, std::move(pages));
    }
};

} // namespace framelark::test
