/*
 * Shared helpers for history store tests: a fixed capture time, a helper that records one capture
 * and waits for it, an id extractor, and a builder of hand-written index entries. The fixture
 * gives each test a fresh store root and opens stores there unless the given options name another
 * root.
 */
#pragma once

#include "HistoryTestSupport.h"

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace framelark::test {

inline const QDateTime baseTime(QDate(2026, 3, 1), QTime(9, 30, 15, 700), Qt::UTC);

inline std::optional<QUuid> record(HistoryStorageService &store, const QImage &image = testImage(),
    const QDateTime &time = baseTime, CaptureMode mode = CaptureMode::region({10, 20, 64, 48}, 1),
    Rect rect = {10, 20, 64, 48})
{
    // Waits for the capture to finish; empty when the store refuses it, as a read-only store does.
    return runTask(store.addItem(image, time, mode, rect));
}

inline QList<QUuid> ids(const QList<HistoryItem> &items)
{
    QList<QUuid> result;
    for (const HistoryItem &item : items)
        result.append(item.id);
    return result;
}

// Writes an index by hand, as another version or a person might have left it.
inline QByteArray entry(const QString &id, const QString &filename, const QString &capturedAt)
{
    // Arguments go in unescaped, so a filename needing JSON escapes must already be escaped.
    return QStringLiteral(R"({"id":"%1","filename":"%2","capturedAt":"%3","mode":"region","rectX":0,"rectY":0,)"
                          R"("rectWidth":10,"rectHeight":10,"format":"png","fileSize":3})")
        .arg(id, filename, capturedAt)
        .toUtf8();
}

class HistoryStorageServiceTest : public ::testing::Test
{
protected:
    QString root = freshStoreRoot();
    std::unique_ptr<HistoryStorageService> open(HistoryStorageService::Options options = {})
    {
        // The whole options value is replaced, so any other field set without a root path is
        // dropped.
        if (options.rootPath.isEmpty())
            options = storeOptions(root);
        return std::make_unique<HistoryStorageService>(std::move(options));
    }
    QString index() const { return root + QStringLiteral("/index.json"); }
};

} // namespace framelark::test
