#pragma once

#include "core/Color.h"
#include "editor/model/ObfuscateMode.h"
#include "editor/model/ShapeType.h"

#include <QUuid>

#include <variant>

namespace framelark {

// What the style palette is editing while an annotation is selected: its kind
// and id, with the settings the palette shows for it.
struct SelectionContext {
    struct Arrow {
        QUuid id;
        bool operator==(const Arrow &) const = default;
    };
    struct Obfuscate {
        QUuid id;
        ObfuscateMode mode = ObfuscateMode::blurSmooth;
        bool operator==(const Obfuscate &) const = default;
    };
    struct Highlight {
        QUuid id;
        Color color;
        double opacity = 0;
        bool operator==(const Highlight &) const = default;
    };
    struct Spotlight {
        QUuid id;
        double dimmingOpacity = 0;
        double cornerRadius = 0;
        bool operator==(const Spotlight &) const = default;
    };
    struct Shape {
        QUuid id;
        ShapeType type = ShapeType::rectangle;
        bool operator==(const Shape &) const = default;
    };
    struct Line {
        QUuid id;
        bool operator==(const Line &) const = default;
    };
    struct Counter {
        QUuid id;
        bool operator==(const Counter &) const = default;
    };
    struct None {
        bool operator==(const None &) const = default;
    };

    std::variant<Arrow, Obfuscate, Highlight, Spotlight, Shape, Line, Counter, None> value = None {};

    static SelectionContext arrow(const QUuid &id) { return {Arrow {id}}; }
    static SelectionContext obfuscate(const QUuid &id, ObfuscateMode mode) { return {Obfuscate {id, mode}}; }
    static SelectionContext highlight(const QUuid &id, const Color &color, double opacity)
    {
        return {Highlight {id, color, opacity}};
    }
    static SelectionContext spotlight(const QUuid &id, double dimmingOpacity, double cornerRadius)
    {
        return {Spotlight {id, dimmingOpacity, cornerRadius}};
    }
    static SelectionContext shape(const QUuid &id, ShapeType type) { return {Shape {id, type}}; }
    static SelectionContext line(const QUuid &id) { return {Line {id}}; }
    static SelectionContext counter(const QUuid &id) { return {Counter {id}}; }
    static SelectionContext none() { return {None {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const SelectionContext &) const = default;
};

} // namespace framelark
