#pragma once

#include "core/CaseList.h"
#include "editor/model/PaletteGlyph.h"

#include <QChar>
#include <QString>

#include <optional>

namespace framelark {

// The ten tools of the annotation editor, in the order the tool palette shows
// them.
enum class ToolType { select, obfuscate, highlight, spotlight, arrow, rectangle, ellipse, line, counter, text };

template<> struct CaseList<ToolType> {
    static constexpr std::array cases {ToolType::select, ToolType::obfuscate, ToolType::highlight, ToolType::spotlight,
        ToolType::arrow, ToolType::rectangle, ToolType::ellipse, ToolType::line, ToolType::counter, ToolType::text};
};

// The style a tool draws with, as the palette shows and keeps it: tools of
// one style share it (the rectangle, the ellipse and the line one stroke).
enum class ToolStyle { none, arrow, obfuscate, highlight, shape, counter, text, spotlight };

// Everything the editor knows of a tool by its name alone. Each tool is
// described once, in the table below; the palette, the reducer and the style
// palette ask these instead of naming tools.
struct ToolTraits {
    const char *raw;
    const char *display;
    // The one-letter keyboard shortcut, lower case.
    char key;
    // Draws by dragging (a counter or a text is placed by a click, the select
    // tool draws nothing).
    bool dragged;
    // The group of the palette strip it stands in; groups are separated.
    int paletteGroup;
    ToolStyle style;
    // Its icon in the palette.
    PaletteGlyph icon;
    // Its icon is a symbol, drawn a little smaller than the images.
    bool symbolIcon;
    // Draws effect regions, which keep their selection themselves.
    bool effect;
    // What it selects lies in the view's selection and goes when a tool
    // with another state is chosen.
    bool ownsSelection;
    // The style palette lets go of what it selected when a tool of another
    // style is chosen.
    bool styleOwnsSelection;
};

namespace ToolTable {

using enum ToolStyle;
using enum PaletteGlyph;

// Indexed by the tool's position in the declared order.
inline constexpr ToolTraits rows[] = {
    // raw, display, key, dragged, group, style, icon, symbol, effect, owns, style owns
    {"select", "Select", 'v', false, 0, none, toolSelect, false, false, false, false},
    {"obfuscate", "Obfuscate", 'o', true, 1, obfuscate, toolObfuscate, false, true, false, false},
    {"highlight", "Highlight", 'h', true, 1, highlight, toolHighlight, false, true, false, false},
    {"spotlight", "Spotlight", 's', true, 1, spotlight, toolSpotlight, false, true, false, false},
    {"arrow", "Arrow", 'a', true, 2, arrow, toolArrow, false, false, true, true},
    {"rectangle", "Rectangle", 'r', true, 3, shape, toolRectangle, false, false, true, true},
    {"ellipse", "Ellipse", 'e', true, 3, shape, toolEllipse, false, false, true, true},
    {"line", "Line", 'l', true, 3, shape, toolLine, false, false, true, true},
    {"counter", "Counter", 'n', false, 4, counter, numberCircle, true, false, true, true},
    {"text", "Text", 't', false, 4, text, textFormat, true, false, true, false},
};

static_assert(std::size(rows) == CaseList<ToolType>::cases.size());

} // namespace ToolTable

inline const ToolTraits &traits(ToolType tool)
{
    return ToolTable::rows[int(tool)];
}

QString rawValue(ToolType tool);
// The name shown in the user interface ("Select", "Obfuscate", ...).
QString displayName(ToolType tool);
// The one-letter keyboard shortcut, lower case. Note v selects and s
// spotlights; n places counters.
QChar keyEquivalent(ToolType tool);

// The tools that draw by dragging (a counter or a text is placed by a click,
// the select tool draws nothing).
inline bool drawsByDragging(ToolType tool)
{
    return traits(tool).dragged;
}

// Obfuscate, highlight and spotlight: the tools that draw effect regions.
inline bool isEffectTool(ToolType tool)
{
    return traits(tool).effect;
}

inline ToolStyle toolStyle(ToolType tool)
{
    return traits(tool).style;
}

// The first tool in the palette that draws with `style`, or none. The style
// palette keeps a style that tools share under this one.
constexpr std::optional<ToolType> firstToolOf(ToolStyle style)
{
    for (std::size_t i = 0; i < std::size(ToolTable::rows); ++i) {
        if (ToolTable::rows[i].style == style)
            return CaseList<ToolType>::cases[i];
    }
    return std::nullopt;
}

} // namespace framelark
