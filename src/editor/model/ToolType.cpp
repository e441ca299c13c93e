#include "editor/model/ToolType.h"

namespace framelark {

namespace {

using enum ToolStyle;

// Indexed by the tool's position in the declared order.
constexpr ToolTraits table[] = {
    // raw, display, key, dragged, group, style, symbol, effect, owns, style owns
    {"select", "Select", 'v', false, 0, none, false, false, false, false},
    {"obfuscate", "Obfuscate", 'o', true, 1, obfuscate, false, true, false, false},
    {"highlight", "Highlight", 'h', true, 1, highlight, false, true, false, false},
    {"spotlight", "Spotlight", 's', true, 1, spotlight, false, true, false, false},
    {"arrow", "Arrow", 'a', true, 2, arrow, false, false, true, true},
    {"rectangle", "Rectangle", 'r', true, 3, shape, false, false, true, true},
    {"ellipse", "Ellipse", 'e', true, 3, shape, false, false, true, true},
    {"line", "Line", 'l', true, 3, shape, false, false, true, true},
    {"counter", "Counter", 'n', false, 4, counter, true, false, true, true},
    {"text", "Text", 't', false, 4, text, true, false, true, false},
};

static_assert(std::size(table) == CaseList<ToolType>::cases.size());

} // namespace

const ToolTraits &traits(ToolType tool)
{
    return table[int(tool)];
}

QString rawValue(ToolType tool)
{
    return QString::fromLatin1(traits(tool).raw);
}

QString displayName(ToolType tool)
{
    return QString::fromLatin1(traits(tool).display);
}

QChar keyEquivalent(ToolType tool)
{
    return QLatin1Char(traits(tool).key);
}

} // namespace framelark
