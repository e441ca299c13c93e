#pragma once

#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowHandlePosition.h"
#include "editor/model/ArrowInteractionMode.h"
#include "editor/model/ArrowToolState.h"
#include "editor/model/CounterInteractionMode.h"
#include "editor/model/CounterToolState.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/EffectToolState.h"
#include "editor/model/HandlePosition.h"
#include "editor/model/LineInteractionMode.h"
#include "editor/model/LineToolState.h"
#include "editor/model/ShapeInteractionMode.h"
#include "editor/model/ShapeToolState.h"
#include "editor/model/TextInteractionMode.h"
#include "editor/model/TextToolState.h"

#include <QList>
#include <QUuid>

#include <concepts>
#include <tuple>
#include <type_traits>

namespace framelark {

// The part of the hover of a kind that shows nothing under the pointer.
struct NoHover {
    bool operator==(const NoHover &) const = default;
};

// One kind of annotation as the document holds it: the type of its
// annotations, the case of the selection that names one, the state of the
// tool (or tools) that make them, what the pointer over one shows (the
// selected one's handle under it, or which one it is), and the name its list
// goes by in traces ("arrows").
template<typename AnnotationType, typename SelectionCase, typename ToolStateType, typename HoverType = NoHover>
struct AnnotationKind {
    using Annotation = AnnotationType;
    using Selected = SelectionCase;
    using Tool = ToolStateType;
    using Hover = HoverType;

    const char *name;

    // The list of this kind in `document` (an EditorState).
    template<typename Document> static auto &in(Document &document) { return document.template list<Annotation>(); }
};

// Every kind of annotation, each named once. The document holds a list of
// each kind in this table, the selection, the tool state and the hover have
// a case for each, and code that treats all kinds alike (moving them with
// the content, finding the selected one, replacing a list) walks it instead
// of naming the kinds.
inline constexpr std::tuple annotationKinds {
    AnnotationKind<EffectAnnotation, EffectSelection, EffectToolState, HandlePosition> {"effects"},
    AnnotationKind<ArrowAnnotation, ArrowSelection, ArrowToolState, ArrowHandlePosition> {"arrows"},
    AnnotationKind<ShapeAnnotation, ShapeSelection, ShapeToolState> {"shapes"},
    AnnotationKind<LineAnnotation, LineSelection, LineToolState> {"lines"},
    // A counter's handles are numbered 0 to 3: above, right of, below and
    // left of its centre, at half its size plus 6.
    AnnotationKind<CounterAnnotation, CounterSelection, CounterToolState, int> {"counters"},
    // The text under the pointer, outlined.
    AnnotationKind<TextAnnotation, TextSelection, TextToolState, QUuid> {"texts"},
};

// What the editor needs of a row's types: an annotation that carries its id,
// is moved by `translated` and compares exactly; a selection case that names
// it by id; a tool state that names the tools it serves; a hover part that
// compares exactly.
template<typename Kind>
concept CompleteAnnotationKind
    = requires(const typename Kind::Annotation &annotation, const typename Kind::Selected &selected) {
          { annotation.id } -> std::convertible_to<QUuid>;
          { annotation.translated(0.0, 0.0) } -> std::same_as<typename Kind::Annotation>;
          { selected.id } -> std::convertible_to<QUuid>;
          Kind::Tool::tools;
      } && std::equality_comparable<typename Kind::Annotation> && std::equality_comparable<typename Kind::Selected>
    && std::equality_comparable<typename Kind::Tool> && std::equality_comparable<typename Kind::Hover>;

template<typename... Kinds> constexpr bool eachKindComplete(const std::tuple<Kinds...> &)
{
    return (CompleteAnnotationKind<Kinds> && ...);
}
static_assert(eachKindComplete(annotationKinds), "a row of annotationKinds lacks what the editor needs of a kind");

// A list of annotations for each kind of the table, in its order.
template<typename... Kinds> std::tuple<QList<typename Kinds::Annotation>...> listsOfKinds(const std::tuple<Kinds...> &);
using AnnotationLists = decltype(listsOfKinds(annotationKinds));

// Calls `visit` with each kind of the table, in its order.
template<typename Visit> void forEachAnnotationKind(Visit &&visit)
{
    std::apply([&](const auto &...kind) { (visit(kind), ...); }, annotationKinds);
}

// The place of the kind whose annotations are `Annotation`s in the table.
template<typename Annotation, std::size_t index = 0> constexpr std::size_t annotationKindIndex()
{
    using Kinds = std::remove_const_t<decltype(annotationKinds)>;
    static_assert(index < std::tuple_size_v<Kinds>, "not an annotation kind of the document");
    if constexpr (std::is_same_v<typename std::tuple_element_t<index, Kinds>::Annotation, Annotation>)
        return index;
    else
        return annotationKindIndex<Annotation, index + 1>();
}

// The kind whose annotations are `Annotation`s.
template<typename Annotation> constexpr const auto &annotationKindOf()
{
    return std::get<annotationKindIndex<Annotation>()>(annotationKinds);
}

// The type of that kind's entry in the table.
template<typename Annotation> using AnnotationKindOf = std::remove_cvref_t<decltype(annotationKindOf<Annotation>())>;

} // namespace framelark
