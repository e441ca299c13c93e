#pragma once

#include <QSet>
#include <QString>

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
