#pragma once

#include "editor/model/BackgroundStyle.h"
#include "editor/model/DocumentDefaults.h"
#include "platform/SettingsWriter.h"
#include "settings/ExportSettingsProtocol.h"
#include "settings/ImageFormat.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Declares a setting of ExportSettings: its property `name`, read by
// name(), assigned by `setter`, told by name##Changed and held in m_##name;
// `Argument` is how the setter and the signal take a value of `Type`.
// clang-format off
#define FRAMELARK_EXPORT_SETTING(Type, Argument, name, setter)                 \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)          \
public:                                                                        \
    Type name() const { return m_##name; }                                     \
    void setter(Argument value) { assign(&ExportSettings::m_##name, value); }  \
    Q_SIGNAL void name##Changed(Argument value);                               \
private:                                                                       \
    Type m_##name;
// clang-format on

namespace framelark {

// The user's settings: export, after-capture behaviour, history and the
// defaults of a new editor document. Every assignment hands all of them to
// the store at once, written off the main thread; a property's signal fires
// only when its value really changes. Numbers stay within their ranges, read
// or assigned: a value beyond one end (infinities included) becomes that
// end, and NaN is refused. Lives on the main thread.
class ExportSettings : public QObject, public ExportSettingsProtocol
{
    Q_OBJECT
    Q_PROPERTY(bool defaultShadowEnabled READ defaultShadowEnabled WRITE setDefaultShadowEnabled NOTIFY
            defaultShadowEnabledChanged)

public:
    // Answers the file of the main screen's current desktop picture, if any.
    using WallpaperLookup = std::function<std::optional<QUrl>()>;

    // `settings` is where the values persist (the program's one writer of
    // its settings file, which must outlive this object); they are loaded
    // from it at once. None: the initial values, kept in memory alone. The
    // initial save folder is the user's Desktop.
    explicit ExportSettings(SettingsWriter *settings, WallpaperLookup currentWallpaper = {}, QObject *parent = nullptr);
    ~ExportSettings() override;

    // Days a capture stays in the history (historyRetentionDays);
    // keepHistoryForever keeps every one.
    static constexpr qint64 keepHistoryForever = 0;
    bool defaultShadowEnabled() const { return m_defaultShadowEnabled; }
    // Switched on without an opacity, the shadow gets one that shows.
    void setDefaultShadowEnabled(bool value);

    // "<prefix>_dd_MM_yyyy_HH_mm_ss.<ext>" in local time. The prefix is made
    // safe to be one file name inside the save folder (see safeFilenamePrefix).
    QString generateFilename(std::optional<ImageFormat> format = std::nullopt) const override;
    QString generateFilename(std::optional<ImageFormat> format, const QDateTime &now) const;

    // The prefix as one harmless file-name part: path separators and control
    // characters become "_", leading dots go (no hidden or relative names),
    // and it is cut to at most 200 bytes of UTF-8.
    static QString safeFilenamePrefix(const QString &prefix);

    // The background of a new editor canvas, from the background settings:
    // "none" is transparent, "solidColor" the stored colour, the two wallpaper
    // types their picture (the system one falling back to the current desktop
    // picture) and anything else the catalogue preset of the stored id. A
    // missing picture or an unknown preset gives the Sunset gradient.
    BackgroundStyle defaultBackgroundStyle() const;
    // Everything a new editor document takes from the settings.
    DocumentDefaults documentDefaults() const;

    // Hands every value to the store's writer, which writes them off the
    // main thread.
    void save() override;
    // Waits for the values handed to the store to be on disk (a while at
    // most); true when they are, or when there is no store.
    bool flush();

signals:
    void defaultShadowEnabledChanged(bool value);

private:
    // The table of settings (in the .cpp): one row per setting with its
    // key, member, signal, initial value and the rule its values are taken by.
    static const auto &settingsTable();
    template<typename Visit> static void forEachSetting(Visit &&visit);
    void load();
    // Takes a value read or assigned by its setting's row: NaN is refused
    // with a log line, anything else brought into range, stored and, when it
    // changed, signalled.
    template<typename Row, typename T> void take(const Row &setting, T value);
    // Assigns `value` to the setting held in `member` (instantiated in the
    // .cpp for each kind of setting).
    template<typename T> void assign(T ExportSettings::*member, const T &value);

    SettingsWriter *m_settings;
    WallpaperLookup m_currentWallpaper;
    bool m_loading = false;

    bool m_defaultShadowEnabled;

    // Every other setting, declared once; its key, initial value and range
    // are its row in the table.
    FRAMELARK_EXPORT_SETTING(QUrl, const QUrl &, saveFolder, setSaveFolder)
    FRAMELARK_EXPORT_SETTING(framelark::ImageFormat, framelark::ImageFormat, defaultFormat, setDefaultFormat)
    FRAMELARK_EXPORT_SETTING(double, double, jpegQuality, setJpegQuality)
    FRAMELARK_EXPORT_SETTING(bool, bool, showNotificationOnSave, setShowNotificationOnSave)
    FRAMELARK_EXPORT_SETTING(bool, bool, openAfterSave, setOpenAfterSave)
    FRAMELARK_EXPORT_SETTING(QString, const QString &, filenamePrefix, setFilenamePrefix)
    FRAMELARK_EXPORT_SETTING(bool, bool, showFloatingThumbnail, setShowFloatingThumbnail)
    FRAMELARK_EXPORT_SETTING(double, double, autoDismissDelay, setAutoDismissDelay)
    FRAMELARK_EXPORT_SETTING(bool, bool, autoCopyToClipboard, setAutoCopyToClipboard)
    FRAMELARK_EXPORT_SETTING(bool, bool, showEditorAfterCapture, setShowEditorAfterCapture)
    FRAMELARK_EXPORT_SETTING(bool, bool, historyEnabled, setHistoryEnabled)
    FRAMELARK_EXPORT_SETTING(qint64, qint64, historyRetentionDays, setHistoryRetentionDays)
    FRAMELARK_EXPORT_SETTING(QString, const QString &, defaultBackgroundType, setDefaultBackgroundType)
    FRAMELARK_EXPORT_SETTING(QString, const QString &, defaultBackgroundPresetId, setDefaultBackgroundPresetId)
    FRAMELARK_EXPORT_SETTING(QString, const QString &, defaultBackgroundColorHex, setDefaultBackgroundColorHex)
    FRAMELARK_EXPORT_SETTING(
        std::optional<QUrl>, const std::optional<QUrl> &, systemWallpaperURL, setSystemWallpaperURL)
    FRAMELARK_EXPORT_SETTING(
        std::optional<QUrl>, const std::optional<QUrl> &, customWallpaperURL, setCustomWallpaperURL)
    FRAMELARK_EXPORT_SETTING(double, double, defaultPadding, setDefaultPadding)
    FRAMELARK_EXPORT_SETTING(bool, bool, defaultAutoBalance, setDefaultAutoBalance)
    FRAMELARK_EXPORT_SETTING(double, double, defaultCornerRadius, setDefaultCornerRadius)
    FRAMELARK_EXPORT_SETTING(double, double, defaultShadowBlur, setDefaultShadowBlur)
    FRAMELARK_EXPORT_SETTING(float, float, defaultShadowOpacity, setDefaultShadowOpacity)
};

} // namespace framelark
