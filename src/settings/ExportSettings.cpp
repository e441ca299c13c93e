#include "settings/ExportSettings.h"

#include "editor/model/BackgroundPreset.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "settings/SettingsLogging.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// Keys in the order they are loaded and written.
namespace key {
constexpr auto saveFolder = "exportSaveFolder";
constexpr auto defaultFormat = "exportDefaultFormat";
constexpr auto jpegQuality = "exportJpegQuality";
constexpr auto showNotificationOnSave = "exportShowNotification";
constexpr auto openAfterSave = "exportOpenAfterSave";
constexpr auto filenamePrefix = "exportFilenamePrefix";
constexpr auto showFloatingThumbnail = "exportShowFloatingThumbnail";
constexpr auto autoDismissDelay = "exportAutoDismissDelay";
constexpr auto autoCopyToClipboard = "exportAutoCopyToClipboard";
constexpr auto showEditorAfterCapture = "exportShowEditorAfterCapture";
constexpr auto defaultBackgroundType = "defaultBackgroundType";
constexpr auto defaultBackgroundPresetId = "defaultBackgroundPresetId";
constexpr auto defaultBackgroundColorHex = "defaultBackgroundColorHex";
constexpr auto systemWallpaperURL = "systemWallpaperPath";
constexpr auto customWallpaperURL = "customWallpaperPath";
constexpr auto defaultPadding = "defaultPadding";
constexpr auto defaultAutoBalance = "defaultAutoBalance";
constexpr auto defaultCornerRadius = "defaultCornerRadius";
constexpr auto defaultShadowEnabled = "defaultShadowEnabled";
constexpr auto defaultShadowBlur = "defaultShadowBlur";
constexpr auto defaultShadowOpacity = "defaultShadowOpacity";
constexpr auto historyEnabled = "historyEnabled";
constexpr auto historyRetentionDays = "historyRetentionDays";
} // namespace key

constexpr qsizetype maxPrefixBytes = 200;

// The ranges of the numbers, as the Preferences pages offer them; the JPEG
// quality takes the encoder's whole range. A value outside is taken as the
// nearest end, whether it is read or assigned, so an infinite delay never
// becomes a countdown that does not end; the retention period has a rule of
// its own (retentionDays).
struct Range {
    double lowest;
    double highest;
};
namespace range {
constexpr Range jpegQuality {0, 1};
constexpr Range autoDismissDelay {0, 30};
constexpr Range defaultPadding {0, 300};
constexpr Range defaultCornerRadius {0, 50};
constexpr Range defaultShadowBlur {0, 50};
constexpr Range defaultShadowOpacity {0, 1};
constexpr Range historyRetentionDays {7, 90};
} // namespace range

template<typename T> T clamped(T value, Range range)
{
    return std::clamp(value, T(range.lowest), T(range.highest));
}

// The retention period as a number read or assigned is taken. Unlike the
// other numbers it is never moved to the end of its range that would make the
// cleanup delete more than the user chose: 0 or less (a hand edit) keeps every
// capture, a number above the range stays as it is, and one between 1 and the
// shortest period becomes that period, which keeps more.
qint64 retentionDays(qint64 value)
{
    if (value < 1)
        return ExportSettings::keepHistoryForever;
    return std::max(value, qint64(range::historyRetentionDays.lowest));
}

QString initialSaveFolderPath()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::homePath() : desktop;
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Reading a stored value: the configuration file keeps every value as text,
// so numbers and Booleans written by hand or by an older version come back
// as text and are converted here. A value that cannot be read as its kind is
// reported and left out, so the setting keeps its initial value.
class Reader
{
public:
    explicit Reader(const QSettings &store)
        : m_store(store)
    { }

    bool found() const { return m_found; }

    std::optional<QString> text(const char *key)
    {
        const QVariant v = m_store.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        if (v.typeId() == QMetaType::QString || isNumber(v))
            return v.toString();
        return damaged(key, v);
    }

    std::optional<double> number(const char *key)
    {
        const QVariant v = m_store.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        bool ok = false;
        double d = 0;
        if (isNumber(v))
            d = v.toDouble(&ok);
        else if (v.typeId() == QMetaType::QString)
            d = v.toString().trimmed().toDouble(&ok);
        // Infinities are clamped like any other number out of range.
        if (!ok || std::isnan(d))
            return damaged(key, v);
        m_found = true;
        return d;
    }

