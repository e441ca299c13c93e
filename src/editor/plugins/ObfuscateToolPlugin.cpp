/*
 * Makes blurred, pixelated and blacked-out region models from drags. The mode and intensity come
 * from the style, with fallbacks tied to the mode. Secure blur and pixelate get a seed from
 * EffectAnnotation::freshSeed on every call.
 */
#include "editor/plugins/ObfuscateToolPlugin.h"

#include "editor/model/EffectAnnotation.h"
#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/PropertyKeys.h"

namespace framelark {

ObfuscateToolPlugin::ObfuscateToolPlugin()
    : DrawingToolPlugin(ToolType::obfuscate, ToolCategory::effect)
{
}

QList<PropertyDescriptor> ObfuscateToolPlugin::propertyDescriptors() const
{
    return {
        DropdownPropertyDescriptor::obfuscateMode(
            PropertyKeys::effectMode, QStringLiteral("Mode"), ObfuscateMode::blurSmooth),
        slider(PropertyKeys::intensity, QStringLiteral("Intensity"), 5, 50, 1, 10,
            QStringLiteral("Blur radius or pixel size")),
    };
}

PluginAnnotationModelPtr ObfuscateToolPlugin::createAnnotation(
    Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
{
    // A missing or unknown mode, or a drag without any style, gives the smooth blur.
    ObfuscateMode mode = ObfuscateMode::blurSmooth;
    // Stays empty unless the style has a positive intensity, and then defaultIntensity of the
    // final mode is used.
    std::optional<double> intensity;
    if (style) {
        if (const auto text = style->text(PropertyKeys::effectMode))
            mode = fromRawValue<ObfuscateMode>(*text).value_or(ObfuscateMode::blurSmooth);
        // Never weaker than the mode's least: a faint blur hides nothing.
        if (const auto number = style->number(PropertyKeys::intensity); number && *number > 0)
            intensity = std::max(*number, intensityRange(mode).lower);
    }
    ObfuscateGeometry geometry {
        .rect = Rect::spanning(from, to), .mode = mode, .intensity = intensity.value_or(defaultIntensity(mode))};
    // Because the coordinator rebuilds the model on each pointer move, a drawing's seed changes
    // until the drag ends.
    if (mode == ObfuscateMode::blurSecure || mode == ObfuscateMode::pixelate)
        geometry.seed = EffectAnnotation::freshSeed();
    return makeModel(geometry, style);
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::obfuscate>)
{
    return std::make_shared<ObfuscateToolPlugin>();
}

template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::obfuscate>();

} // namespace framelark
