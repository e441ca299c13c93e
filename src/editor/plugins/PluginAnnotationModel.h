#pragma once

#include "editor/plugins/AnnotationGeometry.h"
#include "editor/plugins/PropertyBag.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>

namespace framelark {

// What a tool plug-in drew, in a tool-neutral form: the tool, the geometry
// and the style bag it was drawn with. Models are transient: a drawing builds
// a new one on every pointer event, and the kept one is converted into one of
// the document's own annotations. Two models are the same model when their
// ids are. Held by reference; main thread only.
class PluginAnnotationModel
{
public:
    PluginAnnotationModel(QString toolID, AnnotationGeometry geometry, std::shared_ptr<PropertyBag> properties);

    const QUuid &id() const { return m_id; }
    const QString &toolID() const { return m_toolID; }
    const AnnotationGeometry &geometry() const { return m_geometry; }
    void setGeometry(const AnnotationGeometry &geometry) { m_geometry = geometry; }
    // The bag may be shared with the tool's current style and other models.
    const std::shared_ptr<PropertyBag> &properties() const { return m_properties; }
    const QDateTime &createdAt() const { return m_createdAt; }
    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked) { m_isLocked = locked; }
    // The model's place in its collection.
    int zIndex() const { return m_zIndex; }
    void setZIndex(int zIndex) { m_zIndex = zIndex; }

    template<typename Geometry> const Geometry *geometryAs() const { return m_geometry.as<Geometry>(); }

    bool operator==(const PluginAnnotationModel &other) const { return m_id == other.m_id; }

private:
    QUuid m_id = QUuid::createUuid();
    QString m_toolID;
    AnnotationGeometry m_geometry;
    std::shared_ptr<PropertyBag> m_properties;
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
    bool m_isLocked = false;
    int m_zIndex = 0;
};

using PluginAnnotationModelPtr = std::shared_ptr<PluginAnnotationModel>;

} // namespace framelark
