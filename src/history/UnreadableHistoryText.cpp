/*
 * Builds the title and note shown instead of the captures when the history index cannot be read;
 * the note joins the reason with the index path.
 */
#include "history/UnreadableHistoryText.h"

namespace framelark {

QString unreadableHistoryTitle()
{
    return QStringLiteral("History Cannot Be Read");
}

QString unreadableHistoryNote(const QString &reason, const QString &indexPath)
{
    QString path = indexPath;
    path.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return QStringLiteral("%1: could not read \u201C%2\u201D. It is left as it is, and captures taken now are not "
                          "added to the history.")
        .arg(reason, path);
}

} // namespace framelark
