#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace framelark {

class OnboardingService;
class UpdateService;

// Wires the program together once it has started (capture hand-over, hot
// keys, then history cleanup, permission follow-up, first run), keeps ordinary
// windows in front, and decides whether a quit may go ahead.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // Without a dock there is nothing to switch: "regular" means an ordinary
    // window of ours is open and is brought to the front.
    enum class ActivationPolicy { accessory, regular };
    enum class TerminateReply { terminateNow, terminateCancel };

    // The steps of the launch sequence and the windows the quit rule looks
    // at. A missing step is skipped; a missing window counts as not visible.
    struct Dependencies {
        std::function<void()> installCaptureHandOver;
        std::function<void()> registerHotKeys;
        std::function<void()> cleanupExpiredHistory;
        std::function<void()> startPermissionService;
        std::function<bool()> checkPendingPermission;
        std::function<OnboardingService &()> onboarding;
        std::function<bool()> hasScreenAccess;
        // Opens the first-run window (brings it forward when it is open) and
        // calls `shown` once the window is on the screen.
        std::function<void(std::function<void()> shown)> openOnboardingWindow;

        std::function<bool()> isEditorVisible;
        // Asks the editor to close (it may ask the user); `answered` learns
        // whether it went.
        std::function<void(std::function<void(bool closed)> answered)> requestEditorClose;
        std::function<bool()> isHistoryPanelVisible;
        std::function<void()> closeHistoryPanel;
        // Ends the event loop.
        std::function<void()> terminate;
        // Seconds since 1970-01-01 UTC.
        std::function<double()> currentTime;
    };

    AppDelegate(UpdateService &updateService, Dependencies dependencies, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence. The hot keys are held when it returns; what can
    // wait (the history cleanup, the permission follow-up and the first
    // run) follows on the event loop's next turn, so that a key pressed
    // meanwhile is answered first.
    void applicationDidFinishLaunching();
    // The launch sequence has run to its end.
    bool hasFinishedLaunching() const { return m_launched; }
    // Closing the last window never quits.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    TerminateReply applicationShouldTerminate();
    // A quit asked for by the user: goes through the quit rule, also after a
    // logout that was cancelled; true when the program ends.
    bool requestQuit();
    // The session manager asks the program to get ready for the end of the
    // session (it may still be cancelled): Qt's quit that follows ends the
    // program without asking anything.
    void sessionEndRequested();
    // The session is ending (logout, SIGTERM): end now, without asking
    // anything nobody is there to answer.
    void terminateForSession();

    // Opens the first-run window. The flags that say it was shown are
    // written once it is really on the screen.
    void showOnboarding();
    void setupWindowObservers();
    void updateActivationPolicy();
    ActivationPolicy activationPolicy() const { return m_policy; }

    UpdateService &updateService() { return m_updateService; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether a window counts as one of the program's ordinary windows
    // (Preferences, first run) rather than a panel, popup or the tray's own,
    // and is open: shown, or taken off the screen only for a grab.
    static bool isOrdinaryWindow(const QWidget *widget);

signals:
    void activationPolicyChanged(framelark::AppDelegate::ActivationPolicy policy);

private:
    // The launch sequence's steps after the hot keys.
    void finishLaunching();

    UpdateService &m_updateService;
    Dependencies m_dependencies;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
    bool m_observing = false;
    bool m_sessionEnding = false;
    bool m_launched = false;
};

} // namespace framelark
