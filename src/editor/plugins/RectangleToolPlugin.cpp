/*
 * Makes the rectangle tool. It offers the line tool's stroke properties and turns a drag into a
 * rectangle spanning both points, kept together with the shared style bag.
 */
#include "editor/plugins/RectangleToolPlugin.h"

#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/LineToolPlugin.h"

namespace framelark {

RectangleToolPlugin::RectangleToolPlugin()
    : DrawingToolPlugin(ToolType::rectangle, ToolCategory::shape)
{
}

QList<PropertyDescriptor> RectangleToolPlugin::propertyDescriptors() const
{
    return LineToolPlugin::strokeDescriptors();
}

PluginAnnotationModelPtr RectangleToolPlugin::createAnnotation(
    Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
{
    return makeModel(RectangleGeometry {.rect = Rect::spanning(from, to)}, style);
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::rectangle>)
{
    return std::make_shared<RectangleToolPlugin>();
}

// Compiles the builtInToolPlugin template for this tool here, where the static makeToolPlugin for
// its case is visible.
template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::rectangle>();

} // namespace framelark
