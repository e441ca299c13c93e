#pragma once

#include "capture/CaptureViewModel.h"
#include "capture/DetachedFlow.h"
#include "platform/GlobalHotKeys.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>

#include <qcorotask.h>

#include <functional>

namespace framelark {

class CaptureServiceProtocol;
class CaptureShortcuts;
class Notifications;

// The five capture commands on Ctrl+Super+4 to 8, wherever the focus is. A
// press checks screen access first; the capture then runs on a view model of
// this service's own, so a capture started from the menu does not block the
// keys, nor the reverse.
class GlobalHotkeyService : public QObject
{
    Q_OBJECT
public:
    struct Permission {
        std::function<bool()> hasScreenAccess;
        std::function<void()> showPermissionAlert;
    };

    // `shortcuts` learns which keys are not held; a key another program
    // holds is told through `notifications`. The capture a key starts runs
    // as one of `flows`, which tells its failure and counts it.
    GlobalHotkeyService(GlobalHotKeys &hotKeys, CaptureServiceProtocol &captureService, Permission permission,
        CaptureShortcuts &shortcuts, Notifications &notifications, DetachedFlow flows, QObject *parent = nullptr);

    // Packs the UTF-8 bytes of `text` into 32 bits, the first byte highest.
    static quint32 fourCharCode(QByteArrayView text);

    quint32 hotKeySignature() const { return m_hotKeySignature; }
    // Holds the five combinations. A combination another program holds is
    // skipped, marked unavailable and told in one notification; the others
    // still work. A new keyboard mapping takes them again, and tells of a
    // combination lost then; one another program lets go is taken and works
    // again.
    //
    // With `tellTaken` false the combinations another program holds are
    // marked but not told: the caller tells them in a notice of its own,
    // through keysSentence().
    void registerHotKeys(bool tellTaken = true);
    // Which capture keys work, as one sentence of a notice: "Ctrl+Super+4 to
    // 8 capture as always.", or which ones another program holds.
    QString keysSentence() const;
    // Tells the combinations another program holds now, as a registration
    // with `tellTaken` does; nothing when every one works.
    void tellKeysInUse();
    // The ids that registered, in registration order.
    QList<quint32> registeredIds() const { return m_registeredIds; }

    QCoro::Task<void> handleHotKey(quint32 id);

    CaptureViewModel &viewModel() { return m_viewModel; }

private:
    void takeHeld(const QList<quint32> &held, bool tellTaken = true);
    // The combinations another program holds: their keys and their titles.
    struct Lost {
        QStringList keys;
        QStringList titles;
    };
    Lost lostShortcuts() const;
    void tellLost(const Lost &lost, bool noneWorks);

    GlobalHotKeys &m_hotKeys;
    CaptureViewModel m_viewModel;
    Permission m_permission;
    CaptureShortcuts &m_shortcuts;
    Notifications &m_notifications;
    const DetachedFlow m_flows;
    quint32 m_hotKeySignature = 0;
    QList<quint32> m_registeredIds;
};

} // namespace framelark
