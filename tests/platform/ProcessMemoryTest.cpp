#include "platform/ProcessMemory.h"

#include "platform/X11DisplayCapture.h"
#include "platform/X11Screens.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <qcorotask.h>

#include <link.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace framelark;
using framelark::test::waitUntil;

namespace {

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const auto match
        = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// 64 MiB freed inside the heap: blocks below the size glibc maps on their
// own, and one after them that stays, so that freeing them leaves a hole
// inside the heap rather than at its end (which free() gives back itself).
class HeapHole
{
public:
    static constexpr int blockSize = 64 << 10;

    HeapHole()
    {
        std::vector<char *> blocks;
        for (int i = 0; i < 1024; ++i)
            blocks.push_back(touched(std::malloc(blockSize)));
        m_pin = touched(std::malloc(blockSize));
        for (char *block : blocks)
            std::free(block);
    }
    ~HeapHole() { std::free(m_pin); }
    HeapHole(const HeapHole &) = delete;
    HeapHole &operator=(const HeapHole &) = delete;

private:
    static char *touched(void *block)
    {
        std::memset(block, 1, blockSize);
        return static_cast<char *>(block);
    }

    char *m_pin = nullptr;
};

// The address sanitizer's allocator replaces glibc's heap and keeps freed
// blocks in quarantine: there is no heap of glibc's to give back.
class ProcessMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the address sanitizer's allocator replaces glibc's heap";
#endif
    }
};

} // namespace

// Blocks freed inside the heap stay with the process (the next ones find
// them there) until the program gives them back.
TEST_F(ProcessMemoryTest, freedHeapMemoryGoesBackWhenGivenBack)
{
    const HeapHole hole;
    const double kept = residentMiB();
    ProcessMemory::giveBackFreeMemory();
    EXPECT_LT(residentMiB(), kept - 48) << "kept " << kept << " MiB";
}

// The program gives it back when it has been idle a while: with the picture
// memory, once grabs have stopped.
TEST_F(ProcessMemoryTest, theHeapGoesBackWhenGrabsStop)
{
    X11Screens screens;
    X11DisplayCapture capture(screens);
    capture.setIdleRelease(std::chrono::hours(1));
    ASSERT_TRUE(QCoro::waitFor(capture.captureDisplay(screens.primary()->id)));
    const HeapHole hole;
    const double kept = residentMiB();
    capture.setIdleRelease(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil([&] { return residentMiB() < kept - 48; })) << "kept " << kept << " MiB";
}

// What a worker thread frees at the end of its heap goes back as it is
// freed: giveBackFreeMemory() never reaches it, and a worker may not run
// again for hours. Also after a block so large that glibc mapped it on its
// own was freed (glibc would raise its thresholds by itself after it), and
// after the thresholds were set aside while other threads' memory was freed.
TEST_F(ProcessMemoryTest, theFreeEndOfAWorkersHeapGoesBackAsItIsFreed)
{
    const std::vector<std::pair<const char *, std::function<void()>>> befores {
        {"from the start", [] {}},
        {"after a give-back while freeing", [] { ProcessMemory::giveBackWhileFreeing([] {}); }},
    };
    ProcessMemory::setHeapThresholds();
    for (const auto &[name, before] : befores) {
        before();
        const double resident = residentMiB();
        std::thread worker([] {
            constexpr size_t mapped = size_t(24) << 20;
            std::free(std::memset(std::malloc(mapped), 1, mapped));
            // 7 MiB in blocks below the size glibc maps on its own, freed
            // last first: each joins the free end of the worker's heap.
            constexpr size_t blockSize = size_t(256) << 10;
            std::vector<void *> blocks;
            for (int i = 0; i < 28; ++i)
                blocks.push_back(std::memset(std::malloc(blockSize), 1, blockSize));
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
                std::free(*block);
        });
        worker.join();
        EXPECT_LT(residentMiB(), resident + 2) << name << ": kept " << residentMiB() - resident << " MiB";
    }
}

namespace {

// Reads a byte of every page of `library`'s code and constants from
// `fromFraction` to `toFraction` of each segment, as running it would bring
// them in.
void touchLibrary(const QString &library, double fromFraction, double toFraction)
{
    struct Touching {
        QByteArray path;
        double from;
        double to;
    } touching {QFile::encodeName(library), fromFraction, toFraction};
    ::dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            const auto &t = *static_cast<Touching *>(data);
            if (!info->dlpi_name || t.path != info->dlpi_name)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W))
                    continue;
                const auto *bytes = reinterpret_cast<const volatile char *>(info->dlpi_addr + segment.p_vaddr);
                const size_t from = size_t(double(segment.p_memsz) * t.from);
                const size_t to = size_t(double(segment.p_memsz) * t.to);
                for (size_t at = from; at < to; at += 4096)
                    (void)bytes[at];
            }
            return 0;
        },
        &touching);
}

} // namespace

// After a rest, the pages of the libraries' code that came in since the
// program settled go; those it held then stay, and the code runs on.
TEST(ProcessMemoryLibraries, thePagesBroughtInSinceTheProgramSettledGoAtRest)
{
    QString widgets;
    for (const QString &file : ProcessMemory::mappedFiles()) {
        if (file.contains(QStringLiteral("libQt6Widgets.so")))
            widgets = file;
    }
    ASSERT_FALSE(widgets.isEmpty());
    // The library as it would stand in the loader's list (the path it was
    // loaded under may be a link to the file mapped).
    QString loaded;
    ::dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libQt6Widgets.so"))
                *static_cast<QString *>(data) = QFile::decodeName(info->dlpi_name);
            return 0;
        },
        &loaded);
    ASSERT_FALSE(loaded.isEmpty());

    // The first half of its pages in use once the program settled, the
    // second half brought in after.
    touchLibrary(loaded, 0, 0.5);
    ProcessMemory::noteIdleLibraryPages();
    const qint64 settled = ProcessMemory::residentFileKiB({widgets});
    touchLibrary(loaded, 0.5, 1);
    const qint64 used = ProcessMemory::residentFileKiB({widgets});
    ASSERT_GT(used, settled + 1024) << "settled " << settled << " KiB";

    const qint64 released = ProcessMemory::giveBackLibraryPagesSinceIdle();
    const qint64 rested = ProcessMemory::residentFileKiB({widgets});
    EXPECT_GE(released, used - settled - 64);
    EXPECT_LE(rested, settled + 64) << "used " << used << " KiB";
    EXPECT_GE(rested, settled - 64) << "used " << used << " KiB";

    // What went comes back from the file when next used.
    touchLibrary(loaded, 0, 1);
    EXPECT_GE(ProcessMemory::residentFileKiB({widgets}), used - 64);
}
