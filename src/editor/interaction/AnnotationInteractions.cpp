#include "editor/interaction/AnnotationInteractions.h"

namespace framelark {

AnnotationInteractions::AnnotationInteractions(const InteractionParts &parts)
    : m_arrows(parts)
    , m_shapes(parts)
    , m_lines(parts)
    , m_counters(parts)
    , m_texts(parts)
    , m_effects(parts)
{ }

const AnnotationInteraction *AnnotationInteractions::forTool(ToolType tool) const
{
    switch (tool) {
    case ToolType::select:
        return nullptr;
    case ToolType::obfuscate:
    case ToolType::highlight:
    case ToolType::spotlight:
        return &m_effects;
    case ToolType::arrow:
        return &m_arrows;
    case ToolType::rectangle:
    case ToolType::ellipse:
        return &m_shapes;
    case ToolType::line:
        return &m_lines;
    case ToolType::counter:
        return &m_counters;
    case ToolType::text:
        return &m_texts;
    }
    return nullptr;
}

} // namespace framelark
