#pragma once

#include "editor/plugins/BuiltInToolPlugin.h"

namespace framelark {

// Included by the file of each built-in tool alone, which defines, in
// namespace framelark (static, so found here by the tool's case),
//
//   makeToolPlugin(ToolCase<ToolType::tool>)
//
// returning a new plug-in of its tool, and then instantiates
// builtInToolPlugin for it:
//
//   template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::tool>();
//
// The registry sees only the declaration: a tool without its file leaves the
// program unlinked, never without its plug-in in silence.

// One tool as a type.
template<ToolType tool> struct ToolCase { };

template<ToolType tool> std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin()
{
    return makeToolPlugin(ToolCase<tool> {});
}

} // namespace framelark
