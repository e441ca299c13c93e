/*
 * Holds one counter badge as a value; each new one draws a random id and the current UTC time when
 * it is built, and copies keep both.
 */
#pragma once

#include "core/Geometry.h"
#include "core/With.h"
#include "editor/model/CounterFormat.h"
#include "editor/model/CounterStyleProperties.h"

#include <QDateTime>
#include <QUuid>

namespace framelark {

// A round numbered badge marking a step.
struct CounterAnnotation {
    QUuid id = QUuid::createUuid();
    Point position; // centre of the badge, image coordinates
    qint64 number = 1;
    CounterFormat format = CounterFormat::arabic;
    CounterStyleProperties style;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    bool operator==(const CounterAnnotation &) const = default;

    // Only the position moves; id, number, format and style stay, so the moved badge is still the
    // same badge.
    CounterAnnotation translated(double dx, double dy) const
    {
        return with(*this, &CounterAnnotation::position, position.translated(dx, dy));
    }

    // Out-of-range numbers show as "?", e.g. 27 in upperLetter.
    QString label() const { return framelark::label(format, number); }
};

} // namespace framelark
