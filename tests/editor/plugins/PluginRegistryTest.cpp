/*
 * Checks the lifecycle PluginRegistry keeps for tools: registering, initializing, activating and
 * deactivating by id. For each step the tool gets a hook call and the registry emits a
 * lifecycleEvent signal. Refused steps throw PluginRegistrationError. A recording plugin and a
 * signal handler write into one shared journal, so hook calls and events can be checked in a
 * single interleaved order. The registry tracks a state per tool together with one active tool id.
 */
#include "editor/plugins/PluginRegistrationError.h"
#include "editor/plugins/PluginRegistry.h"
#include "platform/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace framelark;

namespace {

// A tool that writes each hook it receives into a shared journal.
class RecordingPlugin : public AnnotationToolPlugin
{
public:
    // Keeps a reference to the journal, so the journal must outlive the plugin; the fixture meets
    // this because it declares the journal first.
    RecordingPlugin(QString id, QStringList &journal)
        : m_id(std::move(id))
        , m_journal(journal)
    {
    }
    QString toolID() const override { return m_id; }
    QString toolName() const override { return m_id.toUpper(); }
    ToolCategory category() const override { return ToolCategory::shape; }
    QList<PropertyDescriptor> propertyDescriptors() const override { return {}; }
    void initialize() override { m_journal << m_id + QStringLiteral(".initialize"); }
    void activate() override { m_journal << m_id + QStringLiteral(".activate"); }
    void deactivate() override { m_journal << m_id + QStringLiteral(".deactivate"); }

private:
    QString m_id;
    QStringList &m_journal;
};

// A registry with tools "a" and "b", recording hooks and reported events in
// one journal.
struct Fixture {
    // Declared before the registry, so it is destroyed after the registry and the plugins the
    // registry holds.
    QStringList journal;
    PluginRegistry registry;

    Fixture()
    {
        // Each lifecycle signal is logged in the same journal as the hooks, so a test can see
        // whether a hook ran before or after its event.
        QObject::connect(&registry, &PluginRegistry::lifecycleEvent, [this](const QString &id, PluginLifecycleEvent e) {
            // The names are indexed by the event's integer value, so their order must follow the
            // order of PluginLifecycleEvent's enumerators.
            const char *names[] = {"registered", "initialized", "activated", "deactivated"};
            journal << id + QStringLiteral(" ") + QString::fromLatin1(names[int(e)]);
        });
        registry.registerPlugin(std::make_shared<RecordingPlugin>(QStringLiteral("a"), journal));
        registry.registerPlugin(std::make_shared<RecordingPlugin>(QStringLiteral("b"), journal));
        // Registration's own entries are cleared so each test's journal starts with its first
        // step.
        journal.clear();
    }
};

// Runs the operation and returns the description of any PluginRegistrationError it throws. Other
// exceptions pass through, and a run that throws nothing gives nullopt.
std::optional<QString> failure(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const PluginRegistrationError &error) {
        return error.description();
    }
    return std::nullopt;
}

} // namespace

// Each refused call throws before touching anything: no hooks, no events, unchanged states, the
// same active id, and the original "a" object still registered.
TEST(PluginRegistryTest, RefusalsChangeNothing)
{
    Fixture f;
    f.registry.activate(QStringLiteral("a"));
    const auto statesBefore = f.registry.states();
    const auto first = f.registry.plugins().value(QStringLiteral("a"));
    f.journal.clear();

    const struct {
        const char *what;
        std::function<void()> operation;
        QString description;
    } cases[] = {
        {"second a",
            [&] { f.registry.registerPlugin(std::make_shared<RecordingPlugin>(QStringLiteral("a"), f.journal)); },
            QStringLiteral("Plugin with ID 'a' is already registered")},
        {"activate x", [&] { f.registry.activate(QStringLiteral("x")); }, QStringLiteral("Plugin 'x' not found")},
        {"initialize x", [&] { f.registry.initialize(QStringLiteral("x")); }, QStringLiteral("Plugin 'x' not found")},
        {"deactivate x", [&] { f.registry.deactivate(QStringLiteral("x")); }, QStringLiteral("Plugin 'x' not found")},
        // Registered but never activated.
        {"deactivate b", [&] { f.registry.deactivate(QStringLiteral("b")); }, QStringLiteral("Plugin 'b' is not active")},
    };
    // The cases share one fixture, so each later case also confirms that the earlier refusals left
    // nothing behind.
    for (const auto &c : cases)
        EXPECT_EQ(failure(c.operation), c.description) << c.what;
    EXPECT_EQ(f.registry.plugins().value(QStringLiteral("a")), first);
    EXPECT_EQ(f.registry.states(), statesBefore);
    EXPECT_EQ(f.registry.activeToolID(), QStringLiteral("a"));
    EXPECT_TRUE(f.journal.isEmpty()) << f.journal.join(u',').toStdString();
}

