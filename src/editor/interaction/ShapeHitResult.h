/*
 * Holds the result of hit testing rectangles and ellipses: a shape's body, one of its handles, or
 * nothing, kept in a variant that defaults to nothing.
 */
#pragma once

#include "editor/model/HandlePosition.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What a point hits among rectangles and ellipses.
struct ShapeHitResult {
    struct Body {
        QUuid shapeId;
        bool operator==(const Body &) const = default;
    };
    struct RectHandle {
        QUuid shapeId;
        // A handle hit built without a position names topLeft.
        HandlePosition handle = HandlePosition::topLeft;
        bool operator==(const RectHandle &) const = default;
    };
    struct None {
        bool operator==(const None &) const = default;
    };

    std::variant<Body, RectHandle, None> value = None {};

    static ShapeHitResult body(const QUuid &shapeId) { return {Body {shapeId}}; }
    static ShapeHitResult rectHandle(const QUuid &shapeId, HandlePosition handle)
    {
        return {RectHandle {shapeId, handle}};
    }
    static ShapeHitResult none() { return {None {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    // is wraps std::holds_alternative and as wraps std::get_if; as returns null when the result
    // holds any other case.
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const ShapeHitResult &) const = default;
};

} // namespace framelark
