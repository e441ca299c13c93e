#pragma once

#include "editor/model/ArrowStyleProperties.h"
#include "editor/model/CounterStyleProperties.h"
#include "editor/model/HighlightStyleProperties.h"
#include "editor/model/ObfuscateMode.h"
#include "editor/model/ObfuscateStyleProperties.h"
#include "editor/model/ShapeStyleProperties.h"
#include "editor/model/ToolType.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <variant>

namespace framelark {

// One case of the style the style palette shows and keeps: the tools' style
// that draws with it (tools of one style share it), its name in traces
// ("arrow style"), and the style the palette offers before one is chosen.
template<typename Properties> struct StyleKind {
    using Style = Properties;

    ToolStyle group;
    const char *name;
    Properties (*initial)();
};

// The default a style type gives itself.
template<typename Properties> Properties ownDefault()
{
    return Properties::defaultStyle();
}

// Obscured areas have no shared default style; the palette offers a smooth
// blur of that mode's strength.
inline ObfuscateStyleProperties firstObfuscateStyle()
{
    return {ObfuscateMode::blurSmooth, defaultIntensity(ObfuscateMode::blurSmooth)};
}

// Every case of the style, each named once. The style holds one of these, and
// the palette's stored styles, its choice of style for a tool and the style's
// name in traces follow this table instead of naming the cases. Select,
// spotlight and text have no row: spotlight keeps its settings in the
// effect's own style, text in the text tool's.
inline constexpr std::tuple styleKinds {
    StyleKind<ArrowStyleProperties> {ToolStyle::arrow, "arrow style", ownDefault},
    StyleKind<ObfuscateStyleProperties> {ToolStyle::obfuscate, "obfuscate style", firstObfuscateStyle},
    StyleKind<HighlightStyleProperties> {ToolStyle::highlight, "highlight style", ownDefault},
    StyleKind<ShapeStyleProperties> {ToolStyle::shape, "shape style", ownDefault},
    StyleKind<CounterStyleProperties> {ToolStyle::counter, "counter style", ownDefault},
};

// Each row stands for a style some tool draws with, and no two rows for the
// same one.
template<typename... Kinds> constexpr bool eachStyleKindHasItsTools(const std::tuple<Kinds...> &kinds)
{
    const ToolStyle groups[] {std::get<Kinds>(kinds).group...};
    for (std::size_t i = 0; i < std::size(groups); ++i) {
        if (groups[i] == ToolStyle::none || !firstToolOf(groups[i]))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (groups[j] == groups[i])
                return false;
        }
    }
    return true;
}
static_assert(eachStyleKindHasItsTools(styleKinds), "each row of styleKinds needs a tool style of its own in the tools");

template<typename... Kinds> std::variant<typename Kinds::Style...> variantOfStyleKinds(const std::tuple<Kinds...> &);

// The place of the row whose style is `Style` in the table.
template<typename Style, std::size_t index = 0> constexpr std::size_t styleKindIndex()
{
    using Kinds = std::remove_const_t<decltype(styleKinds)>;
    static_assert(index < std::tuple_size_v<Kinds>, "not a case of the style: it needs its row in styleKinds");
    if constexpr (std::is_same_v<typename std::tuple_element_t<index, Kinds>::Style, Style>)
        return index;
    else
        return styleKindIndex<Style, index + 1>();
}

// The row whose style is `Style`.
template<typename Style> constexpr const auto &styleKindOf()
{
    return std::get<styleKindIndex<Style>()>(styleKinds);
}

// Calls `visit` with the row of the tools' style `group`; false when the
// table has none (select, spotlight, text).
template<typename Visit> bool visitStyleKind(ToolStyle group, Visit &&visit)
{
    return std::apply(
        [&](const auto &...kind) { return ((kind.group == group ? (visit(kind), true) : false) || ...); }, styleKinds);
}

// The style of the active tool or of the selected annotation, as the style
// palette shows and changes it: one case of the table above.
struct AnnotationStyle {
    decltype(variantOfStyleKinds(styleKinds)) value;

    static AnnotationStyle arrow(const ArrowStyleProperties &s) { return {s}; }
    static AnnotationStyle obfuscate(const ObfuscateStyleProperties &s) { return {s}; }
    static AnnotationStyle highlight(const HighlightStyleProperties &s) { return {s}; }
    static AnnotationStyle shape(const ShapeStyleProperties &s) { return {s}; }
    static AnnotationStyle counter(const CounterStyleProperties &s) { return {s}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }
    // The name of the case held, as the table gives it.
    const char *kindName() const
    {
        return std::visit([](const auto &s) { return styleKindOf<std::remove_cvref_t<decltype(s)>>().name; }, value);
    }

    bool operator==(const AnnotationStyle &) const = default;
};

} // namespace framelark
