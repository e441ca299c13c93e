#include "editor/model/ToolType.h"

namespace framelark {

namespace {

struct ToolNames {
    const char *raw;
    const char *display;
    char key;
    bool dragged;
};

// Indexed by the tool's position in the declared order.
constexpr ToolNames names[] = {
    {"select", "Select", 'v', false},
    {"obfuscate", "Obfuscate", 'o', true},
    {"highlight", "Highlight", 'h', true},
    {"spotlight", "Spotlight", 's', true},
    {"arrow", "Arrow", 'a', true},
    {"rectangle", "Rectangle", 'r', true},
    {"ellipse", "Ellipse", 'e', true},
    {"line", "Line", 'l', true},
    {"counter", "Counter", 'n', false},
    {"text", "Text", 't', false},
};

static_assert(std::size(names) == CaseList<ToolType>::cases.size());

} // namespace

QString rawValue(ToolType tool)
{
    return QString::fromLatin1(names[int(tool)].raw);
}

QString displayName(ToolType tool)
{
    return QString::fromLatin1(names[int(tool)].display);
}

QChar keyEquivalent(ToolType tool)
{
    return QLatin1Char(names[int(tool)].key);
}

bool drawsByDragging(ToolType tool)
{
    return names[int(tool)].dragged;
}

} // namespace framelark
