#pragma once

#include "capture/CaptureViewModel.h"
#include "platform/GlobalHotKeys.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>

#include <qcorotask.h>

#include <functional>

namespace framelark {

class CaptureServiceProtocol;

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

    // The process's service: X11 key grabs, the container's capture service
    // and the shared permission service.
    static GlobalHotkeyService &shared();

    GlobalHotkeyService(GlobalHotKeys &hotKeys, CaptureServiceProtocol &captureService, Permission permission,
        QObject *parent = nullptr);

    // Packs the UTF-8 bytes of `text` into 32 bits, the first byte highest.
    static quint32 fourCharCode(QByteArrayView text);

    quint32 hotKeySignature() const { return m_hotKeySignature; }
    // Holds the five combinations. A combination another program holds is
    // skipped and stays unavailable; the others still work.
    void registerHotKeys();
    // The ids that registered, in registration order.
    QList<quint32> registeredIds() const { return m_registeredIds; }

    QCoro::Task<void> handleHotKey(quint32 id);

    CaptureViewModel &viewModel() { return m_viewModel; }

private:
    GlobalHotKeys &m_hotKeys;
    CaptureViewModel m_viewModel;
    Permission m_permission;
    quint32 m_hotKeySignature = 0;
    QList<quint32> m_registeredIds;
};

} // namespace framelark
