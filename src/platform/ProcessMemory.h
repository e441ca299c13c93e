#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace framelark {

// How this process gives memory back. glibc keeps the memory of blocks freed
// inside its heaps for the next ones: between captures and edits that saves
// a page fault per 4 KiB each time, but after them the program would keep
// its largest working set for as long as it runs. So that free memory goes
// back when the program has been idle a while, not at every free: a
// threshold that mapped every block from 1 MiB up on its own made each list
// copy, index write and picture fault its memory in afresh, which cost the
// deletion of 1,000 history entries ten times as long. The free end of a
// heap is another matter: the idle give-back does not reach it in the heaps
// of worker threads, so it goes back as blocks are freed (setHeapThresholds).
namespace ProcessMemory {

// Fixes glibc's thresholds for the whole run, called first thing: blocks
// from 4 MiB up are mapped on their own and unmapped as they are freed, and
// the free end of a heap goes back once it passes 128 KiB as a block is
// freed into it. Left to itself, glibc raises both after each mapped block
// freed, up to 32 and 64 MiB: the heap of each worker thread that once freed
// a picture-sized block would then keep up to twice that free at its end
// for as long as the program runs (an encoder's or a reader's worker that
// does not run again), and malloc_trim() gives back the free blocks inside
// the heaps and the end of the main one only.
void setHeapThresholds();

// Gives the free memory inside every heap, and the free end of the main
// one, back to the system; a few milliseconds. Any thread.
void giveBackFreeMemory();

// Runs `freeing`, which frees blocks of other threads' heaps, so that the
// free memory at the end of those heaps goes back to the system whatever its
// size as they are freed; the thresholds are then those setHeapThresholds()
// set. Any thread.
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

// Notes which pages of the loaded libraries' code and constants (the
// program's own among them) are resident now, as the pages the program
// needs while it waits for a hot key: called once it has started and
// settled. Later calls change nothing. A few milliseconds. Any thread.
void noteIdleLibraryPages();
// Lets go of the pages of the libraries' code and constants that became
// resident since noteIdleLibraryPages() (all of those of libraries loaded
// since): what captures, the editor and the panels brought in, that the
// program waiting for a hot key does not need. They stay in the system's
// cache of the files, and the next use takes them in again from it, a fault
// per 64 KiB or so. Pages that were ever written (a library's relocated
// data) are left whole. Gives how many KiB went; none before the note. A
// few milliseconds. Any thread.
qint64 giveBackLibraryPagesSinceIdle();

} // namespace ProcessMemory

} // namespace framelark
