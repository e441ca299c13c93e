#pragma once

#include "settings/ExportSettings.h"

#include <QTemporaryDir>

#include <memory>

namespace framelark::test {

// A settings object on a configuration file of its own, so every test starts
// from an empty store.
struct SettingsFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Framelark.conf"));

    std::unique_ptr<QSettings> store() const { return std::make_unique<QSettings>(path, QSettings::IniFormat); }
    std::unique_ptr<ExportSettings> open(ExportSettings::WallpaperLookup wallpaper = {}) const
    {
        return std::make_unique<ExportSettings>(store(), std::move(wallpaper));
    }
    // A fresh read of the file as it is on disk.
    QVariant stored(const QString &key) const { return QSettings(path, QSettings::IniFormat).value(key); }
    QStringList storedKeys() const { return QSettings(path, QSettings::IniFormat).allKeys(); }
};

} // namespace framelark::test
