#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace framelark {

// Files that appear whole or not at all, whatever happens meanwhile (a crash,
// a power loss, another program): the data goes to a temporary file in the
// target's folder, is flushed to disk, takes the target's name in one rename,
// and the folder is flushed so that the new name is on disk too.
//
// Temporary files are hidden (".framelark-<16 hex digits>.tmp"), so a user's
// folder never shows one while a file is written. The ones still being
// written when the process exits (a thread nobody waited for, a save the
// quit gave up on) go with it; the ones a crash left behind are removed by
// removeStaleTemporaries. Callable from any thread.
class AtomicFile
{
public:
    // Who may read a new file.
    enum class Access {
        // As any file the user makes: 0666 less the umask. A file that is
        // replaced keeps its permissions.
        document,
        // The owner alone: 0600.
        ownerOnly,
    };

    // Whether a rename waits for the folder to reach the disk.
    enum class Durability {
        durable,
        // For files that can be made again.
        quick,
    };

    enum class Claim {
        claimed,
        // A file of that name exists; the temporary file is still there.
        taken,
        // The temporary file is removed.
        failed,
    };

    // A temporary file of ours untouched for this long is a crash's leftover.
    static constexpr std::chrono::minutes staleAfter {5};

    AtomicFile() = delete;

    // Writes `data` to `path`, replacing any file of that name. On failure
    // `path` is as it was, no temporary file is left, and `error` says why.
    // `beforeReplace` runs once the data is on disk, just before the rename.
    static bool write(const QString &path, QByteArrayView data, Access access, QString *error,
        const std::function<void()> &beforeReplace = {});

    // The steps of write, for callers that choose the name at the last moment:
    // a complete, flushed temporary file in `folder` (its path, or none with
    // `error` set and nothing left behind)...
    static std::optional<QString> writeTemporary(
        const QString &folder, QByteArrayView data, Access access, QString *error);
    // ...then its rename over `path` (on failure the temporary file is
    // removed)...
    static bool replace(
        const QString &temporary, const QString &path, QString *error, Durability durability = Durability::durable);
    // ...or its rename to `path` only if no file has that name, in one step:
    // a file another program creates there meanwhile is never replaced.
    static Claim claim(const QString &temporary, const QString &path, QString *error);
    // ...or its removal.
    static void discard(const QString &temporary);

    // Removes our temporary files in `folder` (regular files of this user
    // named as ours) untouched for `staleAfter`. Gives how many went.
    static int removeStaleTemporaries(const QString &folder);
    // The process is ending: removes the temporary files being written, and
    // every later write fails without making one. Runs by itself at exit().
    static void abandonWrites();
    static bool isTemporaryName(const QString &fileName);
};

} // namespace framelark
