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
    const Text *text = as<Text>();
    const auto *moving = text ? text->mode.as<TextInteractionMode::Moving>() : nullptr;
    return moving ? std::optional<Rect>(moving->originalState.boundingRect()) : std::nullopt;
}

AnnotationSelectionState AnnotationSelectionState::withIdleInteraction() const
{
    return std::visit(Overloaded {
                          [](const Arrow &s) { return arrow(s.id, ArrowInteractionMode::idle()); },
                          [](const Shape &s) { return shape(s.id, ShapeInteractionMode::idle()); },
                          [](const Counter &s) { return counter(s.id, CounterInteractionMode::idle()); },
                          [](const Line &s) { return line(s.id, LineInteractionMode::idle()); },
                          [](const Text &s) {
                              return s.mode.is<TextInteractionMode::Selected>()
                                  ? text(s.id, s.mode)
                                  : text(s.id, TextInteractionMode::idle());
                          },
                          [](const Effect &s) { return effect(s.id); },
                          [](const None &) { return none(); },
                      },
        value);
}

} // namespace framelark
