/*
 * Moves the tool id, geometry and bag in; the id, creation time, lock and z-index keep their
 * defaults.
 */
#include "editor/plugins/PluginAnnotationModel.h"

namespace framelark {

PluginAnnotationModel::PluginAnnotationModel(
    QString toolID, AnnotationGeometry geometry, std::shared_ptr<PropertyBag> properties)
    : m_toolID(std::move(toolID))
    , m_geometry(std::move(geometry))
    , m_properties(std::move(properties))
{
}

} // namespace framelark
