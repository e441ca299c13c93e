#include "platform/RuntimeFolder.h"

#include "platform/PlatformLogging.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace framelark {

namespace {

// Another local user may have made the folder first, to read or replace
// what the program puts there: it is used only when it is this user's alone.
bool isPrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {
    };
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
}

} // namespace

QString runtimeFolder()
{
    // Qt answers with nothing when its own fallback folder is taken by
    // someone else.
    if (const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); !folder.isEmpty())
        return folder;
    const QString base = QDir::tempPath() + QStringLiteral("/framelark-%1").arg(::getuid());
    // Every start tries the same names in the same order, so they all end
    // up in the same folder.
    for (int n = 0; n < 10; ++n) {
        const QString folder = n == 0 ? base : base + QStringLiteral(".%1").arg(n);
        if (isPrivateFolder(folder)) {
            qCDebug(lcPlatform, "No runtime folder; using %s", qUtf8Printable(folder));
            return folder;
        }
    }
    qCWarning(lcPlatform, "No runtime folder, and none of the program's own could be made in %s",
        qUtf8Printable(QDir::tempPath()));
    return {};
}

} // namespace framelark
