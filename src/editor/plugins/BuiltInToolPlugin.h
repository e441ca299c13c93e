#pragma once

#include "core/Color.h"
#include "editor/model/ToolType.h"
#include "editor/plugins/AnnotationToolPlugin.h"
#include "editor/plugins/PluginAnnotationModel.h"

#include <memory>

namespace framelark {

// What the nine built-in tools share: an id and a name taken from their
// editor tool, lifecycle hooks that do nothing, and the common last steps of
// building a model.
class BuiltInToolPlugin : public AnnotationToolPlugin
{
public:
    QString toolID() const override { return m_toolID; }
    QString toolName() const override { return m_toolName; }
    ToolCategory category() const override { return m_category; }

    void initialize() override { }
    void activate() override { }
    void deactivate() override { }

protected:
    BuiltInToolPlugin(ToolType tool, ToolCategory category);

    // A new model of this tool for `geometry`, holding `style` itself (not a
    // copy), or without one a new bag of this tool's defaults.
    PluginAnnotationModelPtr makeModel(AnnotationGeometry geometry, const std::shared_ptr<PropertyBag> &style) const;

    // Descriptor rows several tools declare alike.
    static SliderPropertyDescriptor slider(const QString &key, const QString &displayName, double min, double max,
        double step, double defaultValue, std::optional<QString> description = std::nullopt);
    static ColorPropertyDescriptor color(const QString &key, const QString &displayName, const Color &defaultValue,
        std::optional<QString> description = std::nullopt);

private:
    QString m_toolID;
    QString m_toolName;
    ToolCategory m_category;
};

// The plug-in of a built-in tool, made by the tool's own file, which
// instantiates this for its tool (see BuiltInToolPluginDefinition.h). Every
// tool of the tool table that draws has one.
template<ToolType tool> std::shared_ptr<BuiltInToolPlugin> builtInToolPlugin();

} // namespace framelark
