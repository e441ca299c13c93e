#pragma once

#include "editor/plugins/DrawingToolPlugin.h"
#include "editor/plugins/RectangleGeometry.h"

namespace framelark {

// A rectangle outline over the dragged rectangle; the style is kept in the bag, not read.
class RectangleToolPlugin : public DrawingToolPlugin
{
public:
    RectangleToolPlugin();

    QList<PropertyDescriptor> propertyDescriptors() const override;
    PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const override;
};

} // namespace framelark
