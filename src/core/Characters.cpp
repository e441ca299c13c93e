#include "core/Characters.h"

#include <QTextBoundaryFinder>

namespace framelark {

namespace {

// The position after `count` characters, and how many there were up to it.
std::pair<qsizetype, qsizetype> walk(const QString &text, qsizetype count)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = boundaries.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++seen;
    }
    return {position, seen};
}

} // namespace

qsizetype characterCount(const QString &text)
{
    return walk(text, text.size()).second;
}

QString leadingCharacters(const QString &text, qsizetype count)
{
    return text.left(walk(text, count).first);
}

} // namespace framelark
