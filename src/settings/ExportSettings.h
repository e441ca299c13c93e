#pragma once

#include "editor/model/BackgroundStyle.h"
#include "editor/model/DocumentDefaults.h"
#include "platform/SettingsWriter.h"
#include "settings/ExportSettingsProtocol.h"
#include "settings/ImageFormat.h"

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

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
    Q_PROPERTY(QUrl saveFolder READ saveFolder WRITE setSaveFolder NOTIFY saveFolderChanged)
    Q_PROPERTY(
        framelark::ImageFormat defaultFormat READ defaultFormat WRITE setDefaultFormat NOTIFY defaultFormatChanged)
    Q_PROPERTY(double jpegQuality READ jpegQuality WRITE setJpegQuality NOTIFY jpegQualityChanged)
    Q_PROPERTY(bool showNotificationOnSave READ showNotificationOnSave WRITE setShowNotificationOnSave NOTIFY
            showNotificationOnSaveChanged)
    Q_PROPERTY(bool openAfterSave READ openAfterSave WRITE setOpenAfterSave NOTIFY openAfterSaveChanged)
    Q_PROPERTY(QString filenamePrefix READ filenamePrefix WRITE setFilenamePrefix NOTIFY filenamePrefixChanged)
    Q_PROPERTY(bool showFloatingThumbnail READ showFloatingThumbnail WRITE setShowFloatingThumbnail NOTIFY
            showFloatingThumbnailChanged)
    Q_PROPERTY(double autoDismissDelay READ autoDismissDelay WRITE setAutoDismissDelay NOTIFY autoDismissDelayChanged)
    Q_PROPERTY(bool autoCopyToClipboard READ autoCopyToClipboard WRITE setAutoCopyToClipboard NOTIFY
            autoCopyToClipboardChanged)
    Q_PROPERTY(bool showEditorAfterCapture READ showEditorAfterCapture WRITE setShowEditorAfterCapture NOTIFY
            showEditorAfterCaptureChanged)
    Q_PROPERTY(bool historyEnabled READ historyEnabled WRITE setHistoryEnabled NOTIFY historyEnabledChanged)
    Q_PROPERTY(qint64 historyRetentionDays READ historyRetentionDays WRITE setHistoryRetentionDays NOTIFY
            historyRetentionDaysChanged)
    Q_PROPERTY(QString defaultBackgroundType READ defaultBackgroundType WRITE setDefaultBackgroundType NOTIFY
            defaultBackgroundTypeChanged)
    Q_PROPERTY(QString defaultBackgroundPresetId READ defaultBackgroundPresetId WRITE setDefaultBackgroundPresetId
            NOTIFY defaultBackgroundPresetIdChanged)
    Q_PROPERTY(QString defaultBackgroundColorHex READ defaultBackgroundColorHex WRITE setDefaultBackgroundColorHex
            NOTIFY defaultBackgroundColorHexChanged)
    Q_PROPERTY(std::optional<QUrl> systemWallpaperURL READ systemWallpaperURL WRITE setSystemWallpaperURL NOTIFY
            systemWallpaperURLChanged)
    Q_PROPERTY(std::optional<QUrl> customWallpaperURL READ customWallpaperURL WRITE setCustomWallpaperURL NOTIFY
            customWallpaperURLChanged)
    Q_PROPERTY(double defaultPadding READ defaultPadding WRITE setDefaultPadding NOTIFY defaultPaddingChanged)
    Q_PROPERTY(
        bool defaultAutoBalance READ defaultAutoBalance WRITE setDefaultAutoBalance NOTIFY defaultAutoBalanceChanged)
    Q_PROPERTY(double defaultCornerRadius READ defaultCornerRadius WRITE setDefaultCornerRadius NOTIFY
            defaultCornerRadiusChanged)
    Q_PROPERTY(bool defaultShadowEnabled READ defaultShadowEnabled WRITE setDefaultShadowEnabled NOTIFY
            defaultShadowEnabledChanged)
    Q_PROPERTY(
        double defaultShadowBlur READ defaultShadowBlur WRITE setDefaultShadowBlur NOTIFY defaultShadowBlurChanged)
    Q_PROPERTY(float defaultShadowOpacity READ defaultShadowOpacity WRITE setDefaultShadowOpacity NOTIFY
            defaultShadowOpacityChanged)

