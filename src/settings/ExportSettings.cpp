#include "settings/ExportSettings.h"

#include "core/StoredValues.h"
#include "editor/model/BackgroundPreset.h"
#include "platform/SystemWallpaperDiscovery.h"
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

std::nullopt_t damaged(const char *key, const QVariant &v)
{
    qCWarning(lcSettings) << "Ignoring damaged setting" << key << v;
    return std::nullopt;
}

// Reading a stored value, by the kind of its setting: the configuration file
// keeps every value as text, so numbers and Booleans written by hand or by an
// older version come back as text and are converted here. A value that cannot
// be read as its kind is reported and left out, so the setting keeps the value
// it has; so is an empty text.
template<typename T> struct Stored;

std::optional<QString> storedText(const QSettings &store, const char *key)
{
    const QVariant v = store.value(QLatin1String(key));
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString || isStoredNumber(v))
        return v.toString();
    return damaged(key, v);
}

template<> struct Stored<QString> {
    static std::optional<QString> read(const QSettings &store, const char *key)
    {
        auto s = storedText(store, key);
        if (!s || s->isEmpty())
            return std::nullopt;
        return s;
    }
    static QVariant written(const QString &value) { return value; }
};

template<> struct Stored<double> {
    static std::optional<double> read(const QSettings &store, const char *key)
    {
        const QVariant v = store.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        // Infinities are brought into range like any other number out of it.
        if (const auto d = storedNumber(v))
            return d;
        return damaged(key, v);
    }
    static QVariant written(double value) { return value; }
};

template<> struct Stored<float> {
    static std::optional<float> read(const QSettings &store, const char *key)
    {
        if (const auto d = Stored<double>::read(store, key))
            return float(*d);
        return std::nullopt;
    }
    static QVariant written(float value) { return value; }
};

template<> struct Stored<bool> {
    static std::optional<bool> read(const QSettings &store, const char *key)
    {
        const QVariant v = store.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        if (const auto b = storedBoolean(v))
            return b;
        return damaged(key, v);
    }
    static QVariant written(bool value) { return value; }
};

template<> struct Stored<qint64> {
    static std::optional<qint64> read(const QSettings &store, const char *key)
    {
        const QVariant v = store.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        const QString s = v.toString().trimmed();
        if (isStoredNumber(v) || v.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 i = s.toLongLong(&ok);
            if (ok)
                return i;
            // A fractional number is cut toward zero, as a typed integer read does.
            const double d = s.toDouble(&ok);
            if (ok && std::isfinite(d) && std::abs(d) < 9.2e18)
                return qint64(d);
        }
        return damaged(key, v);
    }
    static QVariant written(qint64 value) { return value; }
};

// A folder, stored as its path.
template<> struct Stored<QUrl> {
    static std::optional<QUrl> read(const QSettings &store, const char *key)
    {
        const auto path = storedText(store, key);
        if (!path)
            return std::nullopt;
        // An empty or relative path would resolve against the working
        // directory, wherever the program happened to be started from.
        if (!QDir::isAbsolutePath(*path)) {
            qCWarning(lcSettings) << "Ignoring save folder that is not an absolute path" << *path;
            return std::nullopt;
        }
        return QUrl::fromLocalFile(*path);
    }
    static QVariant written(const QUrl &value) { return value.toLocalFile(); }
};

// A file that may be chosen, stored as its path; none is no key at all.
template<> struct Stored<std::optional<QUrl>> {
    static std::optional<std::optional<QUrl>> read(const QSettings &store, const char *key)
    {
        if (const auto path = Stored<QString>::read(store, key))
            return QUrl::fromLocalFile(*path);
        return std::nullopt;
    }
    static QVariant written(const std::optional<QUrl> &value)
    {
        return value ? QVariant(value->toLocalFile()) : QVariant();
    }
};

