#pragma once

#include "editor/model/AnnotationKinds.h"

#include <optional>
#include <tuple>

namespace framelark {

// What lies under the pointer, a part for each kind of the kinds table of
// the type the kind names (`AnnotationKind::Hover`): the selected
// annotation's handle there, or which annotation it is over; none where the
// pointer shows nothing of that kind.
class AnnotationHover
{
public:
    template<typename Annotation> using Part = std::optional<typename AnnotationKindOf<Annotation>::Hover>;

    // The part of the kind whose annotations are `Annotation`s.
    template<typename Annotation> const Part<Annotation> &of() const
    {
        return std::get<annotationKindIndex<Annotation>()>(m_parts);
    }
    template<typename Annotation> Part<Annotation> &of() { return std::get<annotationKindIndex<Annotation>()>(m_parts); }

    // Whether the pointer shows nothing of any kind.
    bool isNone() const
    {
        return std::apply([](const auto &...part) { return (!part && ...); }, m_parts);
    }

    bool operator==(const AnnotationHover &) const = default;

private:
    template<typename... Kinds> static std::tuple<std::optional<typename Kinds::Hover>...> partsOf(const std::tuple<Kinds...> &);

    decltype(partsOf(annotationKinds)) m_parts;
};

} // namespace framelark
