/*
 * Makes the spotlight tool, which has two sliders for dimming and corner radius. A drag creates a
 * spotlight geometry that starts from the tool's defaults. When a style bag is given, its values
 * override those defaults, and the bag is kept with the model.
 */
#include "editor/plugins/SpotlightToolPlugin.h"

#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/PropertyKeys.h"

namespace framelark {

namespace {

// The same numbers serve as the slider defaults and the geometry's starting values.
constexpr double defaultDimming = 0.7;
constexpr double defaultCornerRadius = 8;

} // namespace

SpotlightToolPlugin::SpotlightToolPlugin()
    : DrawingToolPlugin(ToolType::spotlight, ToolCategory::effect)
{
}

QList<PropertyDescriptor> SpotlightToolPlugin::propertyDescriptors() const
{
    return {
        slider(PropertyKeys::dimmingOpacity, QStringLiteral("Dimming"), 0.5, 0.9, 0.05, defaultDimming,
            QStringLiteral("Opacity of dimmed areas")),
        slider(PropertyKeys::cornerRadius, QStringLiteral("Corner Radius"), 0, 30, 1, defaultCornerRadius,
            QStringLiteral("Spotlight corner rounding")),
    };
}

PluginAnnotationModelPtr SpotlightToolPlugin::createAnnotation(
    Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
{
    SpotlightGeometry geometry {
        .rect = Rect::spanning(from, to), .dimmingOpacity = defaultDimming, .cornerRadius = defaultCornerRadius};
    if (style) {
        // A missing, non-double or non-positive dimming keeps 0.7.
        if (const auto dimming = style->number(PropertyKeys::dimmingOpacity); dimming && *dimming > 0)
            geometry.dimmingOpacity = *dimming;
        // A style without a radius asks for square corners; a negative one
        // falls back to the tool's.
        const auto radius = style->number(PropertyKeys::cornerRadius);
        // For example, a stored 12.0 gives 12, while an int 12 is not a double, reads as absent
        // and gives 0.
        geometry.cornerRadius = !radius ? 0 : (*radius < 0 ? defaultCornerRadius : *radius);
    }
    return makeModel(geometry, style);
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::spotlight>)
{
    return std::make_shared<SpotlightToolPlugin>();
}

template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::spotlight>();

} // namespace framelark
