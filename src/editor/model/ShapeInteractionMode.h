#pragma once

#include "core/Geometry.h"
#include "editor/model/HandlePosition.h"
#include "editor/model/ShapeAnnotation.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What is being done to the selected shape.
struct ShapeInteractionMode {
    struct Moving {
        QUuid shapeId;
        Point startPoint; // pointer position where the drag began
        ShapeAnnotation originalState; // the shape as it was then
        bool operator==(const Moving &) const = default;
    };
    struct ResizingRect {
        QUuid shapeId;
        HandlePosition handle = HandlePosition::topLeft;
        Point startPoint;
        Rect originalRect;
        ShapeAnnotation originalState;
        bool operator==(const ResizingRect &) const = default;
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };

    std::variant<Moving, ResizingRect, Idle> value = Idle {};

    static ShapeInteractionMode moving(const QUuid &shapeId, Point startPoint, const ShapeAnnotation &originalState)
    {
        return {Moving {shapeId, startPoint, originalState}};
    }
    static ShapeInteractionMode resizingRect(const QUuid &shapeId, HandlePosition handle, Point startPoint,
        const Rect &originalRect, const ShapeAnnotation &originalState)
    {
        return {ResizingRect {shapeId, handle, startPoint, originalRect, originalState}};
    }
    static ShapeInteractionMode idle() { return {Idle {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const ShapeInteractionMode &) const = default;
};

// The selection of a shape: its id and the drag running on it.
struct ShapeSelection {
    QUuid id;
    ShapeInteractionMode mode;
    bool operator==(const ShapeSelection &) const = default;
};

} // namespace framelark
