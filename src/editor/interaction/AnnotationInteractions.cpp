/*
 * Builds every kind's interaction from one set of parts and finds the kind that a tool creates.
 */
#include "editor/interaction/AnnotationInteractions.h"

#include <algorithm>

namespace framelark {

AnnotationInteractions::AnnotationInteractions(const InteractionParts &parts)
    : m_parts(parts)
{ }

const AnnotationInteraction *AnnotationInteractions::forTool(ToolType tool) const
{
    // Searched in pointer order; the first kind that creates the tool wins.
    const auto found
        = std::ranges::find_if(m_all, [&](const AnnotationInteraction *kind) { return kind->creates(tool); });
    return found == m_all.end() ? nullptr : *found;
}

} // namespace framelark
