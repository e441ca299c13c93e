#pragma once

#include "editor/plugins/DrawingToolPlugin.h"
#include "editor/plugins/HighlightGeometry.h"

namespace framelark {

// A region of the dragged rectangle tinted in the style's colour.
class HighlightToolPlugin : public DrawingToolPlugin
{
public:
    HighlightToolPlugin();

    QList<PropertyDescriptor> propertyDescriptors() const override;
    PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const override;
};

} // namespace framelark
