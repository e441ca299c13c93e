#pragma once

#include <memory>

namespace framelark {

// The work under way that the program's end waits for: the saves (a card's,
// the editor's render and write, any file being written) and the flows that
// nobody awaits (a hot key's capture, a scrolling capture's frame). The
// program's root owns one and hands it to whatever starts such work, so two
// roots in one process each see only their own. Main thread only.
class RunningWork
{
    // The pieces under way of each kind.
    struct Counts;

public:
    enum class Kind {
        // Ends with a file written or a picture handed over.
        save,
        // A capture or a frame of one; it ends by itself once the quit has
        // asked the captures to end.
        flow,
    };

    // One piece of work, counted from its making until it goes, however
    // the work ends (a coroutine's locals go when it returns, throws or is
    // dropped). Made without a count, it counts nowhere. A piece may outlive
    // the count it is in (a flow left suspended when its root went, resumed
    // later): it then counts in what is left of it, which nobody reads.
    class Piece
    {
    public:
        Piece(RunningWork *work, Kind kind);
        ~Piece();
        Piece(const Piece &) = delete;
        Piece &operator=(const Piece &) = delete;

    private:
        std::shared_ptr<Counts> m_counts;
        Kind m_kind;
    };

    RunningWork();
    RunningWork(const RunningWork &) = delete;
    RunningWork &operator=(const RunningWork &) = delete;

    // How many pieces of `kind` are under way.
    int count(Kind kind) const;

private:
    std::shared_ptr<Counts> m_counts;
};

} // namespace framelark
