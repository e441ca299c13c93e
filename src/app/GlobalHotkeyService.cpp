/*
 * Binds the five capture commands to Ctrl+Super plus a digit and tells the user which combinations
 * another program holds. registerHotKeys installs the press and regrab handlers, then tries each
 * shortcut. takeHeld records the ids that registered, marks the rest unavailable in the shared
 * CaptureShortcuts, and may post one notification. keysSentence and tellKeysInUse read that
 * availability back through lostShortcuts. A press runs handleHotKey as a detached flow, which
 * checks screen access before calling the matching capture on the service's own view model.
 */
#include "app/GlobalHotkeyService.h"

#include "app/AppLogging.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Notifications.h"
#include "settings/CaptureShortcuts.h"

namespace framelark {

namespace {

constexpr Qt::KeyboardModifiers hotKeyModifiers = Qt::ControlModifier | Qt::MetaModifier;

// "a", "a and b", "a, b and c".
QString listed(const QStringList &items)
{
    // With fewer than two items the join gives "" for none or the item itself; three give "a, b"
    // joined to "c" as "a, b and c".
    if (items.size() < 2)
        return items.join(QString());
    return GlobalHotkeyService::tr("%1 and %2").arg(items.first(items.size() - 1).join(QStringLiteral(", ")), items.last());
}

// An id absent from CaptureShortcuts::all() still gets a flow title, "Capture".
QString titleOf(quint32 id)
{
    for (const auto &shortcut : CaptureShortcuts::all())
        if (shortcut.id == id)
            return shortcut.title;
    return QStringLiteral("Capture");
}

} // namespace

GlobalHotkeyService::GlobalHotkeyService(GlobalHotKeys &hotKeys, CaptureServiceProtocol &captureService,
    Permission permission, CaptureShortcuts &shortcuts, Notifications &notifications, DetachedFlow flows,
    QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_viewModel(captureService)
    , m_permission(std::move(permission))
    , m_shortcuts(shortcuts)
    , m_notifications(notifications)
    , m_flows(std::move(flows))
    , m_hotKeySignature(fourCharCode("CVLK"))
{ }

quint32 GlobalHotkeyService::fourCharCode(QByteArrayView text)
{
    quint32 value = 0;
    // Each byte shifts the earlier ones up by eight bits: "AB" gives 0x41 * 256 + 0x42 = 0x4142;
    // past four bytes the earliest ones wrap out of the 32 bits.
    for (char byte : text)
        value = value * 256 + quint8(byte);
    return value;
}

void GlobalHotkeyService::registerHotKeys(bool tellTaken)
{
    // Both handlers capture this, so they reach the service for as long as m_hotKeys keeps them.
    m_hotKeys.setHandler([this](quint32 id) { m_flows.start(handleHotKey(id), titleOf(id)); });
    m_hotKeys.setRegrabHandler([this](const QList<quint32> &held) { takeHeld(held); });
    QList<quint32> held;
    for (const auto &shortcut : CaptureShortcuts::all())
        if (m_hotKeys.registerHotKey(shortcut.id, {Qt::Key(Qt::Key_0 + shortcut.id), hotKeyModifiers}))
            held.append(shortcut.id);
    takeHeld(held, tellTaken);
    qCDebug(lcApp) << "Global hot keys held:" << m_registeredIds;
}

GlobalHotkeyService::Lost GlobalHotkeyService::lostShortcuts() const
{
    Lost lost;
    for (const auto &shortcut : CaptureShortcuts::all()) {
        if (!m_shortcuts.isAvailable(shortcut.id)) {
            lost.keys << CaptureShortcuts::keysText(shortcut.id);
            lost.titles << shortcut.title;
        }
    }
    return lost;
}

QString GlobalHotkeyService::keysSentence() const
{
    const auto [lostKeys, lostTitles] = lostShortcuts();
    if (lostKeys.isEmpty())
        return tr("Ctrl+Super+4 to 8 capture as always.");
    if (lostKeys.size() == qsizetype(CaptureShortcuts::all().size()))
        return tr("No capture key works: another program holds Ctrl+Super+4 to 8.");
    return (lostKeys.size() == 1 ? tr("%1 is in use by another program (%2: only from the menu); the other capture "
                                      "keys work.")
                                 : tr("%1 are in use by another program (%2: only from the menu); the other "
                                      "capture keys work."))
        .arg(listed(lostKeys), listed(lostTitles));
}

void GlobalHotkeyService::takeHeld(const QList<quint32> &held, bool tellTaken)
{
    QStringList lostKeys;
    QStringList lostTitles;
    QSet<quint32> unavailable;
    for (const auto &shortcut : CaptureShortcuts::all()) {
        if (held.contains(shortcut.id))
            continue;
        unavailable.insert(shortcut.id);
        // Only a key that was available before counts as newly lost, so a regrab missing the same
        // key again posts nothing new.
        if (m_shortcuts.isAvailable(shortcut.id)) {
            lostKeys << CaptureShortcuts::keysText(shortcut.id);
            lostTitles << shortcut.title;
        }
    }
    // Replaced, not merged: a key another program let go is back in the list and available again.
    m_registeredIds = held;
    m_shortcuts.setUnavailable(unavailable);
    if (!lostKeys.isEmpty() && tellTaken)
        tellLost({lostKeys, lostTitles}, unavailable.size() == qsizetype(CaptureShortcuts::all().size()));
}

void GlobalHotkeyService::tellKeysInUse()
{
    const Lost lost = lostShortcuts();
    if (!lost.keys.isEmpty())
        tellLost(lost, lost.keys.size() == qsizetype(CaptureShortcuts::all().size()));
}

void GlobalHotkeyService::tellLost(const Lost &lost, bool noneWorks)
{
    const QString summary = lost.keys.size() == 1
        ? tr("%1 is in use by another program").arg(lost.keys.first())
        : tr("%1 are in use by another program").arg(listed(lost.keys));
    const QString body = noneWorks ? tr("No capture key works; every capture is still in Framelark's menu.")
                                   : tr("%1: only from Framelark's menu. The other capture keys work.")
                                         .arg(listed(lost.titles));
    m_notifications.post(summary, body);
}

QCoro::Task<void> GlobalHotkeyService::handleHotKey(quint32 id)
{
    // An unset hasScreenAccess skips the check; a denied access shows the alert, if one is set,
    // and captures nothing.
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
    // Any id outside 4 to 8 starts no capture.
    default:
        break;
    }
}

} // namespace framelark
