#pragma once

#include "history/HistoryCaptureMode.h"
#include "history/HistoryItem.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QUuid>

namespace framelark::bench {

// A history of `count` captures as a long use of the program leaves it: all
// modes, some saved, some favourites, not quite in order.
inline QList<HistoryItem> generatedItems(int count)
{
    QRandomGenerator random(42);
    QList<HistoryItem> items;
    items.reserve(count);
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.filename = HistoryItem::filenameFor(item.id);
        // Not quite in order, as after a clock change or an import.
        item.capturedAt = start.addSecs(qint64(count - i) * 300 + random.bounded(600));
        item.mode = allCases<HistoryCaptureMode>()[i % 5];
        item.rectX = random.bounded(2000);
        item.rectY = random.bounded(1000);
        item.rectWidth = 200 + random.bounded(1800);
        item.rectHeight = 100 + random.bounded(1000);
        item.fileSize = 50000 + random.bounded(5000000);
        if (i % 3 == 0)
            item.savedTo = QStringLiteral("/home/someone/Pictures/Screenshots/Screenshot_%1.png").arg(i);
        item.isFavorited = i % 17 == 0;
        items.append(item);
    }
    return items;
}

} // namespace framelark::bench
