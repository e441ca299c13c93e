#pragma once

#include "history/HistoryItem.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace framelark {

// Reads a whole, valid index file straight into items, without building a
// JSON document first: opening a store of thousands of captures happens at
// every launch. It accepts only what a strict JSON reader accepts and gives up
// (no value) on anything else, damaged entries included; the caller then takes
// the general, forgiving path.
class HistoryIndexReader
{
public:
    static std::optional<QList<HistoryItem>> read(QByteArrayView data);
};

} // namespace framelark