    std::optional<bool> boolean(const char *key)
    {
        const QVariant v = m_store.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        if (isNumber(v)) {
            m_found = true;
            return v.toDouble() != 0;
        }
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            if (s == u"true" || s == u"yes") {
                m_found = true;
                return true;
            }
            if (s == u"false" || s == u"no") {
                m_found = true;
                return false;
            }
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (ok && !std::isnan(d)) {
                m_found = true;
                return d != 0;
            }
        }
        return damaged(key, v);
    }

    std::optional<qint64> integer(const char *key)
    {
        const QVariant v = m_store.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        const QString s = v.toString().trimmed();
        if (isNumber(v) || v.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 i = s.toLongLong(&ok);
            if (ok) {
                m_found = true;
                return i;
            }
            // A fractional number is cut toward zero, as a typed integer read does.
            const double d = s.toDouble(&ok);
            if (ok && std::isfinite(d) && std::abs(d) < 9.2e18) {
                m_found = true;
                return qint64(d);
            }
        }
        return damaged(key, v);
    }

    // A note that a usable text was found (text() leaves that to the caller,
    // which applies its own condition first).
    void markFound() { m_found = true; }

private:
    std::nullopt_t damaged(const char *key, const QVariant &v)
    {
        qCWarning(lcSettings) << "Ignoring damaged setting" << key << v;
        return std::nullopt;
    }

    const QSettings &m_store;
    bool m_found = false;
};

// Texts are taken only when not empty.
std::optional<QString> nonEmpty(Reader &reader, const char *key)
{
    auto s = reader.text(key);
    if (!s || s->isEmpty())
        return std::nullopt;
    reader.markFound();
    return s;
}

std::optional<QUrl> fileUrl(Reader &reader, const char *key)
{
    if (auto path = nonEmpty(reader, key))
        return QUrl::fromLocalFile(*path);
    return std::nullopt;
}

} // namespace

