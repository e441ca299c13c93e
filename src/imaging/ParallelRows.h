#pragma once

#include <functional>

namespace framelark {

// The cores this process may run on.
int usableCores();

// Runs `job(begin, end)` over the range [0, count) cut into contiguous
// pieces of at least `minimumPiece`, on the calling thread and on threads of
// the shared thread pool, and returns when every piece is done. The caller
// works through pieces itself, so this never waits for a pool that is busy
// elsewhere (or for itself, when it runs on the pool). At most as many
// threads work as there are usable cores and as the shared pool's limit
// allows: a pool limited to one thread runs everything on the caller.
void parallelRows(int count, int minimumPiece, const std::function<void(int begin, int end)> &job);

} // namespace framelark
