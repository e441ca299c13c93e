#include "platform/ProcessMemory.h"

#include <QBitArray>
#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

// A run of whole pages of this process's memory: [start, end).
struct PageRange {
    quintptr start = 0;
    quintptr end = 0;
};

const quintptr pageSize = quintptr(::sysconf(_SC_PAGESIZE));

// The loaded objects' code and constants (their segments that are not
// writable), to `visit`. It runs while the system's loader holds every
// object loaded: no library can be unloaded, and its addresses mapped anew,
// meanwhile.
void forEachLibraryCodeRange(const std::function<void(PageRange)> &visit)
{
    ::dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            const auto &visit = *static_cast<const std::function<void(PageRange)> *>(data);
            // Not the kernel's own code mapped into every process: its pages
            // are no file's.
            if (info->dlpi_phdr
                && quintptr(info->dlpi_phdr) - quintptr(::getauxval(AT_SYSINFO_EHDR)) < pageSize)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) || segment.p_memsz == 0)
                    continue;
                const quintptr from = quintptr(info->dlpi_addr + segment.p_vaddr);
                visit({from & ~(pageSize - 1), (from + segment.p_memsz + pageSize - 1) & ~(pageSize - 1)});
            }
            return 0;
        },
        const_cast<std::function<void(PageRange)> *>(&visit));
}

// Which pages of `range` are resident and hold their file's bytes, one bit
// each, from the process's page map (`pagemap`, open). A page that was
// written (a debugger's breakpoint, a relocation in code) holds memory of its
// own instead: it is not counted.
QBitArray residentFilePages(int pagemap, PageRange range)
{
    const qsizetype pages = qsizetype((range.end - range.start) / pageSize);
    QBitArray resident(pages);
    std::array<quint64, 512> entries;
    for (qsizetype done = 0; done < pages;) {
        const qsizetype wanted = std::min<qsizetype>(qsizetype(entries.size()), pages - done);
        const ssize_t got = ::pread(pagemap, entries.data(), size_t(wanted) * sizeof(quint64),
            off_t((range.start / pageSize + quintptr(done)) * sizeof(quint64)));
        if (got < qint64(sizeof(quint64)))
            break;
        const qsizetype read = qsizetype(got / qint64(sizeof(quint64)));
        for (qsizetype i = 0; i < read; ++i) {
            // Bit 63: present; bit 61: a page of a file (or shared memory).
            constexpr quint64 present = quint64(1) << 63;
            constexpr quint64 ofFile = quint64(1) << 61;
            if ((entries[size_t(i)] & (present | ofFile)) == (present | ofFile))
                resident.setBit(done + i);
        }
        done += read;
    }
    return resident;
}

// The pages of the libraries' code ranges resident once the program had
// settled, by the range's start.
struct IdleLibraryPages {
    std::mutex mutex;
    bool noted = false;
    QHash<quintptr, QBitArray> pages;
};

IdleLibraryPages &idleLibraryPages()
{
    // Never destroyed: a worker may give pages back while the process ends.
    static auto *pages = new IdleLibraryPages;
    return *pages;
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

void noteIdleLibraryPages()
{
    IdleLibraryPages &idle = idleLibraryPages();
    const std::lock_guard lock(idle.mutex);
    if (idle.noted)
        return;
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return;
    forEachLibraryCodeRange(
        [&](PageRange range) { idle.pages.insert(range.start, residentFilePages(pagemap, range)); });
    ::close(pagemap);
    idle.noted = true;
}

qint64 giveBackLibraryPagesSinceIdle()
{
    IdleLibraryPages &idle = idleLibraryPages();
    const std::lock_guard lock(idle.mutex);
    if (!idle.noted)
        return 0;
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return 0;
    qint64 released = 0;
    forEachLibraryCodeRange([&](PageRange range) {
        const QBitArray now = residentFilePages(pagemap, range);
        QBitArray before = idle.pages.value(range.start);
        if (before.size() != now.size())
            before = QBitArray(now.size());
        // Each run of pages resident now that were not then.
        for (qsizetype page = 0; page < now.size();) {
            if (!now.testBit(page) || before.testBit(page)) {
                ++page;
                continue;
            }
            qsizetype past = page;
            while (past < now.size() && now.testBit(past) && !before.testBit(past))
                ++past;
            const quintptr bytes = quintptr(past - page) * pageSize;
            if (::madvise(reinterpret_cast<void *>(range.start + quintptr(page) * pageSize), bytes, MADV_DONTNEED) == 0)
                released += qint64(bytes / 1024);
            page = past;
        }
    });
    ::close(pagemap);
    return released;
}

} // namespace framelark::ProcessMemory