ExportSettings::ExportSettings(std::unique_ptr<QSettings> store, WallpaperLookup currentWallpaper, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_currentWallpaper(std::move(currentWallpaper))
    , m_saveFolder(QUrl::fromLocalFile(initialSaveFolderPath()))
{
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
    Reader read(*m_store);

    // Look everything up first: assigning writes every key, which must not
    // overwrite a value before it has been read.
    std::optional<QUrl> saveFolder;
    if (auto path = read.text(key::saveFolder)) {
        // An empty or relative path would resolve against the working
        // directory, wherever the program happened to be started from.
        if (QDir::isAbsolutePath(*path)) {
            read.markFound();
            saveFolder = QUrl::fromLocalFile(*path);
        } else {
            qCWarning(lcSettings) << "Ignoring save folder that is not an absolute path" << *path;
        }
    }
    std::optional<ImageFormat> defaultFormat;
    if (auto raw = read.text(key::defaultFormat)) {
        defaultFormat = fromRawValue<ImageFormat>(*raw);
        if (defaultFormat)
            read.markFound();
    }
    const auto jpegQuality = read.number(key::jpegQuality);
    const auto showNotificationOnSave = read.boolean(key::showNotificationOnSave);
    const auto openAfterSave = read.boolean(key::openAfterSave);
    const auto filenamePrefix = nonEmpty(read, key::filenamePrefix);
    const auto showFloatingThumbnail = read.boolean(key::showFloatingThumbnail);
    const auto autoDismissDelay = read.number(key::autoDismissDelay);
    const auto autoCopyToClipboard = read.boolean(key::autoCopyToClipboard);
    const auto showEditorAfterCapture = read.boolean(key::showEditorAfterCapture);
    const auto defaultBackgroundType = nonEmpty(read, key::defaultBackgroundType);
    const auto defaultBackgroundPresetId = nonEmpty(read, key::defaultBackgroundPresetId);
    const auto defaultBackgroundColorHex = nonEmpty(read, key::defaultBackgroundColorHex);
    const auto systemWallpaperURL = fileUrl(read, key::systemWallpaperURL);
    const auto customWallpaperURL = fileUrl(read, key::customWallpaperURL);
    const auto defaultPadding = read.number(key::defaultPadding);
    const auto defaultAutoBalance = read.boolean(key::defaultAutoBalance);
    const auto defaultCornerRadius = read.number(key::defaultCornerRadius);
    const auto defaultShadowEnabled = read.boolean(key::defaultShadowEnabled);
    const auto defaultShadowBlur = read.number(key::defaultShadowBlur);
    const auto defaultShadowOpacity = read.number(key::defaultShadowOpacity);
    const auto historyEnabled = read.boolean(key::historyEnabled);
    const auto historyRetentionDays = read.integer(key::historyRetentionDays);

    if (!read.found())
        return;

    // Assign in key order; the one save at the end leaves every key stored
    // with the value the object now holds.
    m_loading = true;
    if (saveFolder)
        setSaveFolder(*saveFolder);
    if (defaultFormat)
        setDefaultFormat(*defaultFormat);
    if (jpegQuality)
        setJpegQuality(*jpegQuality);
    if (showNotificationOnSave)
        setShowNotificationOnSave(*showNotificationOnSave);
    if (openAfterSave)
        setOpenAfterSave(*openAfterSave);
    if (filenamePrefix)
        setFilenamePrefix(*filenamePrefix);
    if (showFloatingThumbnail)
        setShowFloatingThumbnail(*showFloatingThumbnail);
    if (autoDismissDelay)
        setAutoDismissDelay(*autoDismissDelay);
    if (autoCopyToClipboard)
        setAutoCopyToClipboard(*autoCopyToClipboard);
    if (showEditorAfterCapture)
        setShowEditorAfterCapture(*showEditorAfterCapture);
    if (defaultBackgroundType)
        setDefaultBackgroundType(*defaultBackgroundType);
    if (defaultBackgroundPresetId)
        setDefaultBackgroundPresetId(*defaultBackgroundPresetId);
    if (defaultBackgroundColorHex)
        setDefaultBackgroundColorHex(*defaultBackgroundColorHex);
    if (systemWallpaperURL)
        setSystemWallpaperURL(systemWallpaperURL);
    if (customWallpaperURL)
        setCustomWallpaperURL(customWallpaperURL);
    if (defaultPadding)
        setDefaultPadding(*defaultPadding);
    if (defaultAutoBalance)
        setDefaultAutoBalance(*defaultAutoBalance);
    if (defaultCornerRadius)
        setDefaultCornerRadius(*defaultCornerRadius);
    if (defaultShadowEnabled)
        setDefaultShadowEnabled(*defaultShadowEnabled);
    if (defaultShadowBlur)
        setDefaultShadowBlur(*defaultShadowBlur);
    if (defaultShadowOpacity)
        setDefaultShadowOpacity(float(*defaultShadowOpacity));
    if (historyEnabled)
        setHistoryEnabled(*historyEnabled);
    if (historyRetentionDays)
        setHistoryRetentionDays(*historyRetentionDays);
    m_loading = false;
    save();
}

void ExportSettings::save()
{
    if (m_loading)
        return;
    QSettings &s = *m_store;
    const auto put = [&s](const char *name, const QVariant &value) { s.setValue(QLatin1String(name), value); };
    const auto putUrl = [&s](const char *name, const std::optional<QUrl> &url) {
        if (url)
            s.setValue(QLatin1String(name), url->toLocalFile());
        else
            s.remove(QLatin1String(name));
    };
    put(key::saveFolder, m_saveFolder.toLocalFile());
    put(key::defaultFormat, rawValue(m_defaultFormat));
    put(key::jpegQuality, m_jpegQuality);
    put(key::showNotificationOnSave, m_showNotificationOnSave);
    put(key::openAfterSave, m_openAfterSave);
    put(key::filenamePrefix, m_filenamePrefix);
    put(key::showFloatingThumbnail, m_showFloatingThumbnail);
    put(key::autoDismissDelay, m_autoDismissDelay);
    put(key::autoCopyToClipboard, m_autoCopyToClipboard);
    put(key::showEditorAfterCapture, m_showEditorAfterCapture);
    put(key::defaultBackgroundType, m_defaultBackgroundType);
    put(key::defaultBackgroundPresetId, m_defaultBackgroundPresetId);
    put(key::defaultBackgroundColorHex, m_defaultBackgroundColorHex);
    putUrl(key::systemWallpaperURL, m_systemWallpaperURL);
    putUrl(key::customWallpaperURL, m_customWallpaperURL);
    put(key::defaultPadding, m_defaultPadding);
    put(key::defaultAutoBalance, m_defaultAutoBalance);
    put(key::defaultCornerRadius, m_defaultCornerRadius);
    put(key::defaultShadowEnabled, m_defaultShadowEnabled);
    put(key::defaultShadowBlur, m_defaultShadowBlur);
    put(key::defaultShadowOpacity, m_defaultShadowOpacity);
    put(key::historyEnabled, m_historyEnabled);
    put(key::historyRetentionDays, m_historyRetentionDays);
    // One write of the whole file (QSettings replaces it atomically), so the
    // keys on disk always belong together.
    s.sync();
    if (s.status() != QSettings::NoError)
        qCWarning(lcSettings) << "Could not write the settings to" << s.fileName();
}

template<typename T> bool ExportSettings::acceptsNumber(const char *property, T value)
{
    if (!std::isnan(value))
        return true;
    qCWarning(lcSettings) << "Ignoring a value that is not a number for" << property;
    return false;
}

template<typename T, typename Signal> void ExportSettings::assign(T &field, const T &value, Signal changed)
{
    const bool isChange = !(field == value);
    field = value;
    save();
    if (isChange)
        emit(this->*changed)(field);
}

void ExportSettings::setSaveFolder(const QUrl &value)
{
    assign(m_saveFolder, value, &ExportSettings::saveFolderChanged);
}
void ExportSettings::setDefaultFormat(ImageFormat value)
{
    assign(m_defaultFormat, value, &ExportSettings::defaultFormatChanged);
}
void ExportSettings::setJpegQuality(double value)
{
    if (!acceptsNumber("jpegQuality", value))
        return;
    assign(m_jpegQuality, clamped(value, range::jpegQuality), &ExportSettings::jpegQualityChanged);
}
void ExportSettings::setShowNotificationOnSave(bool value)
{
    assign(m_showNotificationOnSave, value, &ExportSettings::showNotificationOnSaveChanged);
}
void ExportSettings::setOpenAfterSave(bool value)
{
    assign(m_openAfterSave, value, &ExportSettings::openAfterSaveChanged);
}
void ExportSettings::setFilenamePrefix(const QString &value)
{
    assign(m_filenamePrefix, value, &ExportSettings::filenamePrefixChanged);
}
void ExportSettings::setShowFloatingThumbnail(bool value)
{
    assign(m_showFloatingThumbnail, value, &ExportSettings::showFloatingThumbnailChanged);
}
void ExportSettings::setAutoDismissDelay(double value)
{
    if (!acceptsNumber("autoDismissDelay", value))
        return;
    assign(m_autoDismissDelay, clamped(value, range::autoDismissDelay), &ExportSettings::autoDismissDelayChanged);
}
void ExportSettings::setAutoCopyToClipboard(bool value)
{
    assign(m_autoCopyToClipboard, value, &ExportSettings::autoCopyToClipboardChanged);
}
void ExportSettings::setShowEditorAfterCapture(bool value)
{
    assign(m_showEditorAfterCapture, value, &ExportSettings::showEditorAfterCaptureChanged);
}
void ExportSettings::setHistoryEnabled(bool value)
{
    assign(m_historyEnabled, value, &ExportSettings::historyEnabledChanged);
}
void ExportSettings::setHistoryRetentionDays(qint64 value)
{
    assign(m_historyRetentionDays, retentionDays(value), &ExportSettings::historyRetentionDaysChanged);
}
void ExportSettings::setDefaultBackgroundType(const QString &value)
{
    assign(m_defaultBackgroundType, value, &ExportSettings::defaultBackgroundTypeChanged);
}
void ExportSettings::setDefaultBackgroundPresetId(const QString &value)
{
    assign(m_defaultBackgroundPresetId, value, &ExportSettings::defaultBackgroundPresetIdChanged);
}
void ExportSettings::setDefaultBackgroundColorHex(const QString &value)
{
    assign(m_defaultBackgroundColorHex, value, &ExportSettings::defaultBackgroundColorHexChanged);
}
void ExportSettings::setSystemWallpaperURL(const std::optional<QUrl> &value)
{
    assign(m_systemWallpaperURL, value, &ExportSettings::systemWallpaperURLChanged);
}
void ExportSettings::setCustomWallpaperURL(const std::optional<QUrl> &value)
{
    assign(m_customWallpaperURL, value, &ExportSettings::customWallpaperURLChanged);
}
void ExportSettings::setDefaultPadding(double value)
{
    if (!acceptsNumber("defaultPadding", value))
        return;
    assign(m_defaultPadding, clamped(value, range::defaultPadding), &ExportSettings::defaultPaddingChanged);
}
void ExportSettings::setDefaultAutoBalance(bool value)
{
    assign(m_defaultAutoBalance, value, &ExportSettings::defaultAutoBalanceChanged);
}
void ExportSettings::setDefaultCornerRadius(double value)
{
    if (!acceptsNumber("defaultCornerRadius", value))
        return;
    assign(
        m_defaultCornerRadius, clamped(value, range::defaultCornerRadius), &ExportSettings::defaultCornerRadiusChanged);
}
void ExportSettings::setDefaultShadowEnabled(bool value)
{
    // Switched on without an opacity, the shadow gets one that shows.
    if (value && !m_defaultShadowEnabled && !(m_defaultShadowOpacity > 0))
        setDefaultShadowOpacity(DocumentDefaults::visibleShadowOpacity);
    assign(m_defaultShadowEnabled, value, &ExportSettings::defaultShadowEnabledChanged);
}
void ExportSettings::setDefaultShadowBlur(double value)
{
    if (!acceptsNumber("defaultShadowBlur", value))
        return;
    assign(m_defaultShadowBlur, clamped(value, range::defaultShadowBlur), &ExportSettings::defaultShadowBlurChanged);
}
void ExportSettings::setDefaultShadowOpacity(float value)
{
    if (!acceptsNumber("defaultShadowOpacity", value))
        return;
    assign(m_defaultShadowOpacity, clamped(value, range::defaultShadowOpacity),
        &ExportSettings::defaultShadowOpacityChanged);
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