// In every journal a hook comes before its event. Activating a tool that was never initialized
// initializes it first. A switch deactivates the old tool after the new one initializes and before
// it activates. Activating the active tool runs activate again with no deactivate in between.
TEST(PluginRegistryTest, HooksAndEventsRunInLifecycleOrder)
{
    const struct {
        const char *story;
        std::function<void(PluginRegistry &)> steps;
        QStringList journal;
        std::optional<QString> active;
        PluginState a;
        PluginState b;
    } cases[] = {
        {"a tool never initialised is initialised before it activates",
            [](PluginRegistry &r) { r.activate(QStringLiteral("a")); },
            {"a.initialize", "a initialized", "a.activate", "a activated"}, QStringLiteral("a"), PluginState::active,
            PluginState::registered},
        {"activating b deactivates a first",
            [](PluginRegistry &r) {
                r.activate(QStringLiteral("a"));
                r.initialize(QStringLiteral("b"));
                r.activate(QStringLiteral("b"));
            },
            {"a.initialize", "a initialized", "a.activate", "a activated", "b.initialize", "b initialized",
                "a.deactivate", "a deactivated", "b.activate", "b activated"},
            QStringLiteral("b"), PluginState::inactive, PluginState::active},
        {"the active tool activates again",
            [](PluginRegistry &r) {
                r.activate(QStringLiteral("a"));
                r.activate(QStringLiteral("a"));
            },
            {"a.initialize", "a initialized", "a.activate", "a activated", "a.activate", "a activated"},
            QStringLiteral("a"), PluginState::active, PluginState::registered},
        {"after a deactivation nothing is left to deactivate",
            [](PluginRegistry &r) {
                r.activate(QStringLiteral("a"));
                r.deactivate(QStringLiteral("a"));
                r.activate(QStringLiteral("b"));
            },
            {"a.initialize", "a initialized", "a.activate", "a activated", "a.deactivate", "a deactivated",
                "b.initialize", "b initialized", "b.activate", "b activated"},
            QStringLiteral("b"), PluginState::inactive, PluginState::active},
        {"initialising an active tool makes it initialised but leaves it the active tool",
            [](PluginRegistry &r) {
                r.activate(QStringLiteral("a"));
                r.initialize(QStringLiteral("a"));
            },
            {"a.initialize", "a initialized", "a.activate", "a activated", "a.initialize", "a initialized"},
            QStringLiteral("a"), PluginState::initialized, PluginState::registered},
    };
    for (const auto &c : cases) {
        Fixture f;
        c.steps(f.registry);
        EXPECT_EQ(f.journal, c.journal) << c.story;
        EXPECT_EQ(f.registry.activeToolID(), c.active) << c.story;
        EXPECT_EQ(f.registry.state(QStringLiteral("a")), c.a) << c.story;
        EXPECT_EQ(f.registry.state(QStringLiteral("b")), c.b) << c.story;
    }
}

TEST(PluginRegistryTest, AnActiveIdNamingAToolThatIsNoLongerActiveEndsTheActivation)
{
    // "a" is the active tool but was initialised again, so it is no longer
    // active: switching to "b" must deactivate it, which is refused, and "b"
    // stays initialised, not active.
    Fixture f;
    f.registry.activate(QStringLiteral("a"));
    f.registry.initialize(QStringLiteral("a"));
    // Activating "b" first initializes it and then tries to deactivate "a", which throws, so the
    // activation stops halfway.
    EXPECT_EQ(failure([&] { f.registry.activate(QStringLiteral("b")); }), QStringLiteral("Plugin 'a' is not active"));
    // The initialization that ran before the refusal is not undone.
    EXPECT_EQ(f.registry.state(QStringLiteral("b")), PluginState::initialized);
    EXPECT_EQ(f.registry.activeToolID(), QStringLiteral("a"));
}
