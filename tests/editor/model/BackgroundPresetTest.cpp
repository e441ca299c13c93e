/*
 * Tests the catalogue of background presets: the fixed gradient and abstract entries, each
 * category's list, and lookup by exact id. It also covers the single entry built from the current
 * desktop picture when a URL for one is passed. That optional URL is threaded through every call;
 * without it, the desktop entry is missing from lists and lookups alike. Presets compare equal by
 * id alone.
 */
#include "editor/model/BackgroundPreset.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// An empty optional means no desktop picture, so there is no desktop entry.
const std::optional<QUrl> noDesktop;

QStringList ids(const std::vector<BackgroundPreset> &presets)
{
    QStringList list;
    for (const auto &p : presets)
        list << p.id;
    return list;
}

} // namespace

TEST(BackgroundPresetTest, CatalogueListsGradientsThenAbstractsThenDesktop)
{
    const QStringList gradients {
        QStringLiteral("gradient_ocean"),
        QStringLiteral("gradient_sunset"),
        QStringLiteral("gradient_aurora"),
        QStringLiteral("gradient_lavender"),
        QStringLiteral("gradient_midnight"),
        QStringLiteral("gradient_forest"),
        QStringLiteral("gradient_rosegold"),
        QStringLiteral("gradient_electric"),
        QStringLiteral("gradient_warm"),
        QStringLiteral("gradient_space"),
        QStringLiteral("gradient_peach"),
        QStringLiteral("gradient_sky"),
        QStringLiteral("gradient_mint"),
        QStringLiteral("gradient_cherry"),
        QStringLiteral("gradient_golden"),
        QStringLiteral("gradient_ocean_deep"),
        QStringLiteral("gradient_purple_haze"),
        QStringLiteral("gradient_copper"),
        QStringLiteral("gradient_ice"),
        QStringLiteral("gradient_charcoal"),
    };
    // The gradients must come back in exactly this order. Solid and nature hold nothing built in,
    // so with no picture the catalogue totals 20 + 2 = 22.
    EXPECT_EQ(ids(BackgroundPreset::presets(PresetCategory::gradient, noDesktop)), gradients);
    EXPECT_EQ(ids(BackgroundPreset::presets(PresetCategory::abstract, noDesktop)),
        (QStringList {QStringLiteral("abstract_mesh"), QStringLiteral("abstract_neon")}));
    EXPECT_TRUE(BackgroundPreset::presets(PresetCategory::solid, noDesktop).empty());
    EXPECT_TRUE(BackgroundPreset::presets(PresetCategory::nature, noDesktop).empty());
    EXPECT_EQ(BackgroundPreset::allPresets(noDesktop).size(), 22u);

    const QUrl picture = QUrl::fromLocalFile(QStringLiteral("/usr/share/backgrounds/my-blue-waves.heic"));
    // Passing a picture adds one entry, last in the full list and the only one under nature.
    const auto all = BackgroundPreset::allPresets(picture);
    ASSERT_EQ(all.size(), 23u);
    EXPECT_EQ(all.back().id, QStringLiteral("wallpaper_current_desktop"));
    EXPECT_EQ(ids(BackgroundPreset::presets(PresetCategory::nature, picture)),
        QStringList {QStringLiteral("wallpaper_current_desktop")});
}

TEST(BackgroundPresetTest, LookupByExactId)
{
    const auto sunset = BackgroundPreset::preset(QStringLiteral("gradient_sunset"), noDesktop);
    ASSERT_TRUE(sunset);
    EXPECT_EQ(sunset->name, QStringLiteral("Sunset"));
    EXPECT_EQ(sunset->category, PresetCategory::gradient);
    const auto *gradient = sunset->style.as<BackgroundStyle::Gradient>();
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->config.type, GradientType::linear(45));
    ASSERT_EQ(gradient->config.stops.size(), 3u);
    EXPECT_EQ(gradient->config.stops[0].location, 0.0);
    EXPECT_EQ(gradient->config.stops[1].location, 0.5);
    EXPECT_EQ(gradient->config.stops[2].location, 1.0);
    EXPECT_EQ(gradient->config.stops[1].color, Color::rgb(1.0, 0.35, 0.5, 1.0));
    EXPECT_EQ(sunset->previewColors,
        (std::vector<Color> {Color::fromHex(QStringLiteral("FF9966")), Color::fromHex(QStringLiteral("FF5980")),
            Color::fromHex(QStringLiteral("8C3B99"))}));

    // Lookup is exact: a different case, the empty id and an unknown id all give nothing. The
    // desktop id resolves only when a picture is passed.
    for (const char *missing : {"Gradient_Sunset", "", "gradient_nope", "wallpaper_current_desktop"})
        EXPECT_FALSE(BackgroundPreset::preset(QString::fromLatin1(missing), noDesktop)) << missing;
}

