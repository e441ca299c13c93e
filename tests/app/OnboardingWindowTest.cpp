/*
 * Tests the first-run window through its keyboard, buttons and pictures: the step order, the
 * progress bar, each form of the permission step, the layout at large font sizes and golden
 * images. A test uses either the real PermissionService over FakeScreenAccess or
 * HeldPermissionService. The held service's request waits for its answered signal, so the window
 * can be examined while a request is pending. Fixture::open builds a window over the chosen
 * service and the shared onboarding service and shortcuts, opens it and waits until it is exposed.
 * Tests then wait for the flow view's transition to end before inspecting a step.
 */
#include "app/OnboardingWindow.h"

#include "app/OnboardingFlowView.h"
#include "app/OnboardingProgressBar.h"
#include "app/OnboardingService.h"
#include "app/OnboardingViewModel.h"
#include "app/PermissionStepView.h"
#include "app/ShortcutsStepView.h"
#include "app/WelcomeStepView.h"
#include "capture/PermissionService.h"
#include "fakes/FakeScreenAccess.h"
#include "settings/CaptureShortcuts.h"
#include "settings/SymbolView.h"
#include "support/FontSizes.h"
#include "support/GoldenPicture.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// A permission service whose access request waits until the test answers.
class HeldPermissionService : public QObject, public PermissionServiceProtocol
{
    Q_OBJECT
public:
    // Status starts as notDetermined and changes only through requestPermission or refreshStatus.
    ScreenCapturePermission status() const override { return m_status; }
    bool hasScreenAccess() const override { return m_status == ScreenCapturePermission::granted; }
    // Keeps granted but turns denied back into notDetermined, which lets a test ask again after a
    // refusal.
    void refreshStatus() override
    {
        if (m_status != ScreenCapturePermission::granted)
            m_status = ScreenCapturePermission::notDetermined;
    }
    // Counts the call on entry, then suspends until answered is emitted; the emitted bool sets the
    // status and becomes the result.
    QCoro::Task<bool> requestPermission() override
    {
        ++requests;
        const bool granted = co_await qCoro(this, &HeldPermissionService::answered);
        m_status = granted ? ScreenCapturePermission::granted : ScreenCapturePermission::denied;
        co_return granted;
    }
    void openSettingsAndRestart() override { ++restarts; }
    void showPermissionAlert() override { }
    void restartApp() override { }
    bool checkPendingPermission() override { return false; }
    // Only records the call, so tests can see that a check was left for the next launch.
    void expectGrantAtNextLaunch() override { checkAtNextLaunch = true; }

    // Counters and flag read and reset directly by the tests.
    int requests = 0;
    int restarts = 0;
    bool checkAtNextLaunch = false;

signals:
    void answered(bool granted);

private:
    ScreenCapturePermission m_status = ScreenCapturePermission::notDetermined;
};

struct Fixture {
    Fixture() { QSettings().clear(); }
    ~Fixture()
    {
        EXPECT_TRUE(settings.flush());
        QSettings().clear();
    }

    FakeScreenAccess access;
    SettingsWriter settings {QSettings().fileName(), QSettings().format()};
    PermissionService permission {access, settings};
    OnboardingService onboarding {settings, [this] { return access.hasAccess(); }};
    CaptureShortcuts shortcuts;

    // The service is chosen per window, so a test can pass the real or the held one; the caller
    // owns the returned window.
    std::unique_ptr<OnboardingWindow> open(PermissionServiceProtocol &service)
    {
        auto window = std::make_unique<OnboardingWindow>(service, onboarding, access, shortcuts);
        window->open();
        EXPECT_TRUE(test::windowExposed(window.get()));
        return window;
    }
};

// Presses Return in the window and waits for the step it leads to.
void pressReturnAndWaitFor(OnboardingWindow &window, OnboardingStep step)
{
    // Return goes to the flow view, which runs the current form's default button, if it has one.
    QTest::keyClick(window.flowView(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] {
        // Step views change under an animation, so this waits for both the target step and the end
        // of its transition.
        return window.flowView()->shownStep() == step && !window.flowView()->isTransitioning();
    }));
}

// isVisibleTo(step) leaves out the buttons that the step's current form hides, whether or not the
// window itself is shown.
QStringList visibleButtons(const QWidget *step)
{
    QStringList texts;
    for (const QPushButton *button : step->findChildren<QPushButton *>())
        if (button->isVisibleTo(step))
            texts << button->text();
    return texts;
}

} // namespace

