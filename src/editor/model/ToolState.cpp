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

} // namespace framelark
