/*
 * Models the canvas background as a closed set of five cases held in one std::variant, each case a
 * small struct that carries only its own settings. Static factories wrap a payload into the
 * variant, and is() and as() query the held case without throwing. Defaulted equality compares the
 * case first and then its payload.
 */
#pragma once

#include "core/Color.h"
#include "editor/model/BlurIntensity.h"
#include "editor/model/GradientConfig.h"
#include "editor/model/WallpaperConfig.h"

#include <QString>

#include <variant>

namespace framelark {

// The background of the canvas around the screenshot.
struct BackgroundStyle {
    struct Solid {
        Color color;
        bool operator==(const Solid &) const = default;
    };
    struct Gradient {
        GradientConfig config;
        bool operator==(const Gradient &) const = default;
    };
    struct Wallpaper {
        WallpaperConfig config;
        bool operator==(const Wallpaper &) const = default;
    };
    // The only payload is the strength, which defaults to medium.
    struct Blurred {
        BlurIntensity intensity = BlurIntensity::medium;
        bool operator==(const Blurred &) const = default;
    };
    // No background at all.
    struct Transparent {
        bool operator==(const Transparent &) const = default;
    };

    // A default-constructed style is Transparent, the same as transparent().
    std::variant<Solid, Gradient, Wallpaper, Blurred, Transparent> value = Transparent {};

    static BackgroundStyle solid(const Color &color) { return {Solid {color}}; }
    static BackgroundStyle gradient(const GradientConfig &config) { return {Gradient {config}}; }
    static BackgroundStyle wallpaper(const WallpaperConfig &config) { return {Wallpaper {config}}; }
    static BackgroundStyle blurred(BlurIntensity intensity) { return {Blurred {intensity}}; }
    static BackgroundStyle transparent() { return {Transparent {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    // Returns null when another case is held, so callers test and read in one step.
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    // The case and its payload in one line, for traces and log lines.
    QString description() const;

    bool operator==(const BackgroundStyle &) const = default;
};

} // namespace framelark
