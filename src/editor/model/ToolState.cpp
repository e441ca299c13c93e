#include "editor/model/ToolState.h"

#include "core/Overloaded.h"

namespace framelark {

ToolType ToolState::toolType() const
{
    return std::visit(Overloaded {
                          [](const ArrowToolState &) { return ToolType::arrow; },
                          [](const ShapeToolState &s) {
                              return s.shapeType == ShapeType::rectangle ? ToolType::rectangle : ToolType::ellipse;
                          },
                          [](const LineToolState &) { return ToolType::line; },
                          [](const CounterToolState &) { return ToolType::counter; },
                          [](const TextToolState &) { return ToolType::text; },
                          [](const Select &) { return ToolType::select; },
                          [](const Obfuscate &) { return ToolType::obfuscate; },
                          [](const Highlight &) { return ToolType::highlight; },
                          [](const Spotlight &) { return ToolType::spotlight; },
                      },
        value);
}

namespace {

// The tool state of kind `State`: the one held already, else a fresh one.
template<typename State> State keptOrFresh(const ToolState &toolState)
{
    const State *held = toolState.as<State>();
    return held ? *held : State {};
}

} // namespace

ToolState ToolState::forTool(ToolType tool, const ToolState &held)
{
    switch (tool) {
    case ToolType::select:
        return select();
    case ToolType::obfuscate:
        return obfuscate();
    case ToolType::highlight:
        return highlight();
    case ToolType::spotlight:
        return spotlight();
    case ToolType::arrow:
        return arrow(keptOrFresh<ArrowToolState>(held));
    case ToolType::line:
        return line(keptOrFresh<LineToolState>(held));
    case ToolType::counter:
        return counter(keptOrFresh<CounterToolState>(held));
    case ToolType::text:
        return text(keptOrFresh<TextToolState>(held));
    case ToolType::rectangle:
    case ToolType::ellipse: {
        ShapeToolState state = keptOrFresh<ShapeToolState>(held);
        state.shapeType = tool == ToolType::rectangle ? ShapeType::rectangle : ShapeType::ellipse;
        return shape(state);
    }
    }
    return select();
}

ToolState ToolState::withGestureEnded() const
{
    ToolState next = *this;
    std::visit(Overloaded {
                   [](ArrowToolState &arrow) {
                       arrow.previewArrow.reset();
                       arrow.dragStartPoint.reset();
                       arrow.originalState.reset();
                   },
                   [](ShapeToolState &shape) {
                       shape.previewShape.reset();
                       shape.dragStartPoint.reset();
                   },
                   [](CounterToolState &counter) {
                       counter.dragStartPoint.reset();
                       counter.originalState.reset();
                   },
                   [](TextToolState &text) {
                       text.dragStartPoint.reset();
                       text.originalState.reset();
                       text.isCreating = false;
                   },
                   [](auto &) {},
               },
        next.value);
    return next;
}

} // namespace framelark
