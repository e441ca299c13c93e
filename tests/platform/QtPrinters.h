#pragma once

#include "support/QtStringPrinters.h"

#include <QPoint>
#include <QRect>
#include <QUrl>

#include <ostream>

// Readable Qt values in test failure messages (Qt's strings have theirs in
// the header above, which every test sees).
inline void PrintTo(const QUrl &url, std::ostream *out)
{
    *out << url.toString().toStdString();
}

inline void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << point.x() << ',' << point.y();
}

inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.width() << 'x' << rect.height() << " at " << rect.x() << ',' << rect.y();
}
