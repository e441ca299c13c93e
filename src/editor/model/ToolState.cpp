/*
 * Turns the variant of tool states into tool-level answers: each operation visits the held case
 * and asks it through a helper that uses the case's own member when it has one, else a default.
 * forTool() tries the cases in declaration order and keeps the first whose tools list the
 * requested tool, reusing the held state of that kind, else falling back to the select state.
 */
#include "editor/model/ToolState.h"

#include <algorithm>

namespace framelark {

namespace {

template<typename State> ToolType toolOf(const State &state)
{
    // A state serving one tool needs no toolType(); the compile-time check then takes the first
    // entry of its tools.
    if constexpr (requires { state.toolType(); })
        return state.toolType();
    else
        return State::tools.front();
}

template<typename State> State chosenAs(const State &state, ToolType tool)
{
    if constexpr (requires { state.chosenAs(tool); })
        return state.chosenAs(tool);
    else
        return state;
}

template<typename State> State withGestureEnded(const State &state)
{
    if constexpr (requires { state.withGestureEnded(); })
        return state.withGestureEnded();
    else
        return state;
}

template<typename State> State withGestureCancelled(const State &state)
{
    // A state without its own cancel is cancelled as if its gesture ended.
    if constexpr (requires { state.withGestureCancelled(); })
        return state.withGestureCancelled();
    else
        return withGestureEnded(state);
}

// The state of kind `State` for `tool` when it serves that tool: the one
// held already, else a fresh one.
template<typename State> std::optional<ToolState> stateFor(ToolType tool, const ToolState &held)
{
    // This case does not serve the tool, so the fold moves on to the next one.
    if (std::ranges::find(State::tools, tool) == State::tools.end())
        return std::nullopt;
    const State *kept = held.as<State>();
    // A held state of another kind is dropped, and a fresh default is turned to the tool.
    return ToolState {chosenAs(kept ? *kept : State {}, tool)};
}

template<typename... States>
ToolState firstServing(const std::variant<States...> *, ToolType tool, const ToolState &held)
{
    std::optional<ToolState> found;
    ((found = stateFor<States>(tool, held)) || ...);
    // No case served the tool, so the select tool is used.
    return found ? *found : ToolState::select();
}

} // namespace

ToolType ToolState::toolType() const
{
    return std::visit([](const auto &state) { return toolOf(state); }, value);
}

ToolState ToolState::forTool(ToolType tool, const ToolState &held)
{
    // The pointer only lets the variant's case list be deduced; it is never read.
    return firstServing(&held.value, tool, held);
}

ToolState ToolState::withGestureEnded() const
{
    // Qualified so the free helper is called rather than this member itself.
    return std::visit([](const auto &state) { return ToolState {framelark::withGestureEnded(state)}; }, value);
}

ToolState ToolState::withGestureCancelled() const
{
    return std::visit([](const auto &state) { return ToolState {framelark::withGestureCancelled(state)}; }, value);
}

} // namespace framelark
