#pragma once

namespace framelark {

// A lifecycle transition the registry reports, after the state has changed.
enum class PluginLifecycleEvent { registered, initialized, activated, deactivated };

} // namespace framelark
