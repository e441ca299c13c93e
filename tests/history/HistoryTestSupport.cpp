/*
 * Shared helpers for the history tests: a log collector that hooks Qt's message handler, a fresh
 * folder per store, plain file reading, writing and listing, a patterned test picture, and default
 * store options. The log state is file-wide, so messages() returns what was collected since the
 * last LogCapture was constructed.
 */
#include "HistoryTestSupport.h"

#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace framelark::test {

namespace {

// Guards logged, since collect may run on any thread that logs.
QMutex logMutex;
QStringList logged;
// The handler that was in place before the current LogCapture; it gets every message after
// collection and is put back by the destructor.
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only categories starting with framelark.history are kept; a message with no category is
    // passed on but not collected.
    if (context.category && QByteArray(context.category).startsWith("framelark.history")) {
        QMutexLocker lock(&logMutex);
        logged.append(message);
    }
    // Forwarded whether or not it was collected, so normal log output goes on.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&logMutex);
    // Drops messages from any earlier capture.
    logged.clear();
    previousHandler = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&logMutex);
    // Returns a copy taken under the lock, so callers can scan it while logging continues.
    return logged;
}

QStringList LogCapture::startingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &message : messages()) {
        if (message.startsWith(prefix))
            found.append(message);
    }
    return found;
}

QString freshStoreRoot()
{
    // A new UUID per call makes each root unique under testTempDir; the path ends in
    // Framelark/History.
    const QString root = testTempDir() + QStringLiteral("/stores/") + QUuid::createUuid().toString(QUuid::Id128)
        + QStringLiteral("/Framelark/History");
    QDir().mkpath(root);
    return root;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Truncates an existing file; if opening fails, nothing is written and nothing is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

QStringList filesIn(const QString &folder)
{
    // Directories and hidden entries are listed too, sorted by name, so a directory where a file
    // should be also shows up.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QStringList temporaryFilesIn(const QString &folder)
{
    QStringList found = filesIn(folder);
    // Keeps only the names AtomicFile recognizes as its temporary files.
    found.removeIf([](const QString &name) { return !AtomicFile::isTemporaryName(name); });
    return found;
}

QImage testImage(int width, int height, QRgb seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, seed ^ qRgba(x * 7, y * 5, (x + y) * 3, 0));
    }
    return image;
}

HistoryStorageService::Options storeOptions(const QString &root)
{
    HistoryStorageService::Options options;
    options.rootPath = root;
    // History is on unless a test replaces this.
    options.historyEnabled = [] { return true; };
    return options;
}

} // namespace framelark::test
