#pragma once

#include "editor/plugins/DrawingToolPlugin.h"
#include "editor/plugins/SpotlightGeometry.h"

namespace framelark {

// A region of the dragged rectangle left bright while the rest is dimmed.
class SpotlightToolPlugin : public DrawingToolPlugin
{
public:
    SpotlightToolPlugin();

    QList<PropertyDescriptor> propertyDescriptors() const override;
    PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const override;
};

} // namespace framelark
