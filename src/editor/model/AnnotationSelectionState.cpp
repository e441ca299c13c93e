/*
 * Reads the selected id and a moving text's starting bounds out of the selection variant, and
 * rebuilds the selection with its drag ended, each by visiting or probing `value`.
 */
#include "editor/model/AnnotationSelectionState.h"

#include "core/Overloaded.h"

namespace framelark {

std::optional<QUuid> AnnotationSelectionState::selectedId() const
{
    return std::visit(Overloaded {
                          [](const None &) -> std::optional<QUuid> { return std::nullopt; },
                          [](const auto &selection) -> std::optional<QUuid> { return selection.id; },
                      },
        value);
}

std::optional<Rect> AnnotationSelectionState::movingTextOriginalBounds() const
{
    const TextSelection *text = as<TextSelection>();
    const auto *moving = text ? text->mode.as<TextInteractionMode::Moving>() : nullptr;
    return moving ? std::optional<Rect>(moving->originalState.boundingRect()) : std::nullopt;
}

AnnotationSelectionState AnnotationSelectionState::withIdleInteraction() const
{
    return std::visit(
        [](const auto &selected) -> AnnotationSelectionState {
            using Case = std::remove_cvref_t<decltype(selected)>;
            // Chosen per case at compile time: a case with idle() supplies its own, a case with an
            // id and a mode keeps its id with an idle mode (any other members take their
            // defaults), and None and effects come back as they were.
            if constexpr (requires { selected.idle(); })
                return {selected.idle()};
            else if constexpr (requires { selected.mode; })
                return {Case {selected.id, decltype(selected.mode)::idle()}};
            else
                return {selected};
        },
        value);
}

} // namespace framelark
