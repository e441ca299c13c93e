#pragma once

#include "core/CaseList.h"

#include <QChar>
#include <QString>

namespace framelark {

// The ten tools of the annotation editor, in the order the tool palette shows
// them.
enum class ToolType { select, obfuscate, highlight, spotlight, arrow, rectangle, ellipse, line, counter, text };

template<> struct CaseList<ToolType> {
    static constexpr std::array cases {ToolType::select, ToolType::obfuscate, ToolType::highlight, ToolType::spotlight,
        ToolType::arrow, ToolType::rectangle, ToolType::ellipse, ToolType::line, ToolType::counter, ToolType::text};
};

QString rawValue(ToolType tool);
// The name shown in the user interface ("Select", "Obfuscate", ...).
QString displayName(ToolType tool);
// The one-letter keyboard shortcut, lower case. Note v selects and s
// spotlights; n places counters.
QChar keyEquivalent(ToolType tool);

// The tools that draw by dragging (a counter or a text is placed by a click,
// the select tool draws nothing).
bool drawsByDragging(ToolType tool);

// Obfuscate, highlight and spotlight: the tools that draw effect regions.
inline bool isEffectTool(ToolType tool)
{
    return tool == ToolType::obfuscate || tool == ToolType::highlight || tool == ToolType::spotlight;
}

} // namespace framelark
