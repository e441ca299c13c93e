#pragma once

#include "editor/model/AnnotationKinds.h"

#include <QUuid>

#include <concepts>
#include <optional>
#include <variant>

namespace framelark {

// A case of the selection for each kind of the table, then `Last`.
template<typename Last, typename... Kinds>
std::variant<typename Kinds::Selected..., Last> selectionCasesOf(const std::tuple<Kinds...> &);

// Which annotation is selected, and the drag running on it. At most one
// annotation of one kind is selected: the value is the selection case of its
// kind (ArrowSelection, ...) or None. Effects carry only their id: the effect
// tools keep the drag of an effect themselves.
struct AnnotationSelectionState {
    struct None {
        bool operator==(const None &) const = default;
    };
    using Cases = decltype(selectionCasesOf<None>(annotationKinds));

    Cases value = None {};

    AnnotationSelectionState() = default;
    // The selection of one annotation (`ArrowSelection {id}`), or none.
    template<typename Case>
    requires std::constructible_from<Cases, Case> AnnotationSelectionState(const Case &selected)
        : value(selected)
    { }

    static AnnotationSelectionState none() { return {}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }
    bool isNone() const { return is<None>(); }

    // The id of the selected annotation, whatever its kind and mode.
    std::optional<QUuid> selectedId() const;
    // The id of the selected annotation when it is of the kind `Case`.
    template<typename Case> std::optional<QUuid> idOf() const
    {
        const Case *selected = as<Case>();
        return selected ? std::optional<QUuid>(selected->id) : std::nullopt;
    }

    // Where a text being moved stood when the move began; none unless a
    // text is being moved.
    std::optional<Rect> movingTextOriginalBounds() const;

    // The same kind and id with the drag ended: every mode becomes idle (a
    // case that knows better says so in its idle()); effects and none are
    // unchanged.
    AnnotationSelectionState withIdleInteraction() const;

    bool operator==(const AnnotationSelectionState &) const = default;
};

// Calls `visit` with the kind of the selected annotation and its selection
// case; nothing when nothing is selected.
template<typename Visit> void visitSelectedKind(const AnnotationSelectionState &selection, Visit &&visit)
{
    forEachAnnotationKind([&](const auto &kind) {
        using Kind = std::remove_cvref_t<decltype(kind)>;
        if (const auto *selected = selection.as<typename Kind::Selected>())
            visit(kind, *selected);
    });
}

} // namespace framelark
