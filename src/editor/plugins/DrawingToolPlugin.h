#pragma once

#include "editor/plugins/BuiltInToolPlugin.h"

namespace framelark {

// A built-in tool that draws by dragging: rectangle, ellipse, line, arrow
// and the three effect tools.
class DrawingToolPlugin : public BuiltInToolPlugin
{
public:
    // A new model for a drag from `from` to `to`, in whatever space the
    // points are given, drawn with `style` (or the tool's defaults without
    // one). Never fails: every missing, mistyped or out-of-range style value
    // falls back to the tool's own.
    virtual PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
        = 0;

protected:
    using BuiltInToolPlugin::BuiltInToolPlugin;
};

} // namespace framelark
