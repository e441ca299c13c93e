/*
 * Declares the text tool's properties: a font size from 12 to 72 in steps of 2 starting at 20, a
 * colour starting at black, and an alignment dropdown starting at "center". The tool builds no
 * annotation, so only the descriptors and the factory for its case are defined here.
 */
#include "editor/plugins/TextToolPlugin.h"

#include "editor/plugins/BuiltInToolPluginDefinition.h"
#include "editor/plugins/PropertyKeys.h"

namespace framelark {

TextToolPlugin::TextToolPlugin()
    : BuiltInToolPlugin(ToolType::text, ToolCategory::text)
{
}

QList<PropertyDescriptor> TextToolPlugin::propertyDescriptors() const
{
    // The fields in order are key, label, no description, the options and the default option id.
    const DropdownPropertyDescriptor alignment {PropertyKeys::textAlignment, QStringLiteral("Alignment"),
        std::nullopt,
        {
            {QStringLiteral("left"), QStringLiteral("Left"), QStringLiteral("left")},
            {QStringLiteral("center"), QStringLiteral("Center"), QStringLiteral("center")},
            {QStringLiteral("right"), QStringLiteral("Right"), QStringLiteral("right")},
        },
        QStringLiteral("center")};
    return {
        slider(PropertyKeys::fontSize, QStringLiteral("Font Size"), 12, 72, 2, 20),
        color(PropertyKeys::textColor, QStringLiteral("Color"), Color::black()),
        alignment,
    };
}

static std::shared_ptr<BuiltInToolPlugin> makeToolPlugin(ToolCase<ToolType::text>)
{
    return std::make_shared<TextToolPlugin>();
}

// Compiles the builtInToolPlugin template for this tool here, where its makeToolPlugin overload is
// visible.
template std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin<ToolType::text>();

} // namespace framelark
