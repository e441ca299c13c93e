/*
 * Counts running work in a shared Counts, which each Piece adds to when made and takes from when
 * destroyed.
 */
#include "core/RunningWork.h"

namespace framelark {

struct RunningWork::Counts {
    int saves = 0;
    int flows = 0;
    // Any kind but save counts as a flow.
    int &of(Kind kind) { return kind == Kind::save ? saves : flows; }
};

RunningWork::RunningWork()
    : m_counts(std::make_shared<Counts>())
{ }

int RunningWork::count(Kind kind) const
{
    return m_counts->of(kind);
}

RunningWork::Piece::Piece(RunningWork *work, Kind kind)
    : m_counts(work ? work->m_counts : nullptr)
    , m_kind(kind)
{
    if (m_counts)
        ++m_counts->of(m_kind);
}

RunningWork::Piece::~Piece()
{
    if (m_counts)
        --m_counts->of(m_kind);
}

} // namespace framelark
