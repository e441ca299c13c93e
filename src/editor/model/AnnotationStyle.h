#pragma once

#include "editor/model/ArrowStyleProperties.h"
#include "editor/model/CounterStyleProperties.h"
#include "editor/model/HighlightStyleProperties.h"
#include "editor/model/ObfuscateStyleProperties.h"
#include "editor/model/ShapeStyleProperties.h"

#include <variant>

namespace framelark {

// The style of the active tool or of the selected annotation, as the style
// palette shows and changes it. Select, spotlight and text have no case here:
// spotlight keeps its settings in the effect's own style, text in the text
// tool's.
struct AnnotationStyle {
    std::variant<ArrowStyleProperties, ObfuscateStyleProperties, HighlightStyleProperties, ShapeStyleProperties,
        CounterStyleProperties>
        value;

    static AnnotationStyle arrow(const ArrowStyleProperties &s) { return {s}; }
    static AnnotationStyle obfuscate(const ObfuscateStyleProperties &s) { return {s}; }
    static AnnotationStyle highlight(const HighlightStyleProperties &s) { return {s}; }
    static AnnotationStyle shape(const ShapeStyleProperties &s) { return {s}; }
    static AnnotationStyle counter(const CounterStyleProperties &s) { return {s}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const AnnotationStyle &) const = default;
};

} // namespace framelark
