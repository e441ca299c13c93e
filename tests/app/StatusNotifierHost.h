#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace framelark::test {

// A panel's StatusNotifier host on the test's private session bus: the
// watcher service with a host registered, as a panel that shows items
// offers it. Items register with it; their menus are read as the panel
// reads them (the com.canonical.dbusmenu layout).
class StatusNotifierHost : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    // One entry of an item's menu with the properties the panel draws.
    struct Entry {
        QString label;
        // The keys in the panel's words, one list per key of a sequence
        // ({{"Control", "Super", "4"}}); empty without a shortcut.
        QList<QStringList> shortcut;
        bool separator = false;
        // Whether the entry has an icon, by name or as a picture.
        bool hasIcon = false;
    };

    explicit StatusNotifierHost(QObject *parent = nullptr);
    ~StatusNotifierHost() override;

    // Takes the watcher's name; false when the bus or the name is not
    // available.
    bool start();

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_items; }

    // The top level of a registered item's menu; empty when it cannot be
    // read.
    QList<Entry> menuOf(const QString &item) const;

public slots:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

private:
    bool m_registered = false;
    QStringList m_items;
};

} // namespace framelark::test
