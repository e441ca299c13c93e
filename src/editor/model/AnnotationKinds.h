#pragma once

#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowInteractionMode.h"
#include "editor/model/ArrowToolState.h"
#include "editor/model/CounterInteractionMode.h"
#include "editor/model/CounterToolState.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/EffectToolState.h"
#include "editor/model/LineInteractionMode.h"
#include "editor/model/LineToolState.h"
#include "editor/model/ShapeInteractionMode.h"
#include "editor/model/ShapeToolState.h"
#include "editor/model/TextInteractionMode.h"
#include "editor/model/TextToolState.h"

#include <QList>

#include <tuple>
#include <type_traits>

namespace framelark {

// One kind of annotation as the document holds it: the type of its
// annotations, the case of the selection that names one, the state of the
// tool (or tools) that make them, and the name its list goes by in traces
// ("arrows").
template<typename AnnotationType, typename SelectionCase, typename ToolStateType> struct AnnotationKind {
    using Annotation = AnnotationType;
    using Selected = SelectionCase;
    using Tool = ToolStateType;

    const char *name;

    // The list of this kind in `document` (an EditorState).
    template<typename Document> static auto &in(Document &document) { return document.template list<Annotation>(); }
};

// Every kind of annotation, each named once. The document holds a list of
// each kind in this table, the selection and the tool state have a case for
// each, and code that
// treats all kinds alike (moving them
// with the content, finding the selected one, replacing a list) walks it
// instead of naming the kinds.
inline constexpr std::tuple annotationKinds {
    AnnotationKind<EffectAnnotation, EffectSelection, EffectToolState> {"effects"},
    AnnotationKind<ArrowAnnotation, ArrowSelection, ArrowToolState> {"arrows"},
    AnnotationKind<ShapeAnnotation, ShapeSelection, ShapeToolState> {"shapes"},
    AnnotationKind<LineAnnotation, LineSelection, LineToolState> {"lines"},
    AnnotationKind<CounterAnnotation, CounterSelection, CounterToolState> {"counters"},
    AnnotationKind<TextAnnotation, TextSelection, TextToolState> {"texts"},
};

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

} // namespace framelark
