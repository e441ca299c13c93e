#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowHandlePosition.h"

#include <QUuid>

#include <variant>

namespace framelark {

// The drag running on the selected arrow. The arrow as it was is kept by the
// arrow tool, not here.
struct ArrowInteractionMode {
    struct Moving {
        QUuid arrowId;
        Point startPoint;
        bool operator==(const Moving &) const = default;
    };
    struct DraggingHandle {
        QUuid arrowId;
        ArrowHandlePosition handle = ArrowHandlePosition::start;
        Point startPoint;
        bool operator==(const DraggingHandle &) const = default;
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };

    std::variant<Moving, DraggingHandle, Idle> value = Idle {};

    static ArrowInteractionMode moving(const QUuid &arrowId, Point startPoint)
    {
        return {Moving {arrowId, startPoint}};
    }
    static ArrowInteractionMode draggingHandle(const QUuid &arrowId, ArrowHandlePosition handle, Point startPoint)
    {
        return {DraggingHandle {arrowId, handle, startPoint}};
    }
    static ArrowInteractionMode idle() { return {Idle {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const ArrowInteractionMode &) const = default;
};

// The selection of an arrow: its id and the drag running on it.
struct ArrowSelection {
    QUuid id;
    ArrowInteractionMode mode;
    bool operator==(const ArrowSelection &) const = default;
};

} // namespace framelark
