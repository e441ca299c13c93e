#include "editor/plugins/RectangleToolPlugin.h"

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

} // namespace framelark
