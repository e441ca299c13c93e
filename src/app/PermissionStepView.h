#pragma once

#include "capture/ScreenCapturePermission.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace framelark {

class OnboardingViewModel;
class SymbolView;

// The last step of the first-run window: screen access, in one of three
// forms. Not determined: "Grant Permission". Denied: "Restart App" and
// "Open System Settings". Granted: "Get Started", which ends the first run.
// On X11 access is always granted.
class PermissionStepView : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionStepView(OnboardingViewModel &viewModel, QWidget *parent = nullptr);

    // The button Return presses: "Get Started" in the granted form, none in
    // the others.
    QPushButton *defaultButton() const;

    SymbolView *statusSymbol() const { return m_symbol; }
    QLabel *message() const { return m_message; }
    QPushButton *grantButton() const { return m_grant; }
    QPushButton *restartButton() const { return m_restart; }
    QPushButton *openSettingsButton() const { return m_openSettings; }
    QPushButton *getStartedButton() const { return m_getStarted; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showStatus();

    OnboardingViewModel &m_viewModel;
    SymbolView *m_symbol;
    QLabel *m_message;
    QPushButton *m_grant;
    QPushButton *m_restart;
    QPushButton *m_openSettings;
    QPushButton *m_getStarted;
};

} // namespace framelark
