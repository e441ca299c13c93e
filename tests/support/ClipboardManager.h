#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>

struct xcb_connection_t;

namespace framelark::test {

// A clipboard manager as desktops run one: it owns the CLIPBOARD_MANAGER
// selection, and when the clipboard's owner is about to exit and asks it to
// save the content (the SAVE_TARGETS conversion), it fetches every type the
// owner offers, one after another (large ones incrementally), and then lets
// the owner go.
class ClipboardManager : public QObject
{
    Q_OBJECT

public:
    ClipboardManager();
    ~ClipboardManager() override;

    bool isRunning() const { return m_window != 0; }
    // The types the owner offered when it asked for the save.
    QList<QByteArray> offered() const { return m_offered; }
    // What was saved, by type.
    QMap<QByteArray, QByteArray> saved() const { return m_saved; }
    // The owner asked for a save and was answered.
    bool isSaveDone() const { return m_saveDone; }
    // The owner asked for a save (answered or not).
    bool isSaveAsked() const { return m_saveAsked; }
    // A manager that takes its time: it fetches what it is offered but
    // leaves the owner waiting for the answer (Qt gives up after a while).
    void keepOwnersWaiting() { m_keepWaiting = true; }

private:
    void pump();
    quint32 atom(const char *name);
    QByteArray atomName(quint32 atom);
    void fetchNext();
    void readProperty();
    void finishSave();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_window = 0;
    quint32 m_property = 0;
    quint32 m_incr = 0;
    // The request being answered: who asked, into which property, when.
    quint32 m_requestor = 0;
    quint32 m_requestProperty = 0;
    quint32 m_requestTime = 0;
    QList<quint32> m_pending;
    quint32 m_fetching = 0;
    bool m_incremental = false;
    QByteArray m_buffer;
    QList<QByteArray> m_offered;
    QMap<QByteArray, QByteArray> m_saved;
    bool m_saveDone = false;
    bool m_saveAsked = false;
    bool m_keepWaiting = false;
    QTimer m_timer;
};

} // namespace framelark::test
