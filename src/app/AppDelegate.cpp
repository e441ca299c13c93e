#include "app/AppDelegate.h"

#include "app/AppLogging.h"
#include "app/OnboardingService.h"
#include "platform/OwnWindowsHider.h"

#include <QApplication>
#include <QEvent>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

namespace framelark {

namespace {

constexpr int afterWindowCloseMs = 100;
constexpr int afterResignActiveMs = 300;

} // namespace

AppDelegate::AppDelegate(UpdateService &updateService, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_updateService(updateService)
    , m_dependencies(std::move(dependencies))
{
    // The session manager asks before logout; nothing here needs saving, and
    // the quit that follows must not wait on a question.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { sessionEndRequested(); });
    qApp->installEventFilter(this);
}

AppDelegate::~AppDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void AppDelegate::applicationDidFinishLaunching()
{
    setupWindowObservers();
    if (m_dependencies.installCaptureHandOver)
        m_dependencies.installCaptureHandOver();
    if (m_dependencies.registerHotKeys)
        m_dependencies.registerHotKeys();
    QTimer::singleShot(0, this, &AppDelegate::finishLaunching);
}

void AppDelegate::finishLaunching()
{
    m_launched = true;
    if (m_dependencies.cleanupExpiredHistory)
        m_dependencies.cleanupExpiredHistory();
    if (m_dependencies.startPermissionService)
        m_dependencies.startPermissionService();

    const bool grantedAfterRestart = m_dependencies.checkPendingPermission && m_dependencies.checkPendingPermission();
    if (!m_dependencies.onboarding)
        return;
    // The first use of the onboarding flags may clear them (access lost since
    // the first run); what follows sees them after that.
    OnboardingService &onboarding = m_dependencies.onboarding();
    if (grantedAfterRestart) {
        onboarding.setHasCompletedOnboarding(true);
        onboarding.setCompletedAtTimestamp(m_dependencies.currentTime());
        return;
    }
    if (!onboarding.hasShownOnboarding())
        showOnboarding();
}

void AppDelegate::showOnboarding()
{
    if (!m_dependencies.openOnboardingWindow) {
        qCDebug(lcApp) << "The onboarding window is not available";
        return;
    }
    // A window that never reached the screen (no display, a crash while
    // opening) leaves the flags alone, so the next start shows it again.
    const QPointer<AppDelegate> self(this);
    m_dependencies.openOnboardingWindow([self] {
        if (!self || !self->m_dependencies.onboarding)
            return;
        OnboardingService &onboarding = self->m_dependencies.onboarding();
        if (!onboarding.hasShownOnboarding())
            onboarding.markShown(self->m_dependencies.hasScreenAccess && self->m_dependencies.hasScreenAccess());
    });
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    const bool editorVisible = m_dependencies.isEditorVisible && m_dependencies.isEditorVisible();
    const bool historyVisible = m_dependencies.isHistoryPanelVisible && m_dependencies.isHistoryPanelVisible();
    if (editorVisible && m_dependencies.requestEditorClose) {
        // The quit goes on once the editor has gone (after the user answered
        // its question, if it asked one); kept open, it is called off.
        const QPointer<AppDelegate> self(this);
        m_dependencies.requestEditorClose([self](bool closed) {
            if (self && closed)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->requestQuit();
                });
        });
    }
    if (historyVisible && m_dependencies.closeHistoryPanel)
        m_dependencies.closeHistoryPanel();
    return editorVisible || historyVisible ? TerminateReply::terminateCancel : TerminateReply::terminateNow;
}

void AppDelegate::sessionEndRequested()
{
    qCDebug(lcApp) << "The session is ending";
    m_sessionEnding = true;
}

bool AppDelegate::requestQuit()
{
    // Someone is there to choose Quit, so the session is not ending (a
    // logout asked about earlier was cancelled): the rule applies.
    m_sessionEnding = false;
    if (applicationShouldTerminate() == TerminateReply::terminateCancel)
        return false;
    if (m_dependencies.terminate)
        m_dependencies.terminate();
    return true;
}

void AppDelegate::terminateForSession()
{
    m_sessionEnding = true;
    if (m_dependencies.terminate)
        m_dependencies.terminate();
}

void AppDelegate::setupWindowObservers()
{
    if (m_observing)
        return;
    m_observing = true;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            QTimer::singleShot(afterResignActiveMs, this, &AppDelegate::updateActivationPolicy);
    });
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Quit:
        // Qt's own quit first asks every window to close; at the end of a
        // session a window that asks a question would hold the logout up.
        if (watched == qApp && m_sessionEnding) {
            if (m_dependencies.terminate)
                m_dependencies.terminate();
            return true;
        }
        break;
    case QEvent::WindowActivate:
        if (m_observing && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            updateActivationPolicy();
        break;
    case QEvent::Show:
        // A window manager makes a new window the active one; without one
        // nothing would, so a window coming on screen counts the same.
        if (m_observing && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            QTimer::singleShot(0, this, &AppDelegate::updateActivationPolicy);
        break;
    case QEvent::Close:
    case QEvent::Hide:
        if (m_observing && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            QTimer::singleShot(afterWindowCloseMs, this, &AppDelegate::updateActivationPolicy);
        break;
    default:
        break;
    }
    return false;
}

bool AppDelegate::isOrdinaryWindow(const QWidget *widget)
{
    // A window a grab took off the screen is still open for the user: it
    // coming back is no reason to bring the program to the front.
    if (!widget->isWindow()
        || (!widget->isVisible() && !OwnWindowsHider::isHiddenForCapture(widget->windowHandle())))
        return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    const Qt::WindowFlags flags = widget->windowFlags();
    if (flags & (Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint | Qt::X11BypassWindowManagerHint))
        return false;
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    return !className.contains(QLatin1String("StatusBar")) && !className.contains(QLatin1String("MenuBar"))
        && !className.contains(QLatin1String("SystemTray"));
}

void AppDelegate::updateActivationPolicy()
{
    QWidget *ordinary = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isOrdinaryWindow(widget)) {
            ordinary = widget;
            break;
        }
    }
    const ActivationPolicy target = ordinary ? ActivationPolicy::regular : ActivationPolicy::accessory;
    if (target == m_policy)
        return;
    m_policy = target;
    if (ordinary) {
        ordinary->raise();
        ordinary->activateWindow();
    }
    emit activationPolicyChanged(target);
}

} // namespace framelark
