#include "platform/ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace framelark::ProcessMemory {

namespace {

constexpr const char *tunablesVariable = "GLIBC_TUNABLES";
constexpr const char *hugePages = "glibc.malloc.hugetlb=1";
// Set while the program starts itself again: what the tunables held before.
constexpr const char *restartMark = "FRAMELARK_TUNABLES_BEFORE";

// Blocks from this size up are mapped on their own: a 1920x1080 picture is
// 8 MiB, a scaled thumbnail or a row buffer far less.
constexpr int mapThreshold = 1 << 20;

} // namespace

void startWithHugePages(char **argv)
{
    if (const char *before = std::getenv(restartMark)) {
        // The restarted program: glibc has read the setting already.
        if (*before)
            setenv(tunablesVariable, before, 1);
        else
            unsetenv(tunablesVariable);
        unsetenv(restartMark);
        return;
    }
    const char *current = std::getenv(tunablesVariable);
    if (current && std::strstr(current, "glibc.malloc.hugetlb"))
        return;
    const std::string previous = current ? current : "";
    const std::string tunables = previous.empty() ? hugePages : previous + ":" + hugePages;
    setenv(restartMark, previous.c_str(), 1);
    setenv(tunablesVariable, tunables.c_str(), 1);
    execv("/proc/self/exe", argv);
    // Not restarted: go on without huge pages.
    if (previous.empty())
        unsetenv(tunablesVariable);
    else
        setenv(tunablesVariable, previous.c_str(), 1);
    unsetenv(restartMark);
}

void mapLargeBlocksOnTheirOwn()
{
    mallopt(M_MMAP_THRESHOLD, mapThreshold);
}

} // namespace framelark::ProcessMemory
