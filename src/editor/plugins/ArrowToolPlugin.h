#pragma once

#include "editor/model/ArrowVariant.h"
#include "editor/plugins/ArrowGeometry.h"
#include "editor/plugins/DrawingToolPlugin.h"

namespace framelark {

// An arrow from the drag's start to its end, of the variant the style names.
class ArrowToolPlugin : public DrawingToolPlugin
{
public:
    // The head length every drawn arrow's geometry gets; the style's head
    // size reaches the document through the bag instead.
    static constexpr double geometryHeadSize = 20;

    ArrowToolPlugin();

    // The variant drawn when the style names none.
    ArrowVariant currentVariant() const { return m_currentVariant; }

    QList<PropertyDescriptor> propertyDescriptors() const override;
    PluginAnnotationModelPtr createAnnotation(
        Point from, Point to, const std::shared_ptr<PropertyBag> &style) const override;

private:
    ArrowVariant m_currentVariant = ArrowVariant::standard;
};

} // namespace framelark
