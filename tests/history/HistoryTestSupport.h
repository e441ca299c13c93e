#pragma once

#include "history/HistoryStorageService.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace framelark::test {

// Collects the messages of the history's log categories while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    bool contains(const QString &text) const { return messages().contains(text); }
    qsizetype count(const QString &text) const { return messages().count(text); }
    // Messages that start with `prefix`.
    QStringList startingWith(const QString &prefix) const;
};

// A fresh, empty folder for one store.
QString freshStoreRoot();
QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &data);
QStringList filesIn(const QString &folder);
// The temporary files of atomic writes in a folder.
QStringList temporaryFilesIn(const QString &folder);
// A picture with a recognisable pattern.
QImage testImage(int width = 64, int height = 48, QRgb seed = 0xff336699);
HistoryStorageService::Options storeOptions(const QString &root);

} // namespace framelark::test
