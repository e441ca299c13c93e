#pragma once

namespace framelark {

// Where a tool plug-in is in its lifecycle. Nothing removes a plug-in, so
// unregistered is never entered.
enum class PluginState { registered, initialized, active, inactive, unregistered };

} // namespace framelark
