#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace framelark {

// How this process gives memory back. glibc keeps the memory of blocks freed
// inside its heap for the next ones (below 32 MiB, after a block of that
// size was once freed): between captures and edits that saves a page fault
// per 4 KiB each time, but after them the program would keep its largest
// working set for as long as it runs. So the heap's free memory goes back
// when the program has been idle a while, not at every free: a threshold
// that mapped every block from 1 MiB up on its own made each list copy,
// index write and picture fault its memory in afresh, which cost the
// deletion of 1,000 history entries ten times as long.
namespace ProcessMemory {

// Gives the free memory of every heap back to the system; a few
// milliseconds. Any thread.
void giveBackFreeMemory();

// Runs `freeing`, which frees blocks of other threads' heaps, so that the
// free memory at the end of those heaps goes back to the system as they are
// freed. giveBackFreeMemory() leaves that memory alone: glibc gives it back
// only when a large block of that heap is freed while it is above the trim
// threshold, which glibc raises to twice the largest mapped block freed so
// far (8 MiB once the text engines have loaded their data), so that each
// thread's heap keeps up to that much resident. Setting the threshold stops
// glibc adjusting it, so it is set back to that level for good. Any thread.
void giveBackWhileFreeing(const std::function<void()> &freeing);

// The files mapped into this process now (its libraries among them).
QSet<QString> mappedFiles();

// Lets go of the resident pages of `files` that hold nothing but the files'
// own bytes (mappings that are not writable and were never written, such as
// a library's code): they are read again from the file, or from the
// system's cache of it, when next touched. Gives how many KiB went. A few
// milliseconds. Any thread.
qint64 giveBackFilePages(const QSet<QString> &files);
// The resident KiB of `files`' mappings.
qint64 residentFileKiB(const QSet<QString> &files);

} // namespace ProcessMemory

} // namespace framelark
