/*
 * Makes ellipse models from drags and uses the stroke descriptors that the line tool defines.
 */
#include "editor/plugins/EllipseToolPlugin.h"

#include "editor/plugins/BuiltInToolPluginDefinition.h"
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
    // The rectangle spanning the two drag points becomes the ellipse's box; the style goes to
    // makeModel unread.
    return makeModel(EllipseGeometry {.rect = Rect::spanning(from, to)}, style);
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::ellipse>)
{
    return std::make_shared<EllipseToolPlugin>();
}

template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::ellipse>();

} // namespace framelark
