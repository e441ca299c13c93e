#pragma once

#include "core/Geometry.h"
#include "editor/model/HandlePosition.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What the effect tools are doing with one effect region.
struct InteractionMode {
    struct Moving {
        QUuid effectId;
        Point startPoint; // pointer position where the drag began
        Rect originalRect; // the region's rect at that moment
        bool operator==(const Moving &) const = default;
    };
    struct Resizing {
        QUuid effectId;
        HandlePosition handle = HandlePosition::topLeft;
        Point startPoint;
        Rect originalRect;
        bool operator==(const Resizing &) const = default;
    };
    struct Scaling {
        QUuid effectId;
        Point startPoint;
        Rect originalRect;
        bool operator==(const Scaling &) const = default;
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };

    std::variant<Moving, Resizing, Scaling, Idle> value = Idle {};

    static InteractionMode idle() { return {Idle {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const InteractionMode &) const = default;
};

} // namespace framelark
