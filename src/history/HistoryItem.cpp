/*
 * Turns an id into the upper-case text used in file names, and checks that a stored file name
 * stays inside the images folder.
 */
#include "history/HistoryItem.h"

namespace framelark {

QString HistoryItem::idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool HistoryItem::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String(".."))
        && !name.contains(QChar(u'\0'));
}

} // namespace framelark
