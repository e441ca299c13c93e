#pragma once

#include "core/Geometry.h"
#include "editor/model/CounterAnnotation.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What is being done to the selected counter.
struct CounterInteractionMode {
    struct Moving {
        QUuid counterId;
        Point startPoint; // pointer position where the drag began
        CounterAnnotation originalState; // the counter as it was then
        bool operator==(const Moving &) const = default;
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };

    std::variant<Moving, Idle> value = Idle {};

    static CounterInteractionMode moving(
        const QUuid &counterId, Point startPoint, const CounterAnnotation &originalState)
    {
        return {Moving {counterId, startPoint, originalState}};
    }
    static CounterInteractionMode idle() { return {Idle {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const CounterInteractionMode &) const = default;
};

// The selection of a counter: its id and the drag running on it.
struct CounterSelection {
    QUuid id;
    CounterInteractionMode mode;
    bool operator==(const CounterSelection &) const = default;
};

} // namespace framelark
