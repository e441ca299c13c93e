#pragma once

#include <QWidget>

#include <memory>

namespace framelark {

class CaptureShortcuts;
class OnboardingFlowView;
class OnboardingService;
class OnboardingViewModel;
class PermissionServiceProtocol;
class ScreenAccess;

// The first-run window, "Welcome to Framelark": a fixed 500 x 450 window
// (larger where a large font needs the room), centred on the screen, holding
// the steps and their model. Closing it only hides it, so it keeps its step
// if it is opened again; it closes by itself when the first run is completed.
class OnboardingWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize fixedSize {500, 450};

    OnboardingWindow(PermissionServiceProtocol &permissionService, OnboardingService &onboardingService,
        ScreenAccess &screenAccess, const CaptureShortcuts &held, QWidget *parent = nullptr);
    ~OnboardingWindow() override;

    // Shows the window centred, or brings it to the front when it is open.
    void open();

    OnboardingViewModel &viewModel() const { return *m_viewModel; }
    OnboardingFlowView *flowView() const { return m_flow; }

signals:
    // The window is on the screen for the first time (mapped and drawn),
    // so the user has really seen it.
    void shownOnScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<OnboardingViewModel> m_viewModel;
    OnboardingFlowView *m_flow;
    bool m_seen = false;
};

} // namespace framelark
