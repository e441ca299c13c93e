/*
 * Makes straight-line models from drags and owns the stroke descriptor list that the ellipse tool
 * reuses.
 */
#include "editor/plugins/LineToolPlugin.h"

#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/PropertyKeys.h"

namespace framelark {

LineToolPlugin::LineToolPlugin()
    : DrawingToolPlugin(ToolType::line, ToolCategory::shape)
{
}

QList<PropertyDescriptor> LineToolPlugin::propertyDescriptors() const
{
    return strokeDescriptors();
}

QList<PropertyDescriptor> LineToolPlugin::strokeDescriptors()
{
    // Width runs from 1 to 20 in steps of 1 with a default of 3; opacity runs from 0.1 to 1 in
    // steps of 0.1 with a default of 1.
    return {
        color(PropertyKeys::strokeColor, QStringLiteral("Color"), Color::systemRed()),
        slider(PropertyKeys::strokeWidth, QStringLiteral("Width"), 1, 20, 1, 3),
        slider(PropertyKeys::opacity, QStringLiteral("Opacity"), 0.1, 1, 0.1, 1),
    };
}

PluginAnnotationModelPtr LineToolPlugin::createAnnotation(
    Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
{
    // The ends are stored in drag order, not sorted.
    return makeModel(LineGeometry {.startPoint = from, .endPoint = to}, style);
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::line>)
{
    return std::make_shared<LineToolPlugin>();
}

template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::line>();

} // namespace framelark
