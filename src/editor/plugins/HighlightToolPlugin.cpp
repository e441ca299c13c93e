/*
 * Makes highlight models and copies the style's colour and opacity into the geometry. Without a
 * style, the geometry falls back to yellow at 0.35, the same defaults the descriptors declare.
 */
#include "editor/plugins/HighlightToolPlugin.h"

#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/PropertyKeys.h"

namespace framelark {

namespace {

// Shared by the opacity slider's default and the geometry's fallback, so the two always agree.
constexpr double defaultOpacity = 0.35;

} // namespace

HighlightToolPlugin::HighlightToolPlugin()
    : DrawingToolPlugin(ToolType::highlight, ToolCategory::effect)
{
}

QList<PropertyDescriptor> HighlightToolPlugin::propertyDescriptors() const
{
    return {
        color(PropertyKeys::highlightColor, QStringLiteral("Color"), Color::systemYellow(),
            QStringLiteral("Highlight color")),
        slider(PropertyKeys::highlightOpacity, QStringLiteral("Opacity"), 0.1, 1, 0.05, defaultOpacity,
            QStringLiteral("Highlight opacity")),
    };
}

PluginAnnotationModelPtr HighlightToolPlugin::createAnnotation(
    Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
{
    HighlightGeometry geometry {.rect = Rect::spanning(from, to), .color = Color::systemYellow(), .opacity = defaultOpacity};
    if (style) {
        // With a style, the colour is whatever the bag gives for the key, with yellow passed as
        // its fallback.
        geometry.color = style->color(PropertyKeys::highlightColor, Color::systemYellow());
        // Only a positive value replaces 0.35; no upper bound is applied here.
        if (const auto opacity = style->number(PropertyKeys::highlightOpacity); opacity && *opacity > 0)
            geometry.opacity = *opacity;
    }
    return makeModel(geometry, style);
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::highlight>)
{
    return std::make_shared<HighlightToolPlugin>();
}

template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::highlight>();

} // namespace framelark
