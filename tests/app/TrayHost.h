#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

struct xcb_connection_t;

namespace framelark::test {

// A system tray as a panel would offer it (the XEmbed system tray protocol):
// it owns the tray selection of screen 0, announces itself and takes in the
// icons that ask to dock.
class TrayHost : public QObject
{
    Q_OBJECT
public:
    TrayHost();
    ~TrayHost() override;

    bool isRunning() const { return m_window != 0; }
    QList<quint32> dockedIcons() const { return m_docked; }

private:
    void pump();
    quint32 atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_window = 0;
    quint32 m_opcodeAtom = 0;
    QList<quint32> m_docked;
    QTimer m_timer;
};

} // namespace framelark::test
