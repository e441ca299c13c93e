#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <chrono>
#include <utility>

namespace framelark {

// The program's settings file, read at once and stored off the main thread.
// Storing rewrites the whole file and waits for the disk, a frame and more
// each time (each step of a slider stored its setting): the main thread
// hands the values over and goes on, and a worker of the writer's own writes
// them. Values handed over while a write runs go out together in the next
// one, so a burst of changes is written once or twice, whatever its length.
// A value reads back as handed over at once, before it is on disk. Any
// thread.
class SettingsWriter
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    // For the settings file `fileName`, in `format`. The worker is made now,
    // while memory is plenty, and kept.
    SettingsWriter(QString fileName, QSettings::Format format);
    // Waits for the values handed over.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter &) = delete;
    SettingsWriter &operator=(const SettingsWriter &) = delete;

    // What is stored under `key`: the value last handed over for it, or
    // what the file holds when none is waiting to be written; invalid for
    // none.
    QVariant value(const QString &key) const;
    // Sets each key to its value, or removes it for an invalid one; returns
    // at once. A key's later value wins.
    void write(const Values &values);
    // Waits, at most `limit`, for every value handed over to be on disk.
    // True when they all are.
    bool flush(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    void writeOut();

    const QString m_fileName;
    const QSettings::Format m_format;
    mutable QMutex m_mutex;
    QMap<QString, QVariant> m_pending;
    // Taken from m_pending by the write under way, until it is on disk.
    QMap<QString, QVariant> m_writing;
    bool m_queued = false;
    bool m_failed = false;
    QThreadPool m_worker;
};

} // namespace framelark
