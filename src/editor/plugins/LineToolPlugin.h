#pragma once

#include "editor/plugins/DrawingToolPlugin.h"
#include "editor/plugins/LineGeometry.h"

namespace framelark {

// A straight line from the drag's start to its end; the style is kept in the
// bag, not read.
class LineToolPlugin : public DrawingToolPlugin
{
public:
    LineToolPlugin();

    QList<PropertyDescriptor> propertyDescriptors() const override;
    PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const override;

    // Colour, width and opacity of a stroke: the properties of the line,
    // rectangle and ellipse tools.
    static QList<PropertyDescriptor> strokeDescriptors();
};

} // namespace framelark
