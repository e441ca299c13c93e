#include "platform/ProcessMemory.h"

#include <QFile>

#include <malloc.h>
#include <sys/mman.h>

#include <mutex>
#include <optional>

namespace framelark::ProcessMemory {

namespace {

// Blocks from 4 MiB up are mapped on their own (where glibc's own
// adjustment had brought the threshold once the text engines had read their
// data, a 4 MiB file freed once read); a heap's free end from 128 KiB up
// goes back as a block is freed into it (glibc's own threshold before it
// raises it).
constexpr int mappedFrom = 4 << 20;
constexpr int trimmedFrom = 128 << 10;

std::mutex settingThresholds;

struct FileMapping {
    quintptr start = 0;
    quintptr end = 0;
    bool writable = false;
    QString path;
    qint64 residentKiB = 0;
    qint64 anonymousKiB = 0;
};

qint64 fieldKiB(const QByteArray &line, int nameLength)
{
    return line.mid(nameLength).trimmed().split(' ').value(0).toLongLong();
}

// Each mapping of a file in /proc/self/smaps, to `visit`.
void forEachFileMapping(const std::function<void(const FileMapping &)> &visit)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    std::optional<FileMapping> current;
    const auto finish = [&] {
        if (current && !current->path.isEmpty())
            visit(*current);
        current.reset();
    };
    // Line by line: the whole file, a few MB, would stay resident in the
    // heap of the thread that read it.
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // "start-end perms offset device inode path": a mapping's first line
        // starts with a hexadecimal digit, its fields with a capital.
        if (!(line[0] >= 'A' && line[0] <= 'Z')) {
            finish();
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QList<QByteArray> range = fields.value(0).split('-');
            if (fields.size() < 5 || range.size() != 2)
                continue;
            current = FileMapping {};
            current->start = range[0].toULongLong(nullptr, 16);
            current->end = range[1].toULongLong(nullptr, 16);
            current->writable = fields[1].size() > 1 && fields[1][1] == 'w';
            // Only files: a path, which may hold spaces; not "[heap]" and
            // the like, nor memory of a file since deleted.
            const qsizetype pathAt = line.indexOf('/');
            if (fields[4] != "0" && pathAt >= 0 && !line.endsWith(" (deleted)"))
                current->path = QString::fromLocal8Bit(line.mid(pathAt));
        } else if (current && line.startsWith("Rss:")) {
            current->residentKiB = fieldKiB(line, 4);
        } else if (current && line.startsWith("Anonymous:")) {
            current->anonymousKiB = fieldKiB(line, 10);
        }
    }
    finish();
}

} // namespace

void setHeapThresholds()
{
    const std::lock_guard lock(settingThresholds);
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    mallopt(M_TRIM_THRESHOLD, trimmedFrom);
}

void giveBackFreeMemory()
{
    malloc_trim(0);
}

void giveBackWhileFreeing(const std::function<void()> &freeing)
{
    const std::lock_guard lock(settingThresholds);
    mallopt(M_TRIM_THRESHOLD, 0);
    freeing();
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    mallopt(M_TRIM_THRESHOLD, trimmedFrom);
}

QSet<QString> mappedFiles()
{
    QSet<QString> files;
    forEachFileMapping([&](const FileMapping &mapping) { files.insert(mapping.path); });
    return files;
}

qint64 giveBackFilePages(const QSet<QString> &files)
{
    qint64 released = 0;
    forEachFileMapping([&](const FileMapping &mapping) {
        // A page written (a library's relocated pointers, its data) is the
        // only copy of what it holds: such a mapping is left whole.
        if (mapping.writable || mapping.anonymousKiB > 0 || mapping.residentKiB == 0 || !files.contains(mapping.path))
            return;
        if (::madvise(reinterpret_cast<void *>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED) == 0)
            released += mapping.residentKiB;
    });
    return released;
}

qint64 residentFileKiB(const QSet<QString> &files)
{
    qint64 resident = 0;
    forEachFileMapping([&](const FileMapping &mapping) {
        if (files.contains(mapping.path))
            resident += mapping.residentKiB;
    });
    return resident;
}

} // namespace framelark::ProcessMemory
