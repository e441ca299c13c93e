/*
 * Keeps plug-ins and their states in two maps keyed by tool id, plus an optional active id. Each
 * public operation looks the plug-in up through pluginOrThrow, runs its hook, then calls setState,
 * then emits the lifecycle signal, so a listener sees the new state. setState and setActiveToolID
 * emit only when the value really changes. The built-in tools are gathered at compile time from
 * the tool table.
 */
#include "editor/plugins/PluginRegistry.h"

#include "editor/plugins/BuiltInToolPlugin.h"
#include "editor/plugins/PluginRegistrationError.h"
#include "editor/plugins/PluginsLogging.h"

#include <utility>
#include <vector>

namespace framelark {

namespace {

using Tools = std::vector<std::shared_ptr<AnnotationToolPlugin>>;

// Because the test is if constexpr, builtInToolPlugin is not even instantiated for a tool whose
// style is none.
template<ToolType tool> void addBuiltInTool(Tools &tools)
{
    // The select tool draws nothing and has no plug-in.
    if constexpr (ToolTable::rows[int(tool)].style != ToolStyle::none)
        tools.push_back(builtInToolPlugin<tool>());
}

// A plug-in of each tool that draws, in the order of the tool table.
Tools builtInTools()
{
    constexpr auto &cases = CaseList<ToolType>::cases;
    // The immediately called template lambda folds over the index sequence, calling addBuiltInTool
    // once per case in table order; the select case adds nothing.
    return []<std::size_t... index>(std::index_sequence<index...>) {
        Tools tools;
        (addBuiltInTool<cases[index]>(tools), ...);
        return tools;
    }(std::make_index_sequence<cases.size()>());
}

} // namespace

PluginRegistry::PluginRegistry(QObject *parent)
    : QObject(parent)
{
}

PluginRegistry::~PluginRegistry() = default;

std::optional<PluginState> PluginRegistry::state(const QString &toolID) const
{
    const auto found = m_states.constFind(toolID);
    if (found == m_states.cend())
        return std::nullopt;
    return *found;
}

std::shared_ptr<AnnotationToolPlugin> PluginRegistry::activePlugin() const
{
    // QMap::value gives a null pointer when the active id has no plug-in.
    return m_activeToolID ? m_plugins.value(*m_activeToolID) : nullptr;
}

void PluginRegistry::registerPlugin(const std::shared_ptr<AnnotationToolPlugin> &plugin)
{
    const QString id = plugin->toolID();
    // Checked before inserting, so a duplicate leaves both maps untouched.
    if (m_plugins.contains(id))
        throw PluginRegistrationError::duplicateID(id);
    m_plugins.insert(id, plugin);
    emit pluginsChanged();
    // pluginsChanged has already fired here, so a listener reacting to it still sees state(id) as
    // none.
    setState(id, PluginState::registered);
    emit lifecycleEvent(id, PluginLifecycleEvent::registered);
}

void PluginRegistry::initialize(const QString &toolID)
{
    // If the id is unknown, or the hook throws, the exception leaves before the state changes.
    pluginOrThrow(toolID)->initialize();
    setState(toolID, PluginState::initialized);
    emit lifecycleEvent(toolID, PluginLifecycleEvent::initialized);
}

void PluginRegistry::activate(const QString &toolID)
{
    const auto plugin = pluginOrThrow(toolID);
    // Only a tool still in state registered is initialised; an inactive tool goes straight to its
    // activate hook.
    if (state(toolID) == PluginState::registered)
        initialize(toolID);
    // Skipped for the same id, so reactivating the active tool never deactivates it.
    if (m_activeToolID && *m_activeToolID != toolID)
        deactivate(*m_activeToolID);
    plugin->activate();
    setState(toolID, PluginState::active);
    setActiveToolID(toolID);
    emit lifecycleEvent(toolID, PluginLifecycleEvent::activated);
}

void PluginRegistry::deactivate(const QString &toolID)
{
    const auto plugin = pluginOrThrow(toolID);
    if (state(toolID) != PluginState::active)
        throw PluginRegistrationError::notActive(toolID);
    plugin->deactivate();
    setState(toolID, PluginState::inactive);
    if (m_activeToolID == toolID)
        setActiveToolID(std::nullopt);
    emit lifecycleEvent(toolID, PluginLifecycleEvent::deactivated);
}

void PluginRegistry::registerBuiltInTools()
{
    // builtInTools() makes fresh instances on every call, so a second call logs duplicateID for
    // each tool.
    for (const auto &tool : builtInTools()) {
        try {
            registerPlugin(tool);
            initialize(tool->toolID());
        } catch (const PluginRegistrationError &error) {
            qCWarning(lcPluginRegistry).noquote()
                << QStringLiteral("Failed to register plugin %1: %2").arg(tool->toolID(), error.description());
        }
    }
}

std::shared_ptr<AnnotationToolPlugin> PluginRegistry::pluginOrThrow(const QString &toolID) const
{
    const auto found = m_plugins.constFind(toolID);
    if (found == m_plugins.cend())
        throw PluginRegistrationError::notFound(toolID);
    return *found;
}

void PluginRegistry::setState(const QString &toolID, PluginState state)
{
    // For an id with no entry, state() is none, which never equals a state, so the first call
    // always inserts and emits.
    if (this->state(toolID) == state)
        return;
    m_states.insert(toolID, state);
    emit statesChanged();
}

void PluginRegistry::setActiveToolID(const std::optional<QString> &toolID)
{
    if (m_activeToolID == toolID)
        return;
    m_activeToolID = toolID;
    emit activeToolIDChanged(m_activeToolID);
}

} // namespace framelark
