#pragma once

#include "core/Geometry.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/LineHandlePosition.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What is being done to the selected line. Dragging an end needs no start
// point: the end simply follows the pointer.
struct LineInteractionMode {
    struct Moving {
        QUuid lineId;
        Point startPoint;
        LineAnnotation originalState;
        bool operator==(const Moving &) const = default;
    };
    struct Resizing {
        QUuid lineId;
        LineHandlePosition handle = LineHandlePosition::start;
        LineAnnotation originalState;
        bool operator==(const Resizing &) const = default;
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };

    std::variant<Moving, Resizing, Idle> value = Idle {};

    static LineInteractionMode moving(const QUuid &lineId, Point startPoint, const LineAnnotation &originalState)
    {
        return {Moving {lineId, startPoint, originalState}};
    }
    static LineInteractionMode resizing(
        const QUuid &lineId, LineHandlePosition handle, const LineAnnotation &originalState)
    {
        return {Resizing {lineId, handle, originalState}};
    }
    static LineInteractionMode idle() { return {Idle {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const LineInteractionMode &) const = default;
};

// The selection of a line: its id and the drag running on it.
struct LineSelection {
    QUuid id;
    LineInteractionMode mode;
    bool operator==(const LineSelection &) const = default;
};

} // namespace framelark
