#pragma once

#include "editor/plugins/AnnotationToolPlugin.h"
#include "editor/plugins/PluginLifecycleEvent.h"
#include "editor/plugins/PluginState.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace framelark {

// The catalogue of tool plug-ins: each under its tool id with its lifecycle
// state, and which tool is the active one. The program has one, made by its
// root and handed to every editor's tools, so activating a tool anywhere
// makes it the active tool everywhere. Plug-ins are never removed. Failures
// are thrown as PluginRegistrationError and change nothing. Main thread only.
class PluginRegistry : public QObject
{
    Q_OBJECT
public:
    using Plugins = QMap<QString, std::shared_ptr<AnnotationToolPlugin>>;
    using States = QMap<QString, PluginState>;

    explicit PluginRegistry(QObject *parent = nullptr);
    ~PluginRegistry() override;

    const Plugins &plugins() const { return m_plugins; }
    const States &states() const { return m_states; }
    std::optional<PluginState> state(const QString &toolID) const;
    const std::optional<QString> &activeToolID() const { return m_activeToolID; }
    // The plug-in under the active tool id, if one is registered there.
    std::shared_ptr<AnnotationToolPlugin> activePlugin() const;

    // Adds the plug-in under its tool id, in state registered. A second
    // plug-in with the same id is refused with duplicateID.
    void registerPlugin(const std::shared_ptr<AnnotationToolPlugin> &plugin);
    // Runs the plug-in's initialize hook; the state becomes initialized
    // whatever it was.
    void initialize(const QString &toolID);
    // Makes the tool the active one: a tool never initialised is initialised
    // first, and another active tool is deactivated first. Activating the
    // active tool runs its hook and reports again.
    void activate(const QString &toolID);
    // Ends the tool's active state; refused with notActive unless it is
    // active.
    void deactivate(const QString &toolID);

    // Registers and initialises one instance of each of the nine built-in
    // tools, in the order of the tool palette. A tool that fails is logged
    // and skipped.
    void registerBuiltInTools();

signals:
    void pluginsChanged();
    void statesChanged();
    void activeToolIDChanged(const std::optional<QString> &toolID);
    // Each transition, after the state has changed.
    void lifecycleEvent(const QString &toolID, framelark::PluginLifecycleEvent event);

private:
    std::shared_ptr<AnnotationToolPlugin> pluginOrThrow(const QString &toolID) const;
    void setState(const QString &toolID, PluginState state);
    void setActiveToolID(const std::optional<QString> &toolID);

    Plugins m_plugins;
    States m_states;
    std::optional<QString> m_activeToolID;
};

} // namespace framelark
