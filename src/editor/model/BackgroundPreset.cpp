/*
 * Builds the background presets: a fixed list of gradient rows made once, plus at most one preset
 * for the current desktop picture when a URL is given. allPresets joins the two with the desktop
 * preset last. preset and presets search that joined list, so each lookup rebuilds it from the
 * cached built-ins and the URL passed in.
 */
#include "editor/model/BackgroundPreset.h"

namespace framelark {

namespace {

// One built-in row: `stops` feed the gradient, while `preview` holds separate hex swatches for the
// preset, so the two lists are independent.
struct Entry {
    const char *id;
    const char *name;
    PresetCategory category;
    GradientType type;
    std::vector<Color> stops;
    std::vector<const char *> preview;
};

// Shorthand for Color::rgb with the given components and a fourth argument of 1.0, to keep the
// table rows short.
Color c(double red, double green, double blue)
{
    return Color::rgb(red, green, blue, 1.0);
}

// Parses each swatch with Color::fromFlexibleHex in input order; an empty list gives an empty
// result.
std::vector<Color> colorsFromHex(const std::vector<const char *> &hexes)
{
    std::vector<Color> colors;
    for (const char *hex : hexes)
        colors.push_back(Color::fromFlexibleHex(QString::fromLatin1(hex)));
    return colors;
}

std::vector<BackgroundPreset> makeBuiltIn()
{
    using T = GradientType;
    const auto g = PresetCategory::gradient;
    const auto a = PresetCategory::abstract;
    const Entry entries[] = {
        {"gradient_ocean", "Ocean Breeze", g, T::linear(135),
            {c(0.29, 0.62, 0.74), c(0.17, 0.48, 0.63), c(0.1, 0.32, 0.5)}, {"4A9FBE", "2B7BA0", "1A5180"}},
        {"gradient_sunset", "Sunset", g, T::linear(45), {c(1.0, 0.6, 0.4), c(1.0, 0.35, 0.5), c(0.55, 0.23, 0.6)},
            {"FF9966", "FF5980", "8C3B99"}},
        {"gradient_aurora", "Aurora", g, T::linear(180),
            {c(0.06, 0.09, 0.16), c(0.13, 0.33, 0.33), c(0.2, 0.8, 0.6), c(0.4, 0.85, 0.75)},
            {"0F172A", "215454", "33CC99"}},
        {"gradient_lavender", "Lavender Dream", g, T::linear(120),
            {c(0.55, 0.35, 0.8), c(0.75, 0.55, 0.9), c(0.95, 0.75, 0.95)}, {"8C59CC", "BF8CE6", "F2BFF2"}},
        {"gradient_midnight", "Midnight", g, T::linear(180),
            {c(0.04, 0.05, 0.1), c(0.08, 0.12, 0.22), c(0.12, 0.18, 0.3)}, {"0A0D1A", "141F38", "1F2E4D"}},
        {"gradient_forest", "Forest Mist", g, T::linear(160),
            {c(0.1, 0.2, 0.15), c(0.2, 0.4, 0.3), c(0.35, 0.55, 0.45)}, {"1A3326", "33664D", "598C73"}},
        {"gradient_rosegold", "Rose Gold", g, T::radial({0.5, 0.5}),
            {c(1.0, 0.85, 0.75), c(0.92, 0.65, 0.6), c(0.7, 0.4, 0.45)}, {"FFD9BF", "EBA699", "B36673"}},
        {"gradient_electric", "Electric Blue", g, T::linear(135),
            {c(0.0, 0.4, 1.0), c(0.0, 0.6, 1.0), c(0.3, 0.8, 1.0)}, {"0066FF", "0099FF", "4DCCFF"}},
        {"gradient_warm", "Warm Glow", g, T::radial({0.5, 0.6}),
            {c(1.0, 0.95, 0.85), c(1.0, 0.8, 0.5), c(0.95, 0.6, 0.3)}, {"FFF2D9", "FFCC80", "F2994D"}},
        {"gradient_space", "Deep Space", g, T::radial({0.3, 0.3}),
            {c(0.15, 0.1, 0.25), c(0.08, 0.05, 0.15), c(0.02, 0.02, 0.05)}, {"261A40", "140D26", "05050D"}},
        {"gradient_peach", "Peach Cream", g, T::linear(135),
            {c(1.0, 0.87, 0.76), c(1.0, 0.73, 0.65), c(0.98, 0.6, 0.55)}, {"FFDEC2", "FFBAA6", "FA998C"}},
        {"gradient_sky", "Sky Blue", g, T::linear(180), {c(0.53, 0.81, 0.98), c(0.35, 0.65, 0.9), c(0.25, 0.5, 0.8)},
            {"87CEFA", "59A6E6", "4080CC"}},
        {"gradient_mint", "Mint Fresh", g, T::linear(160), {c(0.6, 0.92, 0.78), c(0.4, 0.85, 0.7), c(0.3, 0.75, 0.6)},
            {"99EBC7", "66D9B3", "4DBF99"}},
        {"gradient_cherry", "Cherry Blossom", g, T::linear(120),
            {c(1.0, 0.72, 0.77), c(1.0, 0.55, 0.65), c(0.95, 0.4, 0.55)}, {"FFB7C5", "FF8CA6", "F2668C"}},
        {"gradient_golden", "Golden Hour", g, T::linear(45), {c(1.0, 0.85, 0.4), c(1.0, 0.7, 0.3), c(0.95, 0.55, 0.25)},
            {"FFD966", "FFB34D", "F28C40"}},
        {"gradient_ocean_deep", "Ocean Deep", g, T::linear(180),
            {c(0.05, 0.2, 0.35), c(0.08, 0.3, 0.5), c(0.15, 0.45, 0.65)}, {"0D3359", "144D80", "2673A6"}},
        {"gradient_purple_haze", "Purple Haze", g, T::radial({0.5, 0.5}),
            {c(0.8, 0.6, 0.95), c(0.6, 0.35, 0.85), c(0.4, 0.2, 0.7)}, {"CC99F2", "9959D9", "6633B3"}},
        {"gradient_copper", "Copper Tone", g, T::linear(135),
            {c(0.85, 0.6, 0.4), c(0.75, 0.45, 0.3), c(0.6, 0.35, 0.25)}, {"D99966", "BF734D", "995940"}},
        {"gradient_ice", "Ice Blue", g, T::linear(180), {c(0.85, 0.95, 1.0), c(0.7, 0.88, 0.98), c(0.55, 0.8, 0.95)},
            {"D9F2FF", "B3E0FA", "8CCCF2"}},
        {"gradient_charcoal", "Charcoal", g, T::linear(180),
            {c(0.15, 0.15, 0.18), c(0.22, 0.22, 0.25), c(0.3, 0.3, 0.33)}, {"26262E", "383840", "4D4D54"}},
        {"abstract_mesh", "Mesh Gradient", a, T::radial({0.7, 0.3}),
            {c(0.98, 0.45, 0.55), c(0.55, 0.35, 0.95), c(0.25, 0.5, 0.95)}, {"FA738C", "8C59F2", "4080F2"}},
        {"abstract_neon", "Neon Glow", a, T::linear(45), {c(0.05, 0.05, 0.1), c(0.0, 0.8, 1.0), c(1.0, 0.0, 0.8)},
            {"0D0D1A", "00CCFF", "FF00CC"}},
    };

    // Every row must use T::linear or T::radial: a type that is not Radial is read as Linear
    // through as<Linear>() and dereferenced.
    std::vector<BackgroundPreset> presets;
    for (const Entry &e : entries) {
        GradientConfig gradient;
        if (const auto *radial = e.type.as<GradientType::Radial>())
            gradient = GradientConfig::radial(e.stops, radial->center);
        else
            gradient = GradientConfig::linear(e.stops, e.type.as<GradientType::Linear>()->angle);
        presets.push_back({QString::fromLatin1(e.id), QString::fromLatin1(e.name), e.category,
            BackgroundStyle::gradient(gradient), colorsFromHex(e.preview)});
    }
    return presets;
}

const std::vector<BackgroundPreset> &builtInPresets()
{
    // A function-local static, so makeBuiltIn runs once, on the first call, and later calls return
    // the same vector.
    static const std::vector<BackgroundPreset> presets = makeBuiltIn();
    return presets;
}

// "my-blue-waves.heic" -> "My Blue Waves": the file name without its last
// extension, dashes as spaces, each word capitalised.
QString displayName(const QUrl &url)
{
    QString name = url.fileName();
    // Only the last dot counts, so "a.b.png" ends as "A.b", and a name whose only dot comes first,
    // such as ".config", becomes empty.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    name.replace(u'-', u' ');
    // Any space, including the ones dashes became, starts a new word, and later letters of a word
    // are lowered, so "MY-photo" becomes "My Photo".
    bool wordStart = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name.at(i);
        if (ch.isSpace()) {
            wordStart = true;
            continue;
        }
        name[i] = wordStart ? ch.toUpper() : ch.toLower();
        wordStart = false;
    }
    // An empty result, from a URL with no file name or a name like ".config", falls back to
    // "Desktop".
    return name.isEmpty() ? QStringLiteral("Desktop") : name;
}

} // namespace