TEST(BackgroundPresetTest, EntriesWithTheirOwnShape)
{
    const auto aurora = BackgroundPreset::preset(QStringLiteral("gradient_aurora"), noDesktop);
    ASSERT_TRUE(aurora);
    const auto &stops = aurora->style.as<BackgroundStyle::Gradient>()->config.stops;
    ASSERT_EQ(stops.size(), 4u);
    // Aurora's four stops sit at thirds, yet its preview has three colours, so preview colours
    // need not match the stops one for one.
    EXPECT_EQ(stops[1].location, 1.0 / 3.0);
    EXPECT_EQ(aurora->previewColors.size(), 3u);

    const auto space = BackgroundPreset::preset(QStringLiteral("gradient_space"), noDesktop);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->style.as<BackgroundStyle::Gradient>()->config.type, GradientType::radial({0.3, 0.3}));
    EXPECT_EQ(space->style.as<BackgroundStyle::Gradient>()->config.stops[2].color, Color::rgb(0.02, 0.02, 0.05));
}

TEST(BackgroundPresetTest, CurrentDesktopEntry)
{
    // Without a URL, the desktop entry is an empty list rather than a placeholder.
    EXPECT_TRUE(BackgroundPreset::currentDesktopPreset(noDesktop).empty());

    const QUrl picture = QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures/my-blue-waves.heic"));
    const auto entries = BackgroundPreset::currentDesktopPreset(picture);
    ASSERT_EQ(entries.size(), 1u);
    const auto &desktop = entries.front();
    EXPECT_EQ(desktop.id, QStringLiteral("wallpaper_current_desktop"));
    // The display name comes from the file name: the extension is dropped, hyphens become spaces,
    // and each word starts in upper case.
    EXPECT_EQ(desktop.name, QStringLiteral("My Blue Waves"));
    EXPECT_EQ(desktop.category, PresetCategory::nature);
    EXPECT_EQ(desktop.style, BackgroundStyle::wallpaper({WallpaperSource::system(picture)}));
    EXPECT_EQ(desktop.previewColors.size(), 3u);
    EXPECT_EQ(BackgroundPreset::preset(QStringLiteral("wallpaper_current_desktop"), picture), desktop);

    // An empty base name falls back to "Desktop". Only the last extension is dropped, so ".tar"
    // survives. The rest of each word is lowered, so "OCEAN" becomes "Ocean". A name with no
    // extension is used whole, and runs of spaces are kept as they are.
    const struct {
        const char *path;
        const char *name;
    } names[] = {
        {"/p/.heic", "Desktop"},
        {"/p/OCEAN-view.tar.png", "Ocean View.tar"},
        {"/p/dunes", "Dunes"},
        {"/p/two  spaces-x.jpg", "Two  Spaces X"},
    };
    for (const auto &n : names) {
        const auto e = BackgroundPreset::currentDesktopPreset(QUrl::fromLocalFile(QString::fromLatin1(n.path)));
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e.front().name, QString::fromLatin1(n.name)) << n.path;
    }
}

TEST(BackgroundPresetTest, PresetsAreEqualByIdAlone)
{
    auto a = *BackgroundPreset::preset(QStringLiteral("gradient_ocean"), noDesktop);
    auto b = a;
    b.name = QStringLiteral("Something else");
    // Name and style both change, yet the presets stay equal until the id changes.
    b.style = BackgroundStyle::transparent();
    EXPECT_EQ(a, b);
    b.id = QStringLiteral("gradient_sky");
    EXPECT_NE(a, b);
}

TEST(BackgroundPresetTest, CategoryRawValues)
{
    // Category raw values are the plural display labels, matched case-sensitively.
    EXPECT_EQ(fromRawValue<PresetCategory>(QStringLiteral("Gradients")), PresetCategory::gradient);
    EXPECT_EQ(fromRawValue<PresetCategory>(QStringLiteral("gradient")), std::nullopt);
    EXPECT_EQ(allCases<PresetCategory>().size(), 4u);
}
