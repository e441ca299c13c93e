/*
 * Hosts the first-run steps in a fixed-size window that owns the view model and the flow view
 * built on it. open() centres the window on the screen under the mouse pointer, or on the primary
 * screen, only while it is hidden; it then always raises and activates it. The model's completed()
 * signal closes the window. shownOnScreen() is emitted once, when the native window is first
 * exposed: at once if show() already exposed it, otherwise later from an event filter on the
 * window handle.
 */
#include "app/OnboardingWindow.h"

#include "app/OnboardingFlowView.h"
#include "app/OnboardingViewModel.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace framelark {

OnboardingWindow::OnboardingWindow(PermissionServiceProtocol &permissionService,
    OnboardingService &onboardingService, ScreenAccess &screenAccess, const CaptureShortcuts &held, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_viewModel(std::make_unique<OnboardingViewModel>(permissionService, onboardingService, screenAccess))
    , m_flow(new OnboardingFlowView(*m_viewModel, held))
{
    setWindowTitle(tr("Welcome to Framelark"));
    // Larger where the user's font needs it.
    setFixedSize(fixedSize.expandedTo(m_flow->roomNeeded(fixedSize.width())));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_flow);
    connect(m_viewModel.get(), &OnboardingViewModel::completed, this, &QWidget::close);
}

OnboardingWindow::~OnboardingWindow()
{
    // The content refers to the model: it goes first.
    delete m_flow;
}

void OnboardingWindow::open()
{
    if (!isVisible()) {
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // A rectangle of the window's size is centred on the screen's available area, so
            // panels and docks are left out of the centring.
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        show();
        if (!m_seen && windowHandle()) {
            if (windowHandle()->isExposed()) {
                m_seen = true;
                emit shownOnScreen();
            } else {
                // The window is not drawn yet, so the first Expose event on the native window
                // decides instead.
                windowHandle()->installEventFilter(this);
            }
        }
    }
    raise();
    activateWindow();
}

bool OnboardingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed() && !m_seen) {
        m_seen = true;
        // The filter is removed after the first exposure, so later exposes pass without work and
        // the signal cannot fire twice.
        windowHandle()->removeEventFilter(this);
        emit shownOnScreen();
    }
    // The filter only watches: every event still goes on to its normal handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace framelark
