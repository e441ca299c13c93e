/*
 * Stands in for a panel's StatusNotifier watcher on the session bus. start registers this object
 * at the watcher path with its slots and properties exported, then claims the watcher name,
 * dropping the object again if the name cannot be taken. Items that call
 * RegisterStatusNotifierItem are listed once each. menuOf reads an item's Menu property, then its
 * dbusmenu layout, and turns the top-level children into Entry values. The destructor releases the
 * path and name only after a successful start.
 */
#include "app/StatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace framelark::test {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// Decodes an array of string lists, one list per key of the sequence. A value that is not a
// QDBusArgument, such as an absent property, gives an empty list.
QList<QStringList> shortcutOf(const QVariant &value)
{
    QList<QStringList> keys;
    if (!value.canConvert<QDBusArgument>())
        return keys;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QStringList key;
        argument >> key;
        keys << key;
    }
    argument.endArray();
    return keys;
}

} // namespace

StatusNotifierHost::StatusNotifierHost(QObject *parent)
    : QObject(parent)
{ }

StatusNotifierHost::~StatusNotifierHost()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(watcherPath);
    bus.unregisterService(watcherService);
}

bool StatusNotifierHost::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(watcherPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
        return false;
    if (!bus.registerService(watcherService)) {
        // Undoing the object registration leaves nothing on the bus after a failed start, and
        // m_registered stays false so the destructor skips cleanup.
        bus.unregisterObject(watcherPath);
        return false;
    }
    m_registered = true;
    return true;
}

void StatusNotifierHost::RegisterStatusNotifierItem(const QString &service)
{
    // Repeated registration by the same service keeps a single entry.
    if (!m_items.contains(service))
        m_items << service;
}

// Host registrations are accepted and ignored; isHostRegistered reports true regardless.
void StatusNotifierHost::RegisterStatusNotifierHost(const QString &) { }

QList<StatusNotifierHost::Entry> StatusNotifierHost::menuOf(const QString &item) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage ask = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menuPath = bus.call(ask);
    if (menuPath.type() != QDBusMessage::ReplyMessage || menuPath.arguments().isEmpty())
        return {};
    // Properties.Get wraps the value in a variant, which is unwrapped to the menu's object path.
    const QString path = menuPath.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();

    QDBusMessage layoutCall = QDBusMessage::createMethodCall(
        item, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    // Asks for the layout from the root item (id 0), with depth -1 and an empty property list, so
    // every property is returned.
    layoutCall << 0 << -1 << QStringList();
    const QDBusMessage layout = bus.call(layoutCall);
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() < 2)
        return {};
    // (revision, (id, properties, [children as variants]))
    const QDBusArgument root = layout.arguments().at(1).value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    root.beginStructure();
    // The root's own id and properties are read only to reach its children array; they are not
    // returned.
    root >> id >> properties;
    QList<Entry> entries;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        root >> child;
        const QDBusArgument node = child.variant().value<QDBusArgument>();
        int childId = 0;
        QVariantMap childProperties;
        node.beginStructure();
        node >> childId >> childProperties;
        // Leaving the structure skips the child's own children, so only the top level becomes
        // entries.
        node.endStructure();
        Entry entry;
        entry.label = childProperties.value(QStringLiteral("label")).toString();
        entry.separator = childProperties.value(QStringLiteral("type")).toString() == QStringLiteral("separator");
        entry.shortcut = shortcutOf(childProperties.value(QStringLiteral("shortcut")));
        entry.hasIcon = !childProperties.value(QStringLiteral("icon-name")).toString().isEmpty()
            || !childProperties.value(QStringLiteral("icon-data")).toByteArray().isEmpty();
        entries << entry;
    }
    root.endArray();
    root.endStructure();
    return entries;
}

} // namespace framelark::test
