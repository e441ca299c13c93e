/*
 * Builds the arrow tool's property list and the models for its drags. The variant dropdown, stroke
 * colour, width, head size and opacity rows are the defaults a fresh bag is filled from.
 * createAnnotation reads only the variant from the style and puts the fixed head length into the
 * geometry. It gives the curved variant its default control points and hands the geometry and the
 * style to makeModel.
 */
#include "editor/plugins/ArrowToolPlugin.h"

#include "editor/model/ArrowAnnotation.h"
#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/PropertyKeys.h"

namespace framelark {

ArrowToolPlugin::ArrowToolPlugin()
    : DrawingToolPlugin(ToolType::arrow, ToolCategory::arrow)
{
}

QList<PropertyDescriptor> ArrowToolPlugin::propertyDescriptors() const
{
    // Indexed by the variant's integer value, so it needs one label per ArrowVariant case, in the
    // cases' declared order.
    const QString labels[] = {
        QStringLiteral("Standard"), QStringLiteral("Fancy"), QStringLiteral("Curved"), QStringLiteral("Double")};
    DropdownPropertyDescriptor variants {
        PropertyKeys::arrowVariant, QStringLiteral("Style"), std::nullopt, {}, rawValue(ArrowVariant::standard)};
    for (ArrowVariant variant : allCases<ArrowVariant>())
        variants.options.append({rawValue(variant), labels[int(variant)], rawValue(variant)});
    return {
        variants,
        color(PropertyKeys::strokeColor, QStringLiteral("Color"), Color::systemRed()),
        slider(PropertyKeys::strokeWidth, QStringLiteral("Width"), 1, 20, 1, 3),
        // Up to 80: the palette's widest arrow (20) comes with a head of 80,
        // and a head the bag refused would fall back to 20.
        slider(PropertyKeys::headSize, QStringLiteral("Head Size"), 10, 80, 2, 20),
        slider(PropertyKeys::opacity, QStringLiteral("Opacity"), 0.1, 1, 0.1, 1),
    };
}

PluginAnnotationModelPtr ArrowToolPlugin::createAnnotation(
    Point from, Point to, const std::shared_ptr<PropertyBag> &style) const
{
    // A missing variant text, or one naming no known case, leaves m_currentVariant in place.
    ArrowVariant variant = m_currentVariant;
    if (style) {
        if (const auto text = style->text(PropertyKeys::arrowVariant))
            variant = fromRawValue<ArrowVariant>(*text).value_or(m_currentVariant);
    }
    ArrowGeometry geometry {.startPoint = from, .endPoint = to, .headSize = geometryHeadSize, .variant = variant};
    // Only curved arrows get control points, both from the default curve between the two ends;
    // every other variant leaves them as ArrowGeometry initialises them.
    if (variant == ArrowVariant::curved) {
        const auto [first, second] = ArrowAnnotation::defaultCurve(from, to);
        geometry.controlPoint = first;
        geometry.controlPoint2 = second;
    }
    return makeModel(geometry, style);
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::arrow>)
{
    return std::make_shared<ArrowToolPlugin>();
}

template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::arrow>();

} // namespace framelark
