#pragma once

#include <QString>

namespace framelark {

// What a page over a history whose index could not be read says in place of
// its captures, which may all be there still: never "none", but why and
// where.
QString unreadableHistoryTitle();
// "Larger than 64 MB: could not read “…/index.json”. …", the path broken
// after its slashes so that it wraps instead of widening the page.
QString unreadableHistoryNote(const QString &reason, const QString &indexPath);

} // namespace framelark
