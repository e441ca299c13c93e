#pragma once

#include "editor/interaction/ArrowInteraction.h"
#include "editor/interaction/CounterInteraction.h"
#include "editor/interaction/EffectInteraction.h"
#include "editor/interaction/LineInteraction.h"
#include "editor/interaction/ShapeInteraction.h"
#include "editor/interaction/TextInteraction.h"
#include "editor/model/AnnotationKinds.h"

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace framelark {

// One interaction of each type, all made from the same parts.
template<typename... Interactions> class InteractionSet : public Interactions...
{
public:
    explicit InteractionSet(const InteractionParts &parts)
        : Interactions(parts)...
    { }

    // How many interactions take the kind whose annotations are `Annotation`s.
    template<typename Annotation>
    static constexpr int takingKind = (int(std::is_same_v<typename Interactions::KindAnnotation, Annotation>) + ...);

    // Whether each kind of the kinds table has one interaction here, and no
    // interaction is of a kind outside it.
    static constexpr bool coversEachKindOnce = []<typename... Kinds>(std::type_identity<std::tuple<Kinds...>>) {
        return ((takingKind<typename Kinds::Annotation> == 1) && ...) && sizeof...(Kinds) == sizeof...(Interactions);
    }(std::type_identity<std::remove_const_t<decltype(annotationKinds)>>());

    // Whether each interaction can be made: none leaves out what its kind
    // must say (for a `GripInteraction`, what hits an annotation and which
    // drag a press on it starts).
    static constexpr bool eachComplete = (std::is_constructible_v<Interactions, const InteractionParts &> && ...);

    std::array<AnnotationInteraction *, sizeof...(Interactions)> each() { return {static_cast<Interactions *>(this)...}; }
};

// The interaction of every annotation kind, in the order the pointer asks
// them (arrows, shapes, lines, counters, texts, effect regions: the first to
// take an event has it), and the kind each tool creates.
class AnnotationInteractions
{
public:
    // A new kind's interaction goes here too: a kind of the kinds table
    // without one here does not compile.
    using Kinds = InteractionSet<ArrowInteraction, ShapeInteraction, LineInteraction, CounterInteraction,
        TextInteraction, EffectInteraction>;
    static_assert(Kinds::coversEachKindOnce, "each kind of annotationKinds needs its interaction in Kinds, once");
    static_assert(Kinds::eachComplete, "an interaction in Kinds leaves out a part its kind must give");

    explicit AnnotationInteractions(const InteractionParts &parts);
    AnnotationInteractions(const AnnotationInteractions &) = delete;
    AnnotationInteractions &operator=(const AnnotationInteractions &) = delete;

    const auto &all() const { return m_all; }
    // The kind `tool` creates; none for the select tool.
    const AnnotationInteraction *forTool(ToolType tool) const;
    AnnotationInteraction *forTool(ToolType tool)
    {
        return const_cast<AnnotationInteraction *>(std::as_const(*this).forTool(tool));
    }

    // The kinds with a part of their own beyond the common one.
    ArrowInteraction &arrows() { return m_kinds; }
    const ArrowInteraction &arrows() const { return m_kinds; }
    const ShapeInteraction &shapes() const { return m_kinds; }
    const LineInteraction &lines() const { return m_kinds; }
    TextInteraction &texts() { return m_kinds; }
    const EffectInteraction &effects() const { return m_kinds; }

private:
    const InteractionParts m_parts;
    Kinds m_kinds {m_parts};
    const decltype(m_kinds.each()) m_all {m_kinds.each()};
};

} // namespace framelark
