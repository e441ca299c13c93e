#pragma once

#include "history/HistoryItem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace framelark {

// The index file: a UTF-8 JSON array of item objects, newest first, one member
// per line with the members sorted by key, dates in UTC to the whole second.
class HistoryIndex
{
public:
    struct Decoded {
        // Every entry that decoded, in file order.
        QList<HistoryItem> items;
        // Entries found in the file that did not decode (or could not be
        // told apart in a broken file).
        qsizetype damagedEntries = 0;
        // The file was valid JSON of the right shape with every entry decoding.
        bool intact = true;
        // What was wrong first; empty when intact.
        QString error;
    };

    static QByteArray encode(const QList<HistoryItem> &items);
    // Never fails: a damaged file gives whatever entries are still whole in it
    // and says how much was lost.
    static Decoded decode(const QByteArray &data);

    static std::optional<HistoryItem> decodeItem(const QJsonObject &object, QString *error = nullptr);
    // The stored form of a point in time, e.g. 2026-01-05T14:03:09Z.
    static QByteArray formatDate(const QDateTime &time);
    // The writer's own form and other internet date-times (fractions, numeric
    // offsets); no value for anything else.
    static std::optional<QDateTime> parseDate(QStringView text);
};

} // namespace framelark
