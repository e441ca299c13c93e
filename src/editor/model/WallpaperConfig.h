/*
 * The wallpaper setting holds only where its picture comes from.
 */
#pragma once

#include "editor/model/WallpaperSource.h"

namespace framelark {

struct WallpaperConfig {
    WallpaperSource source;

    bool operator==(const WallpaperConfig &) const = default;
};

} // namespace framelark
