#pragma once

#include "editor/interaction/ArrowInteraction.h"
#include "editor/interaction/CounterInteraction.h"
#include "editor/interaction/EffectInteraction.h"
#include "editor/interaction/LineInteraction.h"
#include "editor/interaction/ShapeInteraction.h"
#include "editor/interaction/TextInteraction.h"

#include <array>
#include <utility>

namespace framelark {

// The interaction of every annotation kind, in the order the pointer asks
// them (arrows, shapes, lines, counters, texts, effect regions: the first to
// take an event has it), and the kind each tool creates.
class AnnotationInteractions
{
public:
    explicit AnnotationInteractions(const InteractionParts &parts);
    AnnotationInteractions(const AnnotationInteractions &) = delete;
    AnnotationInteractions &operator=(const AnnotationInteractions &) = delete;

    const std::array<AnnotationInteraction *, 6> &all() const { return m_all; }
    // The kind `tool` creates; none for the select tool.
    const AnnotationInteraction *forTool(ToolType tool) const;
    AnnotationInteraction *forTool(ToolType tool)
    {
        return const_cast<AnnotationInteraction *>(std::as_const(*this).forTool(tool));
    }

    // The kinds with a part of their own beyond the common one.
    ArrowInteraction &arrows() { return m_arrows; }
    const ArrowInteraction &arrows() const { return m_arrows; }
    const ShapeInteraction &shapes() const { return m_shapes; }
    const LineInteraction &lines() const { return m_lines; }
    TextInteraction &texts() { return m_texts; }
    const EffectInteraction &effects() const { return m_effects; }

private:
    const InteractionParts m_parts;
    ArrowInteraction m_arrows {m_parts};
    ShapeInteraction m_shapes {m_parts};
    LineInteraction m_lines {m_parts};
    CounterInteraction m_counters {m_parts};
    TextInteraction m_texts {m_parts};
    EffectInteraction m_effects {m_parts};
    const std::array<AnnotationInteraction *, 6> m_all {
        &m_arrows, &m_shapes, &m_lines, &m_counters, &m_texts, &m_effects};
};

} // namespace framelark
