#pragma once

namespace framelark {

// How this process takes memory and gives it back. Captures work with
// pictures of tens of megabytes, and on many machines (virtual ones above
// all) each fresh 4 KiB page costs a fault that adds up to about 0.1 s per
// screen picture, while the same memory in 2 MiB pages costs about a tenth of
// that. So large blocks come from transparent huge pages, and every block of
// picture size is its own mapping, given back to the system when freed.
namespace ProcessMemory {

// Call first thing in main. glibc reads its huge-page setting only when a
// process starts: without it, the program starts itself again (same
// arguments, same process id) with the setting, then takes it out of the
// environment so that programs started from here don't inherit it. Where
// that cannot be done the program goes on as it is.
void startWithHugePages(char **argv);

// A fixed threshold above which malloc maps each block by itself (and
// unmaps it on free). glibc's own threshold follows the largest block freed
// so far, up to 32 MiB: after the first screen picture is freed, later
// ones come from the heap and stay there.
void mapLargeBlocksOnTheirOwn();

} // namespace ProcessMemory

} // namespace framelark
