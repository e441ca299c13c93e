#pragma once

#include <utility>

namespace framelark {

// What a plain with... builder does: a copy of `value` with one member
// replaced, e.g. with(*this, &CanvasState::padding, padding).
template<class T, class Member, class Value> T with(T value, Member T::*member, Value &&newValue)
{
    value.*member = std::forward<Value>(newValue);
    return value;
}

} // namespace framelark