std::vector<BackgroundPreset> BackgroundPreset::currentDesktopPreset(const std::optional<QUrl> &currentDesktopPicture)
{
    // No desktop picture gives an empty vector, so callers can append the result without checking.
    if (!currentDesktopPicture)
        return {};
    // Among all presets only this one is in the nature category; it shows a wallpaper from the
    // system source instead of a gradient, and its preview swatches are the same whatever the
    // picture.
    return {{currentDesktopId(), displayName(*currentDesktopPicture), PresetCategory::nature,
        BackgroundStyle::wallpaper({WallpaperSource::system(*currentDesktopPicture)}),
        colorsFromHex({"4A9FBE", "8BA3B8", "6BA4D1"})}};
}

std::vector<BackgroundPreset> BackgroundPreset::allPresets(const std::optional<QUrl> &currentDesktopPicture)
{
    // Copies the cached built-ins so that the desktop preset can be appended without touching the
    // cache.
    std::vector<BackgroundPreset> presets = builtInPresets();
    for (auto &desktop : currentDesktopPreset(currentDesktopPicture))
        presets.push_back(std::move(desktop));
    return presets;
}

std::optional<BackgroundPreset> BackgroundPreset::preset(
    const QString &id, const std::optional<QUrl> &currentDesktopPicture)
{
    // Returns the first preset whose id matches, searching the built-ins before the desktop
    // preset; none when no id matches.
    for (auto &preset : allPresets(currentDesktopPicture)) {
        if (preset.id == id)
            return preset;
    }
    return std::nullopt;
}

std::vector<BackgroundPreset> BackgroundPreset::presets(
    PresetCategory category, const std::optional<QUrl> &currentDesktopPicture)
{
    std::vector<BackgroundPreset> found;
    // Moves matches out of the temporary list in order; since only the desktop preset is in
    // nature, presets(nature) returns at most that one.
    for (auto &preset : allPresets(currentDesktopPicture)) {
        if (preset.category == category)
            found.push_back(std::move(preset));
    }
    return found;
}

} // namespace framelark
