#pragma once

#include "editor/model/ArrowToolState.h"
#include "editor/model/CounterToolState.h"
#include "editor/model/LineToolState.h"
#include "editor/model/ShapeToolState.h"
#include "editor/model/TextToolState.h"
#include "editor/model/ToolType.h"

#include <array>
#include <optional>
#include <variant>

namespace framelark {

// The active tool with its state. The selection tool and the three effect
// tools carry none here: the effect tools keep theirs themselves.
struct ToolState {
    struct Select {
        static constexpr std::array tools {ToolType::select};
        bool operator==(const Select &) const = default;
    };
    struct Obfuscate {
        static constexpr std::array tools {ToolType::obfuscate};
        bool operator==(const Obfuscate &) const = default;
    };
    struct Highlight {
        static constexpr std::array tools {ToolType::highlight};
        bool operator==(const Highlight &) const = default;
    };
    struct Spotlight {
        static constexpr std::array tools {ToolType::spotlight};
        bool operator==(const Spotlight &) const = default;
    };

    std::variant<ArrowToolState, ShapeToolState, LineToolState, CounterToolState, TextToolState, Select, Obfuscate,
        Highlight, Spotlight>
        value = Select {};

    static ToolState arrow(const ArrowToolState &state) { return {state}; }
    static ToolState shape(const ShapeToolState &state) { return {state}; }
    static ToolState line(const LineToolState &state) { return {state}; }
    static ToolState counter(const CounterToolState &state) { return {state}; }
    static ToolState text(const TextToolState &state) { return {state}; }
    static ToolState select() { return {Select {}}; }
    static ToolState obfuscate() { return {Obfuscate {}}; }
    static ToolState highlight() { return {Highlight {}}; }
    static ToolState spotlight() { return {Spotlight {}}; }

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