TEST(OnboardingWindow, TheFirstRunWalksThroughItsThreeStepsWithReturn)
{
    Fixture f;
    // Access is granted and refreshed before opening, so the permission step opens in its granted
    // form.
    f.access.access = true;
    f.permission.refreshStatus();
    auto window = f.open(f.permission);
    EXPECT_EQ(window->windowTitle(), "Welcome to Framelark");
    EXPECT_EQ(window->size(), QSize(500, 450));

    OnboardingProgressBar *progress = window->flowView()->progressBar();
    EXPECT_EQ(progress->accessibleName(), "Step 1 of 3");
    // At step 1 of 3 only the first segment is filled.
    EXPECT_EQ(QList<bool>({progress->isFilled(0), progress->isFilled(1), progress->isFilled(2)}),
        QList<bool>({true, false, false}));

    auto *welcome = qobject_cast<WelcomeStepView *>(window->flowView()->stepView());
    ASSERT_TRUE(welcome);
    // The welcome rows are built from the shortcuts. There are four rows, and the last one,
    // Beautify & annotate, has no key.
    const auto features = WelcomeStepView::features(f.shortcuts);
    ASSERT_EQ(features.size(), 4);
    EXPECT_EQ(features[0].shortcut, "Ctrl+Super+4");
    EXPECT_EQ(features[3].text, "Beautify & annotate");
    EXPECT_FALSE(features[3].shortcut);
    // The rows come in one after another.
    EXPECT_TRUE(welcome->animateFeatures());
    ASSERT_TRUE(test::waitUntil([&] { return welcome->featuresShown(); }));

    pressReturnAndWaitFor(*window, OnboardingStep::shortcuts);
    EXPECT_EQ(progress->accessibleName(), "Step 2 of 3");
    QWidget *shortcuts = window->flowView()->stepView();
    QStringList caps;
    // Key caps are found by the object name "keyCap". Five capture rows of three caps each give 15
    // names in row order.
    for (const QWidget *cap : shortcuts->findChildren<QWidget *>("keyCap"))
        caps << cap->accessibleName();
    EXPECT_EQ(caps,
        QStringList({"Ctrl", "Super", "4", "Ctrl", "Super", "5", "Ctrl", "Super", "6", "Ctrl", "Super", "7", "Ctrl",
            "Super", "8"}));
    // Four dividers separate the five rows.
    EXPECT_EQ(shortcuts->findChildren<QFrame *>("shortcutDivider").size(), 4);
    EXPECT_EQ(visibleButtons(shortcuts), QStringList({"Skip", "Continue"}));

    pressReturnAndWaitFor(*window, OnboardingStep::permission);
    EXPECT_FALSE(f.onboarding.skippedShortcuts());
    EXPECT_EQ(progress->accessibleName(), "Step 3 of 3");
    EXPECT_EQ(QList<bool>({progress->isFilled(0), progress->isFilled(1), progress->isFilled(2)}),
        QList<bool>({true, true, true}));
    // Access is there already: the step opens in its granted form.
    auto *permission = qobject_cast<PermissionStepView *>(window->flowView()->stepView());
    ASSERT_TRUE(permission);
    EXPECT_EQ(visibleButtons(permission), QStringList({"Get Started"}));
    EXPECT_EQ(permission->message()->text(), "Permission granted! Framelark is ready to capture your screen.");
    EXPECT_EQ(permission->statusSymbol()->symbol(), Symbol::checkmarkCircleFill);

    // On the granted form Return runs Get Started, which completes the first run with a timestamp
    // and hides the window.
    QTest::keyClick(window->flowView(), Qt::Key_Return);
    EXPECT_TRUE(f.onboarding.hasCompletedOnboarding());
    EXPECT_GT(f.onboarding.completedAtTimestamp(), 0);
    EXPECT_FALSE(window->isVisible());
}

