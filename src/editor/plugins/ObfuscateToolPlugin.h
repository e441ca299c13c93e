#pragma once

#include "editor/plugins/DrawingToolPlugin.h"
#include "editor/plugins/ObfuscateGeometry.h"

namespace framelark {

// A blurred, pixelated or blacked-out region over the dragged rectangle, in
// the style's mode and strength.
class ObfuscateToolPlugin : public DrawingToolPlugin
{
public:
    ObfuscateToolPlugin();

    QList<PropertyDescriptor> propertyDescriptors() const override;
    PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const override;
};

} // namespace framelark