// A case of an enumeration, stored as its raw value; anything else is left out.
template<> struct Stored<ImageFormat> {
    static std::optional<ImageFormat> read(const QSettings &store, const char *key)
    {
        if (const auto raw = storedText(store, key))
            return fromRawValue<ImageFormat>(*raw);
        return std::nullopt;
    }
    static QVariant written(ImageFormat value) { return rawValue(value); }
};

// How a number read or assigned is taken. The ranges are the ones the
// Preferences pages offer; the JPEG quality takes the encoder's whole range.
// A value outside is taken as the nearest end, so an infinite delay never
// becomes a countdown that does not end.
struct Within {
    double lowest;
    double highest;
    template<typename T> T operator()(T value) const { return std::clamp(value, T(lowest), T(highest)); }
};
struct AsGiven {
    template<typename T> T operator()(T value) const { return value; }
};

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

// One setting: its property, the key it is stored under, the member that
// holds it, the signal of its changes, its initial value and how a value
// read or assigned is taken. Loading, saving, the ranges and the signals all
// go by these rows; how a stored value reads, a damaged one included, goes by
// the setting's kind (Stored).
template<typename T, typename Signal, typename Rule = AsGiven> struct Setting {
    const char *property;
    const char *key;
    T ExportSettings::*member;
    Signal changed;
    std::type_identity_t<T> initial;
    Rule taken = {};
};

} // namespace

const auto &ExportSettings::settingsTable()
{
    using S = ExportSettings;
    // In the order they are loaded and written.
    static const auto table = std::tuple {
        Setting {"saveFolder", "exportSaveFolder", &S::m_saveFolder, &S::saveFolderChanged,
            QUrl::fromLocalFile(initialSaveFolderPath())},
        Setting {"defaultFormat", "exportDefaultFormat", &S::m_defaultFormat, &S::defaultFormatChanged,
            ImageFormat(ImageFormat::png)},
        Setting {"jpegQuality", "exportJpegQuality", &S::m_jpegQuality, &S::jpegQualityChanged, 0.9, Within {0, 1}},
        Setting {"showNotificationOnSave", "exportShowNotification", &S::m_showNotificationOnSave,
            &S::showNotificationOnSaveChanged, true},
        Setting {"openAfterSave", "exportOpenAfterSave", &S::m_openAfterSave, &S::openAfterSaveChanged, false},
        Setting {"filenamePrefix", "exportFilenamePrefix", &S::m_filenamePrefix, &S::filenamePrefixChanged,
            QStringLiteral("Corvalink")},
        Setting {"showFloatingThumbnail", "exportShowFloatingThumbnail", &S::m_showFloatingThumbnail,
            &S::showFloatingThumbnailChanged, true},
        Setting {"autoDismissDelay", "exportAutoDismissDelay", &S::m_autoDismissDelay, &S::autoDismissDelayChanged,
            0.0, Within {0, 30}},
        Setting {"autoCopyToClipboard", "exportAutoCopyToClipboard", &S::m_autoCopyToClipboard,
            &S::autoCopyToClipboardChanged, false},
        Setting {"showEditorAfterCapture", "exportShowEditorAfterCapture", &S::m_showEditorAfterCapture,
            &S::showEditorAfterCaptureChanged, false},
        Setting {"defaultBackgroundType", "defaultBackgroundType", &S::m_defaultBackgroundType,
            &S::defaultBackgroundTypeChanged, QStringLiteral("none")},
        Setting {"defaultBackgroundPresetId", "defaultBackgroundPresetId", &S::m_defaultBackgroundPresetId,
            &S::defaultBackgroundPresetIdChanged, QStringLiteral("gradient_sunset")},
        Setting {"defaultBackgroundColorHex", "defaultBackgroundColorHex", &S::m_defaultBackgroundColorHex,
            &S::defaultBackgroundColorHexChanged, QStringLiteral("FFFFFF")},
        Setting {"systemWallpaperURL", "systemWallpaperPath", &S::m_systemWallpaperURL, &S::systemWallpaperURLChanged,
            std::optional<QUrl>()},
        Setting {"customWallpaperURL", "customWallpaperPath", &S::m_customWallpaperURL, &S::customWallpaperURLChanged,
            std::optional<QUrl>()},
        Setting {"defaultPadding", "defaultPadding", &S::m_defaultPadding, &S::defaultPaddingChanged, 0.0,
            Within {0, 300}},
        Setting {"defaultAutoBalance", "defaultAutoBalance", &S::m_defaultAutoBalance, &S::defaultAutoBalanceChanged,
            false},
        Setting {"defaultCornerRadius", "defaultCornerRadius", &S::m_defaultCornerRadius,
            &S::defaultCornerRadiusChanged, 0.0, Within {0, 50}},
        Setting {"defaultShadowEnabled", "defaultShadowEnabled", &S::m_defaultShadowEnabled,
            &S::defaultShadowEnabledChanged, false},
        Setting {"defaultShadowBlur", "defaultShadowBlur", &S::m_defaultShadowBlur, &S::defaultShadowBlurChanged, 0.0,
            Within {0, 50}},
        Setting {"defaultShadowOpacity", "defaultShadowOpacity", &S::m_defaultShadowOpacity,
            &S::defaultShadowOpacityChanged, DocumentDefaults::visibleShadowOpacity, Within {0, 1}},
        Setting {"historyEnabled", "historyEnabled", &S::m_historyEnabled, &S::historyEnabledChanged, true},
        Setting {"historyRetentionDays", "historyRetentionDays", &S::m_historyRetentionDays,
            &S::historyRetentionDaysChanged, qint64(30), retentionDays},
    };
    return table;
}

