/*
 * Keeps the id, name and category each built-in tool passes up, and turns a geometry and a style
 * into a model.
 */
#include "editor/plugins/BuiltInToolPlugin.h"

namespace framelark {

BuiltInToolPlugin::BuiltInToolPlugin(ToolType tool, ToolCategory category)
    : m_toolID(rawValue(tool))
    , m_toolName(displayName(tool))
    , m_category(category)
{
}

PluginAnnotationModelPtr BuiltInToolPlugin::makeModel(
    AnnotationGeometry geometry, const std::shared_ptr<PropertyBag> &style) const
{
    // Without a style, each call builds a new bag from this tool's descriptors, so two unstyled
    // models never share a bag.
    auto properties = style ? style : std::make_shared<PropertyBag>(propertyDescriptors());
    return std::make_shared<PluginAnnotationModel>(m_toolID, std::move(geometry), std::move(properties));
}

SliderPropertyDescriptor BuiltInToolPlugin::slider(const QString &key, const QString &displayName, double min,
    double max, double step, double defaultValue, std::optional<QString> description)
{
    return {key, displayName, std::move(description), min, max, step, defaultValue};
}

ColorPropertyDescriptor BuiltInToolPlugin::color(
    const QString &key, const QString &displayName, const Color &defaultValue, std::optional<QString> description)
{
    return {key, displayName, std::move(description), defaultValue, false};
}

} // namespace framelark
