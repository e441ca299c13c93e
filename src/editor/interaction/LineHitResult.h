/*
 * Holds the result of hit testing lines: a line's stroke, one of its two ends, or nothing, kept in
 * a variant that defaults to nothing.
 */
#pragma once

#include "editor/model/LineHandlePosition.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What a point hits among lines.
struct LineHitResult {
    struct Body {
        QUuid lineId;
        bool operator==(const Body &) const = default;
    };
    struct Handle {
        QUuid lineId;
        LineHandlePosition handle = LineHandlePosition::start;
        bool operator==(const Handle &) const = default;
    };
    struct None {
        bool operator==(const None &) const = default;
    };

    std::variant<Body, Handle, None> value = None {};

    static LineHitResult body(const QUuid &lineId) { return {Body {lineId}}; }
    static LineHitResult handle(const QUuid &lineId, LineHandlePosition handle) { return {Handle {lineId, handle}}; }
    static LineHitResult none() { return {None {}}; }

    // is tests which case is held; as returns a pointer to that case, or null when another case is
    // held, so a caller can test and read in one step.
    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const LineHitResult &) const = default;
};

} // namespace framelark