// Under X11 every program may read the screen: no permission step, and the
// shortcuts step ends the first run. A key another program holds is marked
// on both steps.
TEST(OnboardingWindow, WithoutAnAccessToGrantTheShortcutsStepEndsTheFirstRun)
{
    Fixture f;
    f.access.asks = false;
    f.access.access = true;
    f.permission.refreshStatus();
    // Key 5 held elsewhere marks the second welcome row as unavailable while the first stays
    // available.
    f.shortcuts.setUnavailable({5});
    auto window = f.open(f.permission);
    OnboardingProgressBar *progress = window->flowView()->progressBar();
    EXPECT_EQ(progress->accessibleName(), "Step 1 of 2");
    const auto features = WelcomeStepView::features(f.shortcuts);
    EXPECT_EQ(QList<bool>({features[0].shortcutAvailable, features[1].shortcutAvailable}), QList<bool>({true, false}));

    pressReturnAndWaitFor(*window, OnboardingStep::shortcuts);
    EXPECT_EQ(progress->accessibleName(), "Step 2 of 2");
    QWidget *shortcuts = window->flowView()->stepView();
    // In the two-step flow the shortcuts step ends the run, so it shows Get Started instead of
    // Skip and Continue.
    EXPECT_EQ(visibleButtons(shortcuts), QStringList({"Get Started"}));
    QStringList notes;
    for (const QLabel *label : shortcuts->findChildren<QLabel *>())
        if (label->text() == CaptureShortcuts::unavailableText())
            notes << label->text();
    EXPECT_EQ(notes.size(), 1);

    QTest::keyClick(window->flowView(), Qt::Key_Return);
    EXPECT_TRUE(f.onboarding.hasCompletedOnboarding());
    EXPECT_FALSE(window->isVisible());
    f.shortcuts.setUnavailable({});
}

TEST(OnboardingWindow, SkipIsRecordedAndTheRequestFormsFollowTheAnswer)
{
    Fixture f;
    HeldPermissionService service;
    auto window = f.open(service);
    // Driving the view model directly moves the window, once its transition ends.
    window->viewModel().nextStep();
    ASSERT_TRUE(test::waitUntil([&] { return !window->flowView()->isTransitioning(); }));
    auto *shortcuts = qobject_cast<ShortcutsStepView *>(window->flowView()->stepView());
    ASSERT_TRUE(shortcuts);
    // Skip records the choice and moves on to the permission step.
    shortcuts->skipButton()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        return window->flowView()->shownStep() == OnboardingStep::permission && !window->flowView()->isTransitioning();
    }));
    EXPECT_TRUE(f.onboarding.skippedShortcuts());

    auto *step = qobject_cast<PermissionStepView *>(window->flowView()->stepView());
    ASSERT_TRUE(step);
    EXPECT_EQ(visibleButtons(step), QStringList({"Grant Permission"}));
    EXPECT_EQ(step->message()->text(), "Framelark needs Screen Recording permission to capture screenshots.");
    // Return has no button in this form.
    QTest::keyClick(window->flowView(), Qt::Key_Return);
    EXPECT_EQ(service.requests, 0);

    // One request at a time.
    step->grantButton()->click();
    // While the request is pending the grant button is disabled, and a second click adds no
    // request.
    ASSERT_TRUE(test::waitUntil([&] { return window->viewModel().isRequesting(); }));
    EXPECT_FALSE(step->grantButton()->isEnabled());
    step->grantButton()->click();
    EXPECT_EQ(service.requests, 1);

    // Answering false ends the held request as denied. The form switches to Restart App above Open
    // System Settings, with a warning symbol.
    emit service.answered(false);
    ASSERT_TRUE(test::waitUntil([&] { return !window->viewModel().isRequesting(); }));
    EXPECT_EQ(visibleButtons(step), QStringList({"Restart App", "Open System Settings"}));
    EXPECT_LT(step->restartButton()->y(), step->openSettingsButton()->y());
    EXPECT_EQ(step->statusSymbol()->symbol(), Symbol::warningTriangleFill);
    QTest::keyClick(window->flowView(), Qt::Key_Return);
    EXPECT_EQ(service.restarts, 0);

    // The settings alone: a check is left for the next start, no restart.
    step->openSettingsButton()->click();
    EXPECT_EQ(f.access.settingsOpened, 1);
    EXPECT_EQ(service.restarts, 0);
    EXPECT_TRUE(service.checkAtNextLaunch);

    service.checkAtNextLaunch = false;
    // Restarting goes through the service's openSettingsAndRestart and also leaves the check. The
    // window stays open because the held service restarts nothing.
    step->restartButton()->click();
    EXPECT_EQ(service.restarts, 1);
    EXPECT_TRUE(service.checkAtNextLaunch);
    EXPECT_TRUE(window->isVisible());
}

TEST(OnboardingWindow, ClosedByItsButtonItKeepsItsStepAndSignalsItsFirstShowingOnce)
{
    Fixture f;
    f.access.access = true;
    // The window is built without opening it, so the first shownOnScreen signal can be counted.
    auto window = std::make_unique<OnboardingWindow>(f.permission, f.onboarding, f.access, f.shortcuts);
    int shown = 0;
    QObject::connect(window.get(), &OnboardingWindow::shownOnScreen, [&] { ++shown; });
    EXPECT_EQ(shown, 0);
    window->open();
    ASSERT_TRUE(test::waitUntil([&] { return shown == 1; }));
    window->viewModel().nextStep();
    // Closing keeps the shortcuts step and does not complete the first run; reopening shows that
    // step without signalling again.
    window->close();
    EXPECT_FALSE(f.onboarding.hasCompletedOnboarding());
    window->open();
    ASSERT_TRUE(test::windowExposed(window.get()));
    EXPECT_EQ(window->viewModel().currentStep(), OnboardingStep::shortcuts);
    EXPECT_EQ(shown, 1);
}

