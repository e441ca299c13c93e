#include "settings/ExportSettings.h"

#include "editor/model/BackgroundPreset.h"
#include "platform/StoredSetting.h"
#include "settings/SettingsLogging.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace framelark {

namespace {

constexpr qsizetype maxPrefixBytes = 200;

QString initialSaveFolderPath()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::homePath() : desktop;
}

// The retention period is never moved to the end of its range that would
// make the cleanup delete more than the user chose: 0 or less (a hand edit)
// keeps every capture, a number above the range (7 to 90 days) stays as it
// is, and one between 1 and the shortest period becomes that period, which
// keeps more.
qint64 retentionDays(qint64 value)
{
    if (value < 1)
        return ExportSettings::keepHistoryForever;
    return std::max(value, qint64(7));
}

// One setting of the object: its property, the member that holds it, the
// signal of its changes and the stored setting (key, initial value, range).
// Loading, saving, the ranges and the signals all go by these rows.
template<typename T, typename Signal, typename Rule> struct Setting {
    const char *property;
    T ExportSettings::*member;
    Signal changed;
    StoredSetting<T, Rule> stored;
};

} // namespace

const auto &ExportSettings::settingsTable()
{
    using S = ExportSettings;
    // In the order they are loaded and written. The ranges are the ones the
    // Preferences pages offer; the JPEG quality takes the encoder's whole
    // range. A value outside is taken as the nearest end, so an infinite
    // delay never becomes a countdown that does not end.
    static const auto table = std::tuple {
        Setting {"saveFolder", &S::m_saveFolder, &S::saveFolderChanged,
            StoredSetting {"exportSaveFolder", QUrl::fromLocalFile(initialSaveFolderPath())}},
        Setting {"defaultFormat", &S::m_defaultFormat, &S::defaultFormatChanged,
            StoredSetting {"exportDefaultFormat", ImageFormat(ImageFormat::png)}},
        Setting {"jpegQuality", &S::m_jpegQuality, &S::jpegQualityChanged,
            StoredSetting {"exportJpegQuality", 0.9, Within {0, 1}}},
        Setting {"showNotificationOnSave", &S::m_showNotificationOnSave, &S::showNotificationOnSaveChanged,
            StoredSetting {"exportShowNotification", true}},
        Setting {"openAfterSave", &S::m_openAfterSave, &S::openAfterSaveChanged,
            StoredSetting {"exportOpenAfterSave", false}},
        Setting {"filenamePrefix", &S::m_filenamePrefix, &S::filenamePrefixChanged,
            StoredSetting {"exportFilenamePrefix", QStringLiteral("Corvalink")}},
        Setting {"showFloatingThumbnail", &S::m_showFloatingThumbnail, &S::showFloatingThumbnailChanged,
            StoredSetting {"exportShowFloatingThumbnail", true}},
        Setting {"autoDismissDelay", &S::m_autoDismissDelay, &S::autoDismissDelayChanged,
            StoredSetting {"exportAutoDismissDelay", 0.0, Within {0, 30}}},
        Setting {"autoCopyToClipboard", &S::m_autoCopyToClipboard, &S::autoCopyToClipboardChanged,
            StoredSetting {"exportAutoCopyToClipboard", false}},
        Setting {"showEditorAfterCapture", &S::m_showEditorAfterCapture, &S::showEditorAfterCaptureChanged,
            StoredSetting {"exportShowEditorAfterCapture", false}},
        Setting {"defaultBackgroundType", &S::m_defaultBackgroundType, &S::defaultBackgroundTypeChanged,
            StoredSetting {"defaultBackgroundType", QStringLiteral("none")}},
        Setting {"defaultBackgroundPresetId", &S::m_defaultBackgroundPresetId, &S::defaultBackgroundPresetIdChanged,
            StoredSetting {"defaultBackgroundPresetId", QStringLiteral("gradient_sunset")}},
        Setting {"defaultBackgroundColorHex", &S::m_defaultBackgroundColorHex, &S::defaultBackgroundColorHexChanged,
            StoredSetting {"defaultBackgroundColorHex", QStringLiteral("FFFFFF")}},
        Setting {"systemWallpaperURL", &S::m_systemWallpaperURL, &S::systemWallpaperURLChanged,
            StoredSetting {"systemWallpaperPath", std::optional<QUrl>()}},
        Setting {"customWallpaperURL", &S::m_customWallpaperURL, &S::customWallpaperURLChanged,
            StoredSetting {"customWallpaperPath", std::optional<QUrl>()}},
        Setting {"defaultPadding", &S::m_defaultPadding, &S::defaultPaddingChanged,
            StoredSetting {"defaultPadding", 0.0, Within {0, 300}}},
        Setting {"defaultAutoBalance", &S::m_defaultAutoBalance, &S::defaultAutoBalanceChanged,
            StoredSetting {"defaultAutoBalance", false}},
        Setting {"defaultCornerRadius", &S::m_defaultCornerRadius, &S::defaultCornerRadiusChanged,
            StoredSetting {"defaultCornerRadius", 0.0, Within {0, 50}}},
        Setting {"defaultShadowEnabled", &S::m_defaultShadowEnabled, &S::defaultShadowEnabledChanged,
            StoredSetting {"defaultShadowEnabled", false}},
        Setting {"defaultShadowBlur", &S::m_defaultShadowBlur, &S::defaultShadowBlurChanged,
            StoredSetting {"defaultShadowBlur", 0.0, Within {0, 50}}},
        Setting {"defaultShadowOpacity", &S::m_defaultShadowOpacity, &S::defaultShadowOpacityChanged,
            StoredSetting {"defaultShadowOpacity", DocumentDefaults::visibleShadowOpacity, Within {0, 1}}},
        Setting {
            "historyEnabled", &S::m_historyEnabled, &S::historyEnabledChanged, StoredSetting {"historyEnabled", true}},
        Setting {"historyRetentionDays", &S::m_historyRetentionDays, &S::historyRetentionDaysChanged,
            StoredSetting {"historyRetentionDays", qint64(30), retentionDays}},
    };
    return table;
}

