/*
 * Checks how the export settings turn the stored default-background fields into a BackgroundStyle.
 * Each case stores a type, preset id, colour hex and wallpaper URLs, with the desktop's picture
 * coming from the lookup given to SettingsFile::open, then compares the resolved style. Other
 * tests cover the defaults of fresh settings and count how often the lookup is called.
 */
#include "editor/model/BackgroundPreset.h"
#include "settings/ExportSettings.h"
#include "settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::SettingsFile;

namespace {

// An unknown id fails the current test and gives transparent, so the comparison fails plainly
// instead of reading an empty optional.
BackgroundStyle presetStyle(const char *id, std::optional<QUrl> desktop = std::nullopt)
{
    const auto preset = BackgroundPreset::preset(QString::fromLatin1(id), desktop);
    EXPECT_TRUE(preset) << id;
    return preset ? preset->style : BackgroundStyle::transparent();
}

} // namespace

TEST(DefaultBackgroundTest, EveryTypeResolvesToItsBackground)
{
    const QUrl stored = QUrl::fromLocalFile(QStringLiteral("/pictures/stored.png"));
    const QUrl custom = QUrl::fromLocalFile(QStringLiteral("/pictures/custom.jpg"));
    const QUrl desktop = QUrl::fromLocalFile(QStringLiteral("/usr/share/backgrounds/desktop-hills.jpg"));
    const BackgroundStyle sunset = presetStyle("gradient_sunset");
    // Sunset is the fallback several cases expect, so the rest means nothing unless it resolves to
    // a gradient.
    ASSERT_TRUE(sunset.is<BackgroundStyle::Gradient>());

    const struct {
        const char *type;
        const char *presetId;
        const char *hex;
        std::optional<QUrl> systemWallpaper;
        std::optional<QUrl> customWallpaper;
        std::optional<QUrl> desktopPicture;
        // The rows show the rules: "none" ignores every other field; a hex may carry "#" or three
        // digits ("FFF" is white); a system wallpaper takes the stored URL, else the desktop's
        // picture, else sunset; a custom wallpaper without a URL gives sunset; types and preset
        // ids match exactly, so "Gradient" and "SolidColor" fall to the preset, and
        // "Gradient_Ocean" is unknown and gives sunset; the current-desktop preset gives the
        // desktop's picture or, without one, sunset.
        BackgroundStyle expected;
    } cases[] = {
        {"none", "gradient_ocean", "000000", stored, custom, desktop, BackgroundStyle::transparent()},
        {"solidColor", "gradient_ocean", "#000000", {}, {}, {}, BackgroundStyle::solid(Color::black())},
        {"solidColor", "gradient_ocean", "1A2B3C", {}, {}, {},
            BackgroundStyle::solid(Color::rgb(0x1A / 255.0, 0x2B / 255.0, 0x3C / 255.0))},
        {"solidColor", "gradient_ocean", "FFF", {}, {}, {}, BackgroundStyle::solid(Color::white())},
        {"systemWallpaper", "gradient_ocean", "000000", stored, {}, desktop,
            BackgroundStyle::wallpaper({WallpaperSource::system(stored)})},
        {"systemWallpaper", "gradient_ocean", "000000", {}, {}, desktop,
            BackgroundStyle::wallpaper({WallpaperSource::system(desktop)})},
        {"systemWallpaper", "gradient_ocean", "000000", {}, custom, {}, sunset},
        {"customWallpaper", "gradient_ocean", "000000", stored, custom, desktop,
            BackgroundStyle::wallpaper({WallpaperSource::custom(custom)})},
        {"customWallpaper", "gradient_ocean", "000000", stored, {}, desktop, sunset},
        {"gradient", "gradient_ocean", "000000", {}, {}, {}, presetStyle("gradient_ocean")},
        {"Gradient", "abstract_neon", "000000", {}, {}, {}, presetStyle("abstract_neon")},
        {"SolidColor", "gradient_mint", "000000", {}, {}, {}, presetStyle("gradient_mint")},
        {"gradient", "Gradient_Ocean", "000000", {}, {}, {}, sunset},
        {"gradient", "wallpaper_current_desktop", "000000", {}, {}, desktop,
            BackgroundStyle::wallpaper({WallpaperSource::system(desktop)})},
        {"gradient", "wallpaper_current_desktop", "000000", {}, {}, {}, sunset},
    };
    for (const auto &c : cases) {
        SettingsFile file;
        // The lambda is the desktop lookup, answering with this case's picture or none.
        auto settings = file.open([&] { return c.desktopPicture; });
        settings->setDefaultBackgroundType(QString::fromLatin1(c.type));
        settings->setDefaultBackgroundPresetId(QString::fromLatin1(c.presetId));
        settings->setDefaultBackgroundColorHex(QString::fromLatin1(c.hex));
        settings->setSystemWallpaperURL(c.systemWallpaper);
        settings->setCustomWallpaperURL(c.customWallpaper);
        EXPECT_EQ(settings->defaultBackgroundStyle(), c.expected)
            << c.type << " " << c.presetId << " got " << settings->defaultBackgroundStyle().description().toStdString();
    }
}

TEST(DefaultBackgroundTest, InitialSettingsGiveNoBackgroundAndTheirDocumentDefaults)
{
    SettingsFile file;
    auto settings = file.open();
    EXPECT_EQ(settings->defaultBackgroundStyle(), BackgroundStyle::transparent());
    EXPECT_EQ(settings->documentDefaults(), DocumentDefaults {});

    // With no preset id set, the gradient type resolves to the sunset preset.
    settings->setDefaultBackgroundType(QStringLiteral("gradient"));
    settings->setDefaultPadding(32);
    settings->setDefaultAutoBalance(true);
    settings->setDefaultCornerRadius(8);
    settings->setDefaultShadowEnabled(true);
    settings->setDefaultShadowBlur(15);
    settings->setDefaultShadowOpacity(0.4f);
    const DocumentDefaults expected {presetStyle("gradient_sunset"), 32, true, 8, true, 15, 0.4f};
    EXPECT_EQ(settings->documentDefaults(), expected);
}

// Only the backgrounds that show the desktop's picture ask the desktop for
// it: every other one is made without a word to the desktop's tools.
TEST(DefaultBackgroundTest, OnlyTheDesktopsPictureAsksForIt)
{
    // A lookup happens only for the current-desktop preset under the gradient type and for the
    // system-wallpaper type; the same preset id under "none", an unknown preset and a custom
    // wallpaper without a URL ask nothing.
    const struct {
        const char *type;
        const char *presetId;
        int lookups;
    } cases[] = {
        {"gradient", "gradient_ocean", 0},
        {"gradient", "no_such_preset", 0},
        {"none", "wallpaper_current_desktop", 0},
        {"customWallpaper", "gradient_ocean", 0},
        {"gradient", "wallpaper_current_desktop", 1},
        {"systemWallpaper", "gradient_ocean", 1},
    };
    for (const auto &c : cases) {
        int lookups = 0;
        SettingsFile file;
        auto settings = file.open([&]() -> std::optional<QUrl> {
            ++lookups;
            return std::nullopt;
        });
        settings->setDefaultBackgroundType(QString::fromLatin1(c.type));
        settings->setDefaultBackgroundPresetId(QString::fromLatin1(c.presetId));
        // The result is dropped; only the number of lookups it caused is checked.
        settings->defaultBackgroundStyle();
        EXPECT_EQ(lookups, c.lookups) << c.type << " " << c.presetId;
    }
}