public:
    // Answers the file of the main screen's current desktop picture, if any.
    using WallpaperLookup = std::function<std::optional<QUrl>()>;

    // `store` is where the values persist; they are loaded from it at once.
    // The initial save folder is the user's Desktop.
    explicit ExportSettings(
        std::unique_ptr<QSettings> store, WallpaperLookup currentWallpaper = {}, QObject *parent = nullptr);
    ~ExportSettings() override;

    // The process-wide settings, stored in the user's Framelark
    // configuration file; created on first use.
    static ExportSettings &shared();

    QUrl saveFolder() const override { return m_saveFolder; }
    ImageFormat defaultFormat() const override { return m_defaultFormat; }
    double jpegQuality() const override { return m_jpegQuality; }
    bool showNotificationOnSave() const override { return m_showNotificationOnSave; }
    bool openAfterSave() const override { return m_openAfterSave; }
    QString filenamePrefix() const override { return m_filenamePrefix; }
    bool showFloatingThumbnail() const override { return m_showFloatingThumbnail; }
    double autoDismissDelay() const override { return m_autoDismissDelay; }
    bool autoCopyToClipboard() const override { return m_autoCopyToClipboard; }
    bool showEditorAfterCapture() const { return m_showEditorAfterCapture; }
    bool historyEnabled() const override { return m_historyEnabled; }
    // Days a capture stays in the history; keepHistoryForever keeps every one.
    qint64 historyRetentionDays() const override { return m_historyRetentionDays; }
    static constexpr qint64 keepHistoryForever = 0;
    QString defaultBackgroundType() const { return m_defaultBackgroundType; }
    QString defaultBackgroundPresetId() const { return m_defaultBackgroundPresetId; }
    QString defaultBackgroundColorHex() const { return m_defaultBackgroundColorHex; }
    std::optional<QUrl> systemWallpaperURL() const { return m_systemWallpaperURL; }
    std::optional<QUrl> customWallpaperURL() const { return m_customWallpaperURL; }
    double defaultPadding() const { return m_defaultPadding; }
    bool defaultAutoBalance() const { return m_defaultAutoBalance; }
    double defaultCornerRadius() const { return m_defaultCornerRadius; }
    bool defaultShadowEnabled() const { return m_defaultShadowEnabled; }
    double defaultShadowBlur() const { return m_defaultShadowBlur; }
    float defaultShadowOpacity() const { return m_defaultShadowOpacity; }

    void setSaveFolder(const QUrl &value);
    void setDefaultFormat(ImageFormat value);
    void setJpegQuality(double value);
    void setShowNotificationOnSave(bool value);
    void setOpenAfterSave(bool value);
    void setFilenamePrefix(const QString &value);
    void setShowFloatingThumbnail(bool value);
    void setAutoDismissDelay(double value);
    void setAutoCopyToClipboard(bool value);
    void setShowEditorAfterCapture(bool value);
    void setHistoryEnabled(bool value);
    void setHistoryRetentionDays(qint64 value);
    void setDefaultBackgroundType(const QString &value);
    void setDefaultBackgroundPresetId(const QString &value);
    void setDefaultBackgroundColorHex(const QString &value);
    void setSystemWallpaperURL(const std::optional<QUrl> &value);
    void setCustomWallpaperURL(const std::optional<QUrl> &value);
    void setDefaultPadding(double value);
    void setDefaultAutoBalance(bool value);
    void setDefaultCornerRadius(double value);
    void setDefaultShadowEnabled(bool value);
    void setDefaultShadowBlur(double value);
    void setDefaultShadowOpacity(float value);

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
    // most); true when they are. The program's end calls it.
    bool flush();

signals:
    void saveFolderChanged(const QUrl &value);
    void defaultFormatChanged(framelark::ImageFormat value);
    void jpegQualityChanged(double value);
    void showNotificationOnSaveChanged(bool value);
    void openAfterSaveChanged(bool value);
    void filenamePrefixChanged(const QString &value);
    void showFloatingThumbnailChanged(bool value);
    void autoDismissDelayChanged(double value);
    void autoCopyToClipboardChanged(bool value);
    void showEditorAfterCaptureChanged(bool value);
    void historyEnabledChanged(bool value);
    void historyRetentionDaysChanged(qint64 value);
    void defaultBackgroundTypeChanged(const QString &value);
    void defaultBackgroundPresetIdChanged(const QString &value);
    void defaultBackgroundColorHexChanged(const QString &value);
    void systemWallpaperURLChanged(const std::optional<QUrl> &value);
    void customWallpaperURLChanged(const std::optional<QUrl> &value);
    void defaultPaddingChanged(double value);
    void defaultAutoBalanceChanged(bool value);
    void defaultCornerRadiusChanged(double value);
    void defaultShadowEnabledChanged(bool value);
    void defaultShadowBlurChanged(double value);
    void defaultShadowOpacityChanged(float value);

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
    template<typename T> void set(T ExportSettings::*member, const T &value);

    std::unique_ptr<QSettings> m_store;
    SettingsWriter m_writer;
    WallpaperLookup m_currentWallpaper;
    bool m_loading = false;

    QUrl m_saveFolder;
    ImageFormat m_defaultFormat;
    double m_jpegQuality;
    bool m_showNotificationOnSave;
    bool m_openAfterSave;
    QString m_filenamePrefix;
    bool m_showFloatingThumbnail;
    double m_autoDismissDelay;
    bool m_autoCopyToClipboard;
    bool m_showEditorAfterCapture;
    bool m_historyEnabled;
    qint64 m_historyRetentionDays;
    QString m_defaultBackgroundType;
    QString m_defaultBackgroundPresetId;
    QString m_defaultBackgroundColorHex;
    std::optional<QUrl> m_systemWallpaperURL;
    std::optional<QUrl> m_customWallpaperURL;
    double m_defaultPadding;
    bool m_defaultAutoBalance;
    double m_defaultCornerRadius;
    bool m_defaultShadowEnabled;
    double m_defaultShadowBlur;
    float m_defaultShadowOpacity;
};

} // namespace framelark
