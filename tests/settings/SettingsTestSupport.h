#pragma once

#include "settings/ExportError.h"
#include "settings/ExportSettings.h"
#include "platform/QtPrinters.h"
#include "platform/SettingsWriter.h"
#include "support/SaveDialog.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QImage>
#include <QTemporaryDir>

#include <variant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace framelark::test {

// A settings object on a configuration file of its own, so every test starts
// from an empty store.
struct SettingsFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Framelark.conf"));

    std::unique_ptr<QSettings> store() const { return std::make_unique<QSettings>(path, QSettings::IniFormat); }
    // The program's settings over the file, as the parts that read and
    // store through them take them; made on first use.
    SettingsWriter &settings() const
    {
        if (!writer)
            writer = std::make_unique<SettingsWriter>(path, QSettings::IniFormat);
        return *writer;
    }
    std::unique_ptr<ExportSettings> open(ExportSettings::WallpaperLookup wallpaper = {}) const
    {
        auto settings = std::make_unique<ExportSettings>(&this->settings(), std::move(wallpaper));
        opened = settings.get();
        return settings;
    }
    // A fresh read of the file as it is on disk, once the settings' writer
    // has written what it was given.
    QVariant stored(const QString &key) const
    {
        settle();
        return QSettings(path, QSettings::IniFormat).value(key);
    }
    QStringList storedKeys() const
    {
        settle();
        return QSettings(path, QSettings::IniFormat).allKeys();
    }
    void settle() const
    {
        if (opened) {
            EXPECT_TRUE(opened->flush());
        }
        if (writer) {
            EXPECT_TRUE(writer->flush());
        }
    }

    mutable QPointer<ExportSettings> opened;
    mutable std::unique_ptr<SettingsWriter> writer;
};

// A small picture with distinct pixels everywhere, some of them translucent.
inline QImage testPicture(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 4 % 256, y * 5 % 256, (x * y) % 256, y < height / 2 ? 255 : 128 + x));
    return image;
}

// Pixel-exact comparison across pixel formats.
inline bool samePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Runs an export task to its end on the event loop, catching its ExportError
// (runTask alone would never return from a task that throws).
template<typename T> std::variant<T, ExportError> runExport(QCoro::Task<T> task)
{
    auto catching = [](QCoro::Task<T> inner) -> QCoro::Task<std::variant<T, ExportError>> {
        try {
            co_return co_await std::move(inner);
        } catch (const ExportError &error) {
            co_return error;
        }
    };
    return runTask(catching(std::move(task)));
}

inline std::optional<ExportError> runExport(QCoro::Task<void> task)
{
    auto catching = [](QCoro::Task<void> inner) -> QCoro::Task<std::optional<ExportError>> {
        try {
            co_await std::move(inner);
        } catch (const ExportError &error) {
            co_return error;
        }
        co_return std::nullopt;
    };
    return runTask(catching(std::move(task)));
}

} // namespace framelark::test