template<typename Visit> void ExportSettings::forEachSetting(Visit &&visit)
{
    std::apply([&](const auto &...setting) { (visit(setting), ...); }, settingsTable());
}

ExportSettings::ExportSettings(SettingsWriter *settings, WallpaperLookup currentWallpaper, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_currentWallpaper(std::move(currentWallpaper))
{
    forEachSetting([this](const auto &setting) { this->*setting.member = setting.stored.initial; });
    // The table is made once; the folder is looked up for each settings
    // object, whose home or pictures folder may differ from the first's.
    m_saveFolder = QUrl::fromLocalFile(initialSaveFolderPath());
    if (m_settings)
        load();
}

ExportSettings::~ExportSettings() = default;

void ExportSettings::load()
{
    // Look everything up first: assigning writes every key, which must not
    // overwrite a value before it has been read.
    std::vector<std::function<void()>> found;
    forEachSetting([this, &found](const auto &setting) {
        if (auto value = setting.stored.storedIn(*m_settings, lcSettings()))
            found.push_back([this, &setting, value = std::move(*value)] { take(setting, value); });
    });
    if (found.empty())
        return;

    // Assign in key order; the one save at the end leaves every key stored
    // with the value the object now holds.
    m_loading = true;
    for (const auto &assign : found)
        assign();
    m_loading = false;
    save();
}

void ExportSettings::save()
{
    if (m_loading || !m_settings)
        return;
    SettingsWriter::Values values;
    forEachSetting(
        [this, &values](const auto &setting) { values.append(setting.stored.entry(this->*setting.member)); });
    // Handed to the writer: a slider dragged stores a value at every step,
    // and the disk is not waited for on the main thread.
    m_settings->write(values);
}

bool ExportSettings::flush()
{
    return !m_settings || m_settings->flush();
}

template<typename Row, typename T> void ExportSettings::take(const Row &setting, T value)
{
    if constexpr (std::is_floating_point_v<T>) {
        // Not a number: the setting keeps the value it had.
        if (std::isnan(value)) {
            qCWarning(lcSettings) << "Ignoring a value that is not a number for" << setting.property;
            return;
        }
    }
    T &field = this->*setting.member;
    value = setting.stored.taken(value);
    const bool isChange = !(field == value);
    field = value;
    save();
    if (isChange)
        emit(this->*setting.changed)(field);
}

template<typename T> void ExportSettings::assign(T ExportSettings::*member, const T &value)
{
    forEachSetting([&](const auto &setting) {
        if constexpr (std::is_same_v<decltype(setting.member), T ExportSettings::*>) {
            if (setting.member == member)
                take(setting, value);
        }
    });
}

// The kinds of the settings, for the setters in the header.
template void ExportSettings::assign(QUrl ExportSettings::*, const QUrl &);
template void ExportSettings::assign(ImageFormat ExportSettings::*, const ImageFormat &);
template void ExportSettings::assign(double ExportSettings::*, const double &);
template void ExportSettings::assign(float ExportSettings::*, const float &);
template void ExportSettings::assign(bool ExportSettings::*, const bool &);
template void ExportSettings::assign(qint64 ExportSettings::*, const qint64 &);
template void ExportSettings::assign(QString ExportSettings::*, const QString &);
template void ExportSettings::assign(std::optional<QUrl> ExportSettings::*, const std::optional<QUrl> &);

void ExportSettings::setDefaultShadowEnabled(bool value)
{
    if (value && !m_defaultShadowEnabled && !(m_defaultShadowOpacity > 0))
        setDefaultShadowOpacity(DocumentDefaults::visibleShadowOpacity);
    assign(&ExportSettings::m_defaultShadowEnabled, value);
}

QString ExportSettings::generateFilename(std::optional<ImageFormat> format) const
{
    return generateFilename(format, QDateTime::currentDateTime());
}

QString ExportSettings::generateFilename(std::optional<ImageFormat> format, const QDateTime &now) const
{
    const ImageFormat chosen = format.value_or(m_defaultFormat);
    return safeFilenamePrefix(m_filenamePrefix) + u'_' + now.toLocalTime().toString(u"dd_MM_yyyy_HH_mm_ss") + u'.'
        + chosen.fileExtension();
}

BackgroundStyle ExportSettings::defaultBackgroundStyle() const
{
    const auto currentWallpaper
        = [this]() -> std::optional<QUrl> { return m_currentWallpaper ? m_currentWallpaper() : std::nullopt; };
    const auto sunset = [&] {
        const auto preset = BackgroundPreset::preset(QStringLiteral("gradient_sunset"), std::nullopt);
        Q_ASSERT(preset);
        return preset ? preset->style : BackgroundStyle::transparent();
    };

    const QString &type = m_defaultBackgroundType;
    if (type == u"none")
        return BackgroundStyle::transparent();
    if (type == u"solidColor")
        return BackgroundStyle::solid(Color::fromHex(m_defaultBackgroundColorHex));
    if (type == u"systemWallpaper") {
        if (const auto url = m_systemWallpaperURL ? m_systemWallpaperURL : currentWallpaper())
            return BackgroundStyle::wallpaper({WallpaperSource::system(*url)});
        return sunset();
    }
    if (type == u"customWallpaper") {
        if (m_customWallpaperURL)
            return BackgroundStyle::wallpaper({WallpaperSource::custom(*m_customWallpaperURL)});
        return sunset();
    }
    // Only the preset of the desktop's own picture asks the desktop for it.
    const bool desktopPicture = m_defaultBackgroundPresetId == BackgroundPreset::currentDesktopId();
    if (const auto preset
        = BackgroundPreset::preset(m_defaultBackgroundPresetId, desktopPicture ? currentWallpaper() : std::nullopt))
        return preset->style;
    return sunset();
}

DocumentDefaults ExportSettings::documentDefaults() const
{
    return {defaultBackgroundStyle(), m_defaultPadding, m_defaultAutoBalance, m_defaultCornerRadius,
        m_defaultShadowEnabled, m_defaultShadowBlur, m_defaultShadowOpacity};
}

QString ExportSettings::safeFilenamePrefix(const QString &prefix)
{
    QString safe;
    safe.reserve(prefix.size());
    for (QChar c : prefix) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            safe.append(u'_');
        else
            safe.append(c);
    }
    qsizetype dots = 0;
    while (dots < safe.size() && safe.at(dots) == u'.')
        ++dots;
    safe.remove(0, dots);

    // File names hold at most 255 bytes; keep room for the date, a
    // distinguishing number and the extension.
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < safe.size()) {
        const bool pair = safe.at(end).isHighSurrogate() && end + 1 < safe.size() && safe.at(end + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(safe.at(end), safe.at(end + 1)) : safe.at(end).unicode();
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + length > maxPrefixBytes)
            break;
        bytes += length;
        end += pair ? 2 : 1;
    }
    safe.truncate(end);
    return safe;
}

} // namespace framelark