// Every step reads whole at the user's font size, large ones included:
// whatever it shows lies inside the window and has the room its text needs.
TEST(OnboardingWindow, EveryStepShowsWholeInALargeFont)
{
    // Flushes pending layouts, then checks every visible widget of the current step. Each must lie
    // inside the window. A wrapping label must be tall enough for its width, and other labels,
    // buttons and key caps at least as wide as their size hints.
    const auto expectWhole = [](OnboardingWindow &window) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *step = window.flowView()->stepView();
        for (QWidget *widget : step->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(&window))
                continue;
            const auto *label = qobject_cast<QLabel *>(widget);
            const std::string name = label ? label->text().toStdString() : widget->metaObject()->className();
            const QRect inWindow(widget->mapTo(&window, QPoint()), widget->size());
            EXPECT_TRUE(window.rect().contains(inWindow))
                << name << " at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "x"
                << inWindow.height() << " in " << window.width() << "x" << window.height();
            if (label && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
            } else if (label || qobject_cast<QPushButton *>(widget) || widget->objectName() == "keyCap") {
                EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
            }
        }
    };
    // Runs the body once per font size, each time with a fresh Fixture and window.
    test::forEachFontSize([&](double) {
        Fixture f;
        // The longest row says its key is held elsewhere.
        f.shortcuts.setUnavailable({8});
        HeldPermissionService service;
        auto window = f.open(service);
        expectWhole(*window);
        pressReturnAndWaitFor(*window, OnboardingStep::shortcuts);
        expectWhole(*window);
        pressReturnAndWaitFor(*window, OnboardingStep::permission);
        expectWhole(*window);
    });
}

// Each step and form on a light and a dark desktop, against golden pictures
// (FRAMELARK_UPDATE_GOLDEN=1 writes them afresh).
TEST(OnboardingWindow, PicturesOfEachStepAndForm)
{
    // Text is laid out by the machine's fonts: a few pixels of glyph edges
    // may differ.
    const auto expectGolden = [](QWidget &window, const QString &name) {
        // A step that just showed or hid a button lays itself out at the
        // next turn of the event loop, before the screen shows it: the
        // picture is of the step laid out, however soon the test looks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Each picture is named after its step, its form and its theme.
        EXPECT_TRUE(test::matchesGolden(window.grab().toImage(), QStringLiteral(FRAMELARK_GOLDEN_DIR), name, 2, 400))
            << name.toStdString();
    };
    Fixture f;
    HeldPermissionService service;
    // One Fixture and one held service serve both themes; each theme opens a new window over them.
    for (const bool dark : {false, true}) {
        dark ? test::Theme::dark() : test::Theme::light();
        const QString theme = dark ? "dark" : "light";
        auto window = f.open(service);
        auto *welcome = qobject_cast<WelcomeStepView *>(window->flowView()->stepView());
        ASSERT_TRUE(test::waitUntil([&] { return welcome->featuresShown(); }));
        expectGolden(*window, "onboarding-welcome-" + theme);
        pressReturnAndWaitFor(*window, OnboardingStep::shortcuts);
        expectGolden(*window, "onboarding-shortcuts-" + theme);
        pressReturnAndWaitFor(*window, OnboardingStep::permission);
        expectGolden(*window, "onboarding-permission-asking-" + theme);
        auto *step = qobject_cast<PermissionStepView *>(window->flowView()->stepView());
        step->grantButton()->click();
        // Emitted after the click, while the request is waiting for an answer.
        emit service.answered(false);
        ASSERT_TRUE(test::waitUntil([&] { return step->restartButton()->isVisible(); }));
        expectGolden(*window, "onboarding-permission-denied-" + theme);
        // Turns denied back into notDetermined through the held service, so the grant button shows
        // and can ask again.
        window->viewModel().refreshPermissionStatus();
        step->grantButton()->click();
        emit service.answered(true);
        ASSERT_TRUE(test::waitUntil([&] { return step->getStartedButton()->isVisible(); }));
        expectGolden(*window, "onboarding-permission-granted-" + theme);
    }
    // Restores the light theme so later tests start from it.
    test::Theme::light();
}

#include "OnboardingWindowTest.moc"
