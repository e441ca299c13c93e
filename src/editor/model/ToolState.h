#pragma once

#include "editor/model/AnnotationKinds.h"
#include "editor/model/ToolType.h"

#include <array>
#include <concepts>
#include <optional>
#include <variant>

namespace framelark {

// `First`, then the tool state of each kind of the table.
template<typename First, typename... Kinds>
std::variant<First, typename Kinds::Tool...> toolStateCasesOf(const std::tuple<Kinds...> &);

// The active tool with its state: the select tool, or the state of the tool
// of one kind of annotation (ArrowToolState, ...). The effect tools keep
// their state themselves; theirs here says only which is active.
struct ToolState {
    struct Select {
        static constexpr std::array tools {ToolType::select};
        bool operator==(const Select &) const = default;
    };
    using Cases = decltype(toolStateCasesOf<Select>(annotationKinds));

    Cases value = Select {};

    ToolState() = default;
    // The state of one tool (`ArrowToolState {}`).
    template<typename Case>
    requires std::constructible_from<Cases, Case> ToolState(const Case &state)
        : value(state)
    { }

    static ToolState select() { return {}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }
    // What the tool state of kind `Tool` holds in `member` (what it is
    // drawing, say); none while another tool is active.
    template<typename Tool, typename Value> std::optional<Value> held(std::optional<Value> Tool::*member) const
    {
        const Tool *tool = as<Tool>();
        return tool ? tool->*member : std::nullopt;
    }

    // Each state names the tools it serves in `tools`; one serving several
    // tells which it is in toolType() and is turned to a tool by chosenAs().
    // A state whose gesture leaves something in it clears it in
    // withGestureEnded(), and in withGestureCancelled() when calling the
    // gesture off clears more.

    // The tool this state belongs to; a shape state is a rectangle or an
    // ellipse by its shape type.
    ToolType toolType() const;

    // The state of `tool` once it becomes current: the one `held` when it is
    // of that tool's kind (a shape state turned to the tool's shape), else
    // the defaults.
    static ToolState forTool(ToolType tool, const ToolState &held);
    // The same tool without what a running gesture left in it: previews,
    // press points and originals. A line being drawn keeps its preview: the
    // release that follows commits it.
    ToolState withGestureEnded() const;
    // The same when the gesture is called off: what was being drawn goes,
    // the line's preview too.
    ToolState withGestureCancelled() const;

    bool operator==(const ToolState &) const = default;
};

} // namespace framelark
