#include "platform/ProcessMemory.h"

#include "platform/X11DisplayCapture.h"
#include "platform/X11Screens.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <qcorotask.h>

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
