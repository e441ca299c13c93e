/*
 * Turns a tool's table row into Qt text, its raw name, display name and shortcut key, read as
 * Latin-1.
 */
#include "editor/model/ToolType.h"

namespace framelark {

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
