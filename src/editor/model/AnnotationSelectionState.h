#pragma once

#include "editor/model/ArrowInteractionMode.h"
#include "editor/model/CounterInteractionMode.h"
#include "editor/model/LineInteractionMode.h"
#include "editor/model/ShapeInteractionMode.h"
#include "editor/model/TextInteractionMode.h"

#include <QUuid>

#include <optional>
#include <variant>

namespace framelark {

// Which annotation is selected, and the drag running on it. At most one
// annotation of one kind is selected. Effects carry only their id: the effect
// tools keep the drag of an effect themselves.
struct AnnotationSelectionState {
    struct Arrow {
        QUuid id;
        ArrowInteractionMode mode;
        bool operator==(const Arrow &) const = default;
    };
    struct Shape {
        QUuid id;
        ShapeInteractionMode mode;
        bool operator==(const Shape &) const = default;
    };
    struct Counter {
        QUuid id;
        CounterInteractionMode mode;
        bool operator==(const Counter &) const = default;
    };
    struct Effect {
        QUuid id;
        bool operator==(const Effect &) const = default;
    };
    struct Text {
        QUuid id;
        TextInteractionMode mode;
        bool operator==(const Text &) const = default;
        // A selected text stays selected when a drag ends.
        Text idle() const
        {
            return mode.is<TextInteractionMode::Selected>() ? *this : Text {id, TextInteractionMode::idle()};
        }
    };
    struct Line {
        QUuid id;
        LineInteractionMode mode;
        bool operator==(const Line &) const = default;
    };
    struct None {
        bool operator==(const None &) const = default;
    };

    std::variant<Arrow, Shape, Counter, Effect, Text, Line, None> value = None {};

    static AnnotationSelectionState arrow(const QUuid &id, const ArrowInteractionMode &mode = {})
    {
        return {Arrow {id, mode}};
    }
    static AnnotationSelectionState shape(const QUuid &id, const ShapeInteractionMode &mode = {})
    {
        return {Shape {id, mode}};
    }
    static AnnotationSelectionState counter(const QUuid &id, const CounterInteractionMode &mode = {})
    {
        return {Counter {id, mode}};
    }
    static AnnotationSelectionState effect(const QUuid &id) { return {Effect {id}}; }
    static AnnotationSelectionState text(const QUuid &id, const TextInteractionMode &mode = {})
    {
        return {Text {id, mode}};
    }
    static AnnotationSelectionState line(const QUuid &id, const LineInteractionMode &mode = {})
    {
        return {Line {id, mode}};
    }
    static AnnotationSelectionState none() { return {None {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }
    bool isNone() const { return is<None>(); }

    // The id of the selected annotation, whatever its kind and mode.
    std::optional<QUuid> selectedId() const;
    // The id of the selected annotation when it is of the kind `Case`.
    template<typename Case> std::optional<QUuid> idOf() const
    {
        const Case *selected = as<Case>();
        return selected ? std::optional<QUuid>(selected->id) : std::nullopt;
    }

    // Where a text being moved stood when the move began; none unless a
    // text is being moved.
    std::optional<Rect> movingTextOriginalBounds() const;

    // The same kind and id with the drag ended: every mode becomes idle (a
    // case that knows better says so in its idle()); effects and none are
    // unchanged.
    AnnotationSelectionState withIdleInteraction() const;

    bool operator==(const AnnotationSelectionState &) const = default;
};

} // namespace framelark
