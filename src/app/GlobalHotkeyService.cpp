#include "app/GlobalHotkeyService.h"

#include "app/AppLogging.h"
#include "app/ServiceContainer.h"
#include "capture/PermissionService.h"
#include "platform/X11GlobalHotKeys.h"

#include "app/AppLogging.h"
#include "app/ServiceContainer.h"
#include "capture/PermissionService.h"
#include "platform/X11GlobalHotKeys.h"

namespace framelark {

namespace {

struct HotKeyEntry {
    Qt::Key key;
    quint32 id;
};

// Registered in this order; the ids are the digits.
constexpr HotKeyEntry hotKeyTable[] = {
    {Qt::Key_4, 4}, // region
    {Qt::Key_5, 5}, // window
    {Qt::Key_6, 6}, // fullscreen
    {Qt::Key_7, 7}, // scrolling
    {Qt::Key_8, 8}, // text
};

constexpr Qt::KeyboardModifiers hotKeyModifiers = Qt::ControlModifier | Qt::MetaModifier;

} // namespace

GlobalHotkeyService &GlobalHotkeyService::shared()
{
    static auto *hotKeys = new X11GlobalHotKeys;
    static auto *instance = new GlobalHotkeyService(*hotKeys, ServiceContainer::required().captureService(),
        {[] { return PermissionService::shared().hasScreenAccess(); },
            [] { PermissionService::shared().showPermissionAlert(); }});
    return *instance;
}

GlobalHotkeyService::GlobalHotkeyService(
    GlobalHotKeys &hotKeys, CaptureServiceProtocol &captureService, Permission permission, QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_viewModel(captureService)
    , m_permission(std::move(permission))
    , m_hotKeySignature(fourCharCode("CVLK"))
{ }

quint32 GlobalHotkeyService::fourCharCode(QByteArrayView text)
{
    quint32 value = 0;
    for (char byte : text)
        value = value * 256 + quint8(byte);
    return value;
}

void GlobalHotkeyService::registerHotKeys()
{
    m_hotKeys.setHandler([this](quint32 id) { handleHotKey(id); });
    for (const auto &entry : hotKeyTable)
        if (m_hotKeys.registerHotKey(entry.id, {entry.key, hotKeyModifiers}))
            m_registeredIds.append(entry.id);
    qCDebug(lcApp) << "Global hot keys held:" << m_registeredIds;
}

QCoro::Task<void> GlobalHotkeyService::handleHotKey(quint32 id)
{
    if (m_permission.hasScreenAccess && !m_permission.hasScreenAccess()) {
        if (m_permission.showPermissionAlert)
            m_permission.showPermissionAlert();
        co_return;
    }
    switch (id) {
    case 4:
        co_await m_viewModel.captureRegion();
        break;
    case 5:
        co_await m_viewModel.captureWindow();
        break;
    case 6:
        co_await m_viewModel.captureFullscreen();
        break;
    case 7:
        co_await m_viewModel.captureScroll();
        break;
    case 8:
        co_await m_viewModel.captureOCR();
        break;
    default:
        break;
    }
}

} // namespace framelark
