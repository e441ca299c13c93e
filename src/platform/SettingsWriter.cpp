/*
 * Collects settings values from any thread and writes them to the file on a single worker thread.
 * write() merges them into m_pending and queues writeOut() only when none is queued yet.
 * writeOut() moves the batch to m_writing, so value() still sees it while QSettings rewrites the
 * file, then clears it and records whether the sync failed.
 */
#include "platform/SettingsWriter.h"

#include "platform/PlatformLogging.h"
#include "platform/SerialWorker.h"

namespace framelark {

SettingsWriter::SettingsWriter(QString fileName, QSettings::Format format)
    : m_fileName(std::move(fileName))
    , m_format(format)
{
    makeSerialWorker(m_worker, QStringLiteral("SettingsWriter"));
}

SettingsWriter::~SettingsWriter()
{
    m_worker.waitForDone();
}

QVariant SettingsWriter::value(const QString &key) const
{
    {
        const QMutexLocker lock(&m_mutex);
        // m_pending is checked first because it holds values handed over after the batch now being
        // written, so they are newer.
        for (const QMap<QString, QVariant> *waiting : {&m_pending, &m_writing})
            if (const auto it = waiting->constFind(key); it != waiting->cend())
                return *it;
    }
    return QSettings(m_fileName, m_format).value(key);
}

void SettingsWriter::write(const Values &values)
{
    QMutexLocker lock(&m_mutex);
    for (const auto &[key, value] : values)
        m_pending.insert(key, value);
    // Already queued: that writeOut() takes these values too, because it empties m_pending only
    // when it starts.
    if (std::exchange(m_queued, true))
        return;
    lock.unlock();
    m_worker.start([this] { writeOut(); });
}

bool SettingsWriter::flush(std::chrono::milliseconds limit)
{
    if (!m_worker.waitForDone(int(limit.count())))
        return false;
    const QMutexLocker lock(&m_mutex);
    // m_failed holds only the latest write's result. Values handed over after the wait also make
    // this false.
    return !m_failed && m_pending.isEmpty();
}

void SettingsWriter::writeOut()
{
    QMap<QString, QVariant> values;
    {
        const QMutexLocker lock(&m_mutex);
        values = std::exchange(m_pending, {});
        // A value taken reads back as it is until the file holds it.
        m_writing = values;
        m_queued = false;
    }
    QSettings settings(m_fileName, m_format);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isValid())
            settings.setValue(it.key(), it.value());
        else
            settings.remove(it.key());
    }
    // One write of the whole file (QSettings replaces it atomically), so the
    // keys on disk always belong together.
    settings.sync();
    const bool failed = settings.status() != QSettings::NoError;
    if (failed)
        qCWarning(lcPlatform) << "Could not write the settings to" << m_fileName;
    const QMutexLocker lock(&m_mutex);
    m_writing.clear();
    m_failed = failed;
}

} // namespace framelark
