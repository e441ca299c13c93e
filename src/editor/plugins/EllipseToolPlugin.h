#pragma once

#include "editor/plugins/DrawingToolPlugin.h"
#include "editor/plugins/EllipseGeometry.h"

namespace framelark {

// An ellipse outline over the dragged rectangle; the style is kept in the bag, not read.
class EllipseToolPlugin : public DrawingToolPlugin
{
public:
    EllipseToolPlugin();

    QList<PropertyDescriptor> propertyDescriptors() const override;
    PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const override;
};

} // namespace framelark
