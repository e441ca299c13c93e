#pragma once

#include "core/Color.h"
#include "editor/model/ObfuscateMode.h"
#include "editor/model/ShapeType.h"
#include "editor/model/ToolType.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <variant>

namespace framelark {

// What the style palette is editing while an annotation is selected: its kind
// and id, with the settings the palette shows for it. Each case names the
// tools it may stay under (a shape's stroke is the line's too); a kind with
// no settings of its own in the palette is an Annotation under its tool.
struct SelectionContext {
    // An annotation the palette shows nothing of beyond the active style,
    // which stays under the one tool that draws it (an arrow, a line, a
    // counter).
    struct Annotation {
        QUuid id;
        ToolType tool = ToolType::select;
        bool operator==(const Annotation &) const = default;
        bool fits(ToolType other) const { return other == tool; }
    };
    struct Obfuscate {
        static constexpr std::array tools {ToolType::obfuscate};
        QUuid id;
        ObfuscateMode mode = ObfuscateMode::blurSmooth;
        bool operator==(const Obfuscate &) const = default;
    };
    struct Highlight {
        static constexpr std::array tools {ToolType::highlight};
        QUuid id;
        Color color;
        double opacity = 0;
        bool operator==(const Highlight &) const = default;
    };
    struct Spotlight {
        static constexpr std::array tools {ToolType::spotlight};
        QUuid id;
        double dimmingOpacity = 0;
        double cornerRadius = 0;
        bool operator==(const Spotlight &) const = default;
    };
    struct Shape {
        static constexpr std::array tools {ToolType::rectangle, ToolType::ellipse, ToolType::line};
        QUuid id;
        ShapeType type = ShapeType::rectangle;
        bool operator==(const Shape &) const = default;
    };
    struct None {
        bool operator==(const None &) const = default;
    };

    std::variant<Annotation, Obfuscate, Highlight, Spotlight, Shape, None> value = None {};

    static SelectionContext of(const QUuid &id, ToolType tool) { return {Annotation {id, tool}}; }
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
    static SelectionContext none() { return {None {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }
    // Whether the context may stay when `tool` becomes active.
    bool fits(ToolType tool) const;

    bool operator==(const SelectionContext &) const = default;
};

inline bool SelectionContext::fits(ToolType tool) const
{
    return std::visit(
        [&](const auto &context) {
            if constexpr (requires { context.fits(tool); })
                return context.fits(tool);
            else if constexpr (requires { context.tools; })
                return std::ranges::find(context.tools, tool) != context.tools.end();
            else
                return true;
        },
        value);
}

} // namespace framelark
