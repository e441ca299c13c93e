#include "editor/plugins/EllipseToolPlugin.h"

#include "editor/plugins/LineToolPlugin.h"

namespace framelark {

EllipseToolPlugin::EllipseToolPlugin()
    : DrawingToolPlugin(ToolType::ellipse, ToolCategory::shape)
{
}

QList<PropertyDescriptor> EllipseToolPlugin::propertyDescriptors() const
{
    return LineToolPlugin::strokeDescriptors();
}

PluginAnnotationModelPtr EllipseToolPlugin::createAnnotation(
    Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
{
    return makeModel(EllipseGeometry {.rect = Rect::spanning(from, to)}, style);
}

} // namespace framelark
