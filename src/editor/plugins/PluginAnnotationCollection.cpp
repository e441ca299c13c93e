/*
 * Keeps the list and the selection in step. add numbers each model by its position, and remove
 * renumbers the rest and drops the id from the selection. Every selection change goes through
 * setSelectedIDs, which emits only when the set differs.
 */
#include "editor/plugins/PluginAnnotationCollection.h"

#include <algorithm>

namespace framelark {

PluginAnnotationCollection::PluginAnnotationCollection(QObject *parent)
    : QObject(parent)
{
}

void PluginAnnotationCollection::add(const PluginAnnotationModelPtr &model)
{
    // The size before appending is the new last index: with three models, the new one gets 3.
    model->setZIndex(int(m_annotations.size()));
    m_annotations.append(model);
    emit annotationsChanged();
}

void PluginAnnotationCollection::select(const QUuid &id)
{
    QSet<QUuid> ids;
    if (holds(id))
        ids.insert(id);
    setSelectedIDs(ids);
}

void PluginAnnotationCollection::addToSelection(const QUuid &id)
{
    if (!holds(id))
        return;
    QSet<QUuid> ids = m_selectedIDs;
    ids.insert(id);
    setSelectedIDs(ids);
}

void PluginAnnotationCollection::remove(const QUuid &id)
{
    const auto removed = m_annotations.removeIf([&](const auto &m) { return m->id() == id; });
    // Renumbers even when nothing was removed; no signal follows in that case.
    for (int i = 0; i < m_annotations.size(); ++i)
        m_annotations[i]->setZIndex(i);
    if (removed > 0)
        emit annotationsChanged();
    // Runs whether or not a model went; an id that was not selected changes nothing and emits
    // nothing.
    QSet<QUuid> ids = m_selectedIDs;
    ids.remove(id);
    setSelectedIDs(ids);
}

bool PluginAnnotationCollection::holds(const QUuid &id) const
{
    return std::any_of(m_annotations.cbegin(), m_annotations.cend(), [&](const auto &m) { return m->id() == id; });
}

void PluginAnnotationCollection::setSelectedIDs(const QSet<QUuid> &ids)
{
    if (ids == m_selectedIDs)
        return;
    m_selectedIDs = ids;
    emit selectedIDsChanged();
}

} // namespace framelark
