#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace framelark {

// The few file operations of the history store, each safe against a crash or
// power loss at any point: a file is either its old or its new self, never a
// part of one. Callable from any thread.
class HistoryFiles
{
public:
    // Writes `data` to `tempPath` (created or truncated), flushes it to disk,
    // then renames it over `path` and flushes the folder. `beforeReplace` runs
    // between the flush and the rename. On failure `path` is unchanged.
    static bool writeThroughTemporary(const QString &tempPath, const QString &path, const QByteArray &data,
        QString *error, const std::function<void()> &beforeReplace = {});
    // The same through a temporary file of a unique name in the same folder.
    static bool writeAtomically(const QString &path, const QByteArray &data, QString *error);
    // The two halves of writeAtomically, for a caller that decides at the last
    // moment whether the new file may appear: a flushed temporary file beside
    // `path` (its name, or empty on failure), then the rename over `path`.
    static QString writeTemporaryBeside(const QString &path, const QByteArray &data, QString *error);
    static bool replace(const QString &tempPath, const QString &path, QString *error);
    // The rename alone, without waiting for the folder to reach the disk: for
    // files that can be made again (thumbnails), renamed under a lock.
    static bool replaceQuickly(const QString &tempPath, const QString &path);
    static void discard(const QString &tempPath);
};

} // namespace framelark
