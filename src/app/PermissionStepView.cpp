/*
 * Shows the screen-access step and keeps it in line with the view model through one status symbol,
 * a message and four buttons. showStatus() leaves visible only the buttons for the current status.
 * Each button calls one model method, and the model's status and request signals both rerun
 * showStatus(). Each time the step is shown it asks the model to check access anew, and the
 * constructor runs showStatus() once so the first look matches the model's current status.
 */
#include "app/PermissionStepView.h"

#include "app/OnboardingStyle.h"
#include "app/OnboardingViewModel.h"
#include "core/Color.h"
#include "settings/SymbolView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace framelark {

PermissionStepView::PermissionStepView(OnboardingViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_symbol(new SymbolView(Symbol::meteringCentre, Color::systemBlue().toQColor(), 48))
    , m_message(PageStyle::label({}, PageStyle::TextStyle::body, PageStyle::Tone::secondary))
    , m_grant(OnboardingStyle::prominentButton(tr("Grant Permission")))
    , m_restart(OnboardingStyle::prominentButton(tr("Restart App")))
    , m_openSettings(OnboardingStyle::plainButton(tr("Open System Settings")))
    , m_getStarted(OnboardingStyle::prominentButton(tr("Get Started")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 20);
    layout->setSpacing(18);
    layout->addStretch();
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    QLabel *title = PageStyle::label(tr("Screen Recording Permission"), PageStyle::TextStyle::title2);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setContentsMargins(24, 0, 24, 0);
    layout->addWidget(m_message);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(12);
    // All four buttons are always in the layout. Visibility alone picks the form, and hidden
    // widgets take no room in a box layout.
    for (QPushButton *button : {m_grant, m_restart, m_openSettings, m_getStarted})
        actions->addWidget(button, 0, Qt::AlignHCenter);
    layout->addLayout(actions);
    layout->addStretch();

    // This starts the model's request coroutine. Its outcome comes back through
    // permissionStatusChanged and isRequestingChanged, which both rerun showStatus().
    connect(m_grant, &QPushButton::clicked, this, [this] { m_viewModel.requestPermission(); });
    connect(m_restart, &QPushButton::clicked, this, [this] { m_viewModel.openSettingsAndRestart(); });
    connect(m_openSettings, &QPushButton::clicked, this, [this] { m_viewModel.openSystemSettings(); });
    connect(m_getStarted, &QPushButton::clicked, this, [this] { m_viewModel.completeOnboarding(); });
    connect(&m_viewModel, &OnboardingViewModel::permissionStatusChanged, this, &PermissionStepView::showStatus);
    // The request flag also needs a redraw, because it enables or disables the grant button while
    // the status itself is unchanged.
    connect(&m_viewModel, &OnboardingViewModel::isRequestingChanged, this, &PermissionStepView::showStatus);
    showStatus();
}

QPushButton *PermissionStepView::defaultButton() const
{
    return m_viewModel.permissionStatus() == ScreenCapturePermission::granted ? m_getStarted : nullptr;
}

void PermissionStepView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs after the base handler on every show. A status that changed while the step was hidden
    // reaches showStatus() through permissionStatusChanged.
    m_viewModel.refreshPermissionStatus();
}

void PermissionStepView::showStatus()
{
    const ScreenCapturePermission status = m_viewModel.permissionStatus();
    // Denied, for example, gives the orange warning triangle, the text about restarting, and the
    // Restart App and Open System Settings buttons.
    switch (status) {
    case ScreenCapturePermission::notDetermined:
        m_symbol->setSymbol(Symbol::meteringCentre, Color::systemBlue().toQColor());
        m_message->setText(tr("Framelark needs Screen Recording permission to capture screenshots."));
        break;
    case ScreenCapturePermission::denied:
        m_symbol->setSymbol(Symbol::warningTriangleFill, Color::systemOrange().toQColor());
        m_message->setText(
            tr("Enable Screen Recording for Framelark in System Settings, then restart the app to apply."));
        break;
    case ScreenCapturePermission::granted:
        m_symbol->setSymbol(Symbol::checkmarkCircleFill, Color::systemGreen().toQColor());
        m_message->setText(tr("Permission granted! Framelark is ready to capture your screen."));
        break;
    }
    m_grant->setVisible(status == ScreenCapturePermission::notDetermined);
    // One request at a time.
    m_grant->setEnabled(!m_viewModel.isRequesting());
    // Denied offers two ways on: restart so the new access applies, or only open the settings.
    m_restart->setVisible(status == ScreenCapturePermission::denied);
    m_openSettings->setVisible(status == ScreenCapturePermission::denied);
    m_getStarted->setVisible(status == ScreenCapturePermission::granted);
}

} // namespace framelark
