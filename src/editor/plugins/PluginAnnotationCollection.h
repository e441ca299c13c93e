#pragma once

#include "editor/plugins/PluginAnnotationModel.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

namespace framelark {

// The plug-in annotations a coordinator keeps, in the order they were added;
// each model's zIndex is its index here. Signals fire only on a real change.
// Main thread only.
class PluginAnnotationCollection : public QObject
{
    Q_OBJECT
public:
    explicit PluginAnnotationCollection(QObject *parent = nullptr);

    const QList<PluginAnnotationModelPtr> &annotations() const { return m_annotations; }
    const QSet<QUuid> &selectedIDs() const { return m_selectedIDs; }

    // Appends the model with the next zIndex. A model already present is not
    // looked for.
    void add(const PluginAnnotationModelPtr &model);
    // Makes `id` the only selected model; an id no model has leaves nothing
    // selected.
    void select(const QUuid &id);
    // Adds `id` to the selection when a model has it.
    void addToSelection(const QUuid &id);
    // Removes every model with `id` and numbers the rest again from 0.
    void remove(const QUuid &id);

signals:
    void annotationsChanged();
    void selectedIDsChanged();

private:
    bool holds(const QUuid &id) const;
    void setSelectedIDs(const QSet<QUuid> &ids);

    QList<PluginAnnotationModelPtr> m_annotations;
    QSet<QUuid> m_selectedIDs;
};

} // namespace framelark
