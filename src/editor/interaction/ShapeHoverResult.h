#pragma once

#include "editor/model/HandlePosition.h"

#include <variant>

namespace framelark {

// What lies under a pointer that moves over shapes and effect regions, for
// the canvas's cursor: a resize handle of the selected one, the body of the
// selected one (movable), the body of another (selectable), or nothing.
struct ShapeHoverResult {
    struct Handle {
        HandlePosition position = HandlePosition::topLeft;
        bool operator==(const Handle &) const = default;
    };
    struct None {
        bool operator==(const None &) const = default;
    };
    struct Movable {
        bool operator==(const Movable &) const = default;
    };
    struct Selectable {
        bool operator==(const Selectable &) const = default;
    };

    std::variant<Handle, None, Movable, Selectable> value = None {};

    static ShapeHoverResult handle(HandlePosition position) { return {Handle {position}}; }
    static ShapeHoverResult none() { return {None {}}; }
    static ShapeHoverResult movable() { return {Movable {}}; }
    static ShapeHoverResult selectable() { return {Selectable {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const ShapeHoverResult &) const = default;
};

} // namespace framelark