template<typename Visit> void ExportSettings::forEachSetting(Visit &&visit)
{
    std::apply([&](const auto &...setting) { (visit(setting), ...); }, settingsTable());
}

ExportSettings::ExportSettings(std::unique_ptr<QSettings> store, WallpaperLookup currentWallpaper, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_writer(m_store->fileName(), m_store->format())
    , m_currentWallpaper(std::move(currentWallpaper))
{
    forEachSetting([this](const auto &setting) { this->*setting.member = setting.initial; });
    // The table is made once; the folder is looked up for each settings
    // object, whose home or pictures folder may differ from the first's.
    m_saveFolder = QUrl::fromLocalFile(initialSaveFolderPath());
    load();
}

ExportSettings::~ExportSettings() = default;

ExportSettings &ExportSettings::shared()
{
    // Never destroyed: readers may outlive static destruction order.
    static ExportSettings *instance
        = new ExportSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                 QStringLiteral("Framelark"), QStringLiteral("Framelark")),
            [] { return SystemWallpaperDiscovery::shared().currentWallpaper(); });
    return *instance;
}

void ExportSettings::load()
{
    // Look everything up first: assigning writes every key, which must not
    // overwrite a value before it has been read.
    std::vector<std::function<void()>> found;
    forEachSetting([this, &found](const auto &setting) {
        using T = std::remove_cvref_t<decltype(this->*setting.member)>;
        if (auto value = Stored<T>::read(*m_store, setting.key))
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
    if (m_loading)
        return;
    SettingsWriter::Values values;
    forEachSetting([this, &values](const auto &setting) {
        using T = std::remove_cvref_t<decltype(this->*setting.member)>;
        values.append({QLatin1String(setting.key), Stored<T>::written(this->*setting.member)});
    });
    // Handed to the writer: a slider dragged stores a value at every step,
    // and the disk is not waited for on the main thread.
    m_writer.write(values);
}

bool ExportSettings::flush()
{
    return m_writer.flush();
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
    value = setting.taken(value);
    const bool isChange = !(field == value);
    field = value;
    save();
    if (isChange)
        emit(this->*setting.changed)(field);
}

template<typename T> void ExportSettings::set(T ExportSettings::*member, const T &value)
{
    forEachSetting([&](const auto &setting) {
        if constexpr (std::is_same_v<decltype(setting.member), T ExportSettings::*>) {
            if (setting.member == member)
                take(setting, value);
        }
    });
}

void ExportSettings::setSaveFolder(const QUrl &value)
{
    set(&ExportSettings::m_saveFolder, value);
}
void ExportSettings::setDefaultFormat(ImageFormat value)
{
    set(&ExportSettings::m_defaultFormat, value);
}
void ExportSettings::setJpegQuality(double value)
{
    set(&ExportSettings::m_jpegQuality, value);
}
void ExportSettings::setShowNotificationOnSave(bool value)
{
    set(&ExportSettings::m_showNotificationOnSave, value);
}
void ExportSettings::setOpenAfterSave(bool value)
{
    set(&ExportSettings::m_openAfterSave, value);
}
void ExportSettings::setFilenamePrefix(const QString &value)
{
    set(&ExportSettings::m_filenamePrefix, value);
}
void ExportSettings::setShowFloatingThumbnail(bool value)
{
    set(&ExportSettings::m_showFloatingThumbnail, value);
}
void ExportSettings::setAutoDismissDelay(double value)
{
    set(&ExportSettings::m_autoDismissDelay, value);
}
void ExportSettings::setAutoCopyToClipboard(bool value)
{
    set(&ExportSettings::m_autoCopyToClipboard, value);
}
void ExportSettings::setShowEditorAfterCapture(bool value)
{
    set(&ExportSettings::m_showEditorAfterCapture, value);
}
void ExportSettings::setHistoryEnabled(bool value)
{
    set(&ExportSettings::m_historyEnabled, value);
}
void ExportSettings::setHistoryRetentionDays(qint64 value)
{
    set(&ExportSettings::m_historyRetentionDays, value);
}
void ExportSettings::setDefaultBackgroundType(const QString &value)
{
    set(&ExportSettings::m_defaultBackgroundType, value);
}
void ExportSettings::setDefaultBackgroundPresetId(const QString &value)
{
    set(&ExportSettings::m_defaultBackgroundPresetId, value);
}
void ExportSettings::setDefaultBackgroundColorHex(const QString &value)
{
    set(&ExportSettings::m_defaultBackgroundColorHex, value);
}
void ExportSettings::setSystemWallpaperURL(const std::optional<QUrl> &value)
{
    set(&ExportSettings::m_systemWallpaperURL, value);
}
void ExportSettings::setCustomWallpaperURL(const std::optional<QUrl> &value)
{
    set(&ExportSettings::m_customWallpaperURL, value);
}
void ExportSettings::setDefaultPadding(double value)
{
    set(&ExportSettings::m_defaultPadding, value);
}
void ExportSettings::setDefaultAutoBalance(bool value)
{
    set(&ExportSettings::m_defaultAutoBalance, value);
}
void ExportSettings::setDefaultCornerRadius(double value)
{
    set(&ExportSettings::m_defaultCornerRadius, value);
}
void ExportSettings::setDefaultShadowEnabled(bool value)
{
    // Switched on without an opacity, the shadow gets one that shows.
    if (value && !m_defaultShadowEnabled && !(m_defaultShadowOpacity > 0))
        setDefaultShadowOpacity(DocumentDefaults::visibleShadowOpacity);
    set(&ExportSettings::m_defaultShadowEnabled, value);
}
void ExportSettings::setDefaultShadowBlur(double value)
{
    set(&ExportSettings::m_defaultShadowBlur, value);
}
void ExportSettings::setDefaultShadowOpacity(float value)
{
    set(&ExportSettings::m_defaultShadowOpacity, value);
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
    if (const auto preset = BackgroundPreset::preset(
            m_defaultBackgroundPresetId, desktopPicture ? currentWallpaper() : std::nullopt))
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
