/*
 * Describes the outcome of hit-testing effect regions as a variant of a handle, a body or nothing,
 * with factory functions and is/as accessors over the variant.
 */
#pragma once

#include "editor/model/HandlePosition.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What a point hits among the effect regions.
struct HitTestResult {
    struct Handle {
        QUuid effectId;
        // topLeft is only a default for default construction; handle() always sets the position it
        // is given.
        HandlePosition position = HandlePosition::topLeft;
        bool operator==(const Handle &) const = default;
    };
    struct Body {
        QUuid effectId;
        bool operator==(const Body &) const = default;
    };
    struct None {
        bool operator==(const None &) const = default;
    };

    // A default-constructed result holds None, the same as none().
    std::variant<Handle, Body, None> value = None {};

    static HitTestResult handle(const QUuid &effectId, HandlePosition position)
    {
        return {Handle {effectId, position}};
    }
    static HitTestResult body(const QUuid &effectId) { return {Body {effectId}}; }
    static HitTestResult none() { return {None {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    // Returns null when the variant holds another case, so check the pointer before dereferencing
    // it.
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const HitTestResult &) const = default;
};

} // namespace framelark
