#pragma once

#include "history/HistoryItem.h"

#include <QList>

namespace framelark {

// One date section of the history panel; its title is its identity.
struct HistoryDateGroup {
    QString title;
    QList<HistoryItem> items;

    const QString &id() const { return title; }

    bool operator==(const HistoryDateGroup &) const = default;
};

} // namespace framelark
