#include "editor/model/ToolType.h"

namespace framelark {

namespace {

struct ToolNames {
    const char *raw;
    const char *display;
    char key;
};

// Indexed by the tool's position in the declared order.
constexpr ToolNames names[] = {
    {"select", "Select", 'v'},
    {"obfuscate", "Obfuscate", 'o'},
    {"highlight", "Highlight", 'h'},
    {"spotlight", "Spotlight", 's'},
    {"arrow", "Arrow", 'a'},
    {"rectangle", "Rectangle", 'r'},
    {"ellipse", "Ellipse", 'e'},
    {"line", "Line", 'l'},
    {"counter", "Counter", 'n'},
    {"text", "Text", 't'},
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

} // namespace framelark
