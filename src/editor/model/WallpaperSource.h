#pragma once

#include <QUrl>

#include <variant>

namespace framelark {

// Where a wallpaper picture comes from: a desktop picture of the system or a
// picture the user imported.
struct WallpaperSource {
    struct System {
        QUrl url;
        bool operator==(const System &) const = default;
    };
    struct Custom {
        QUrl url;
        bool operator==(const Custom &) const = default;
    };

    std::variant<System, Custom> value = System {};

    static WallpaperSource system(const QUrl &url) { return {System {url}}; }
    static WallpaperSource custom(const QUrl &url) { return {Custom {url}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    QUrl url() const
    {
        return std::visit([](const auto &c) { return c.url; }, value);
    }

    bool operator==(const WallpaperSource &) const = default;
};

} // namespace framelark
