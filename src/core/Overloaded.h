#pragma once

namespace framelark {

// Visits a variant with one lambda per case: std::visit(Overloaded {...}, v).
template<class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace framelark
