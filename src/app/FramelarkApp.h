#pragma once

#include "app/AppDelegate.h"
#include "app/MenuBarItem.h"
#include "app/MenuBarView.h"
#include "app/TrayIcon.h"
#include "capture/CaptureViewModel.h"
#include "platform/TerminationSignal.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace framelark {

class HistoryCoordinator;

class AppState;
class DesktopPlatform;
class ServiceContainer;
class InstanceChannel;
class MenuWindow;
class OnboardingWindow;
class PreferencesView;

// The running program: the delegate, the shared state and services, and the
// tray icon with its menu, all on the desktop `platform` it is given (which
// outlives it). No window opens at start; only the delegate may open the
// first-run window.
class FramelarkApp : public QObject
{
    Q_OBJECT
public:
    explicit FramelarkApp(DesktopPlatform &platform, QObject *parent = nullptr);
    ~FramelarkApp() override;

    // Runs the launch sequence, the hot keys held first, then makes and
    // shows the tray icon, and does what the start was asked for. Asked for
    // a capture, it captures before the first-run window opens.
    void start(std::optional<MenuBarItem::Command> request = std::nullopt);

    AppDelegate &delegate() { return *m_delegate; }
    ServiceContainer &services() { return *m_services; }
    AppState &appState();
    CaptureViewModel &menuViewModel() { return *m_menuViewModel; }
    MenuBarView &menuBarView() { return *m_menu; }

    // Opens the Preferences window, or brings it to the front when open.
    void openPreferences();
    // The Preferences window while it is open.
    PreferencesView *preferencesWindow() const;
    // The history panel's owner.
    HistoryCoordinator &history();
    // The first-run window once it has been opened.
    OnboardingWindow *onboardingWindow() const { return m_onboarding.get(); }

    // What a start of the program asks for, this one's or a later one's: a
    // menu command, or (none) the window with the menu's entries. The
    // history is shown, never closed, whether it was open or not.
    void handleRequest(std::optional<MenuBarItem::Command> command);
    // The window with the menu's entries once it has been opened.
    MenuWindow *menuWindow() const { return m_menuWindow.get(); }

private:
    // The delegate's steps on the program's services.
    AppDelegate::Dependencies dependencies();
    void openOnboardingWindow(std::function<void()> shown);
    // Without a tray at the start: watches for one coming up a moment later,
    // and says how to reach the program only when none did. A tray coming
    // up later still takes that word back.
    void judgeTrayLater();
    void tellWhereToFindTheProgram();
    void takeBackWhereToFindTheProgram();

    std::unique_ptr<ServiceContainer> m_services;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<CaptureViewModel> m_menuViewModel;
    std::unique_ptr<MenuBarView> m_menu;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<TerminationSignal> m_termination;
    std::unique_ptr<InstanceChannel> m_channel;
    std::unique_ptr<MenuWindow> m_menuWindow;
    QPointer<PreferencesView> m_preferences;
    std::unique_ptr<OnboardingWindow> m_onboarding;
    std::unique_ptr<HistoryCoordinator> m_history;
    QThreadPool m_fontWarmUp;
    // The capture keys another program holds are told in the notice on how
    // to reach the program without a tray, not in one of their own.
    bool m_keysInTrayNotice = false;
    // The notice that the desktop has no tray: posted, and once a service
    // took it, its id there; taken back when a tray came up after it.
    struct TrayNotice {
        bool posted = false;
        std::optional<quint32> shownAs;
        bool takenBack = false;
    } m_trayNotice;
    // A capture this start asked for has not ended yet; what waits for it.
    bool m_captureAskedAtStart = false;
    std::function<void()> m_afterCaptureAskedAtStart;
    QMetaObject::Connection m_captureAtStartEnded;
};

} // namespace framelark
