#pragma once

#include "core/Color.h"
#include "editor/model/BackgroundStyle.h"
#include "editor/model/PresetCategory.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace framelark {

// One entry of the background catalogue: a style to render and the colours of
// its thumbnail.
//
// The catalogue is the built-in gradients followed, when the desktop has one,
// by the current desktop picture. That picture is asked of the desktop by the
// caller and handed in, so looking up the catalogue never touches the platform.
struct BackgroundPreset {
    QString id; // stable key, stored in the settings
    QString name;
    PresetCategory category = PresetCategory::gradient;
    BackgroundStyle style;
    std::vector<Color> previewColors;

    // Entries are the same entry when their ids are.
    bool operator==(const BackgroundPreset &other) const { return id == other.id; }

    static std::vector<BackgroundPreset> allPresets(const std::optional<QUrl> &currentDesktopPicture);
    static std::optional<BackgroundPreset> preset(const QString &id, const std::optional<QUrl> &currentDesktopPicture);
    static std::vector<BackgroundPreset> presets(
        PresetCategory category, const std::optional<QUrl> &currentDesktopPicture);
    // Zero or one entries: the desktop picture, when there is one.
    static std::vector<BackgroundPreset> currentDesktopPreset(const std::optional<QUrl> &currentDesktopPicture);
    // The id of the preset of the desktop's own picture, the one preset that
    // needs it.
    static QString currentDesktopId() { return QStringLiteral("wallpaper_current_desktop"); }
};

} // namespace framelark
