#include "app/AppLogging.h"
#include "app/CommandLine.h"
#include "app/FramelarkApp.h"
#include "app/RunningInstance.h"
#include "platform/DBusNotifications.h"
#include "platform/DesktopPlatform.h"
#include "platform/DesktopSession.h"
#include "platform/InstanceChannel.h"
#include "platform/NullPlatform.h"
#include "platform/ProcessMemory.h"
#include "platform/QtX11Connection.h"
#include "platform/X11Platform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(text), stream);
}

// Where a user who started the program from a menu sees it too (the
// terminal may be nowhere): a notification, which a Wayland desktop shows.
void tellUnsupportedSession(int argc, char **argv, const QString &reason)
{
    print(stderr, reason + QLatin1Char('\n'));
    QCoreApplication core(argc, argv);
    framelark::DBusNotifications notifications;
    // The post is answered on the event loop; a missing server answers at
    // once with an error, a slow one gets this long.
    bool answered = false;
    QObject::connect(&notifications, &framelark::DBusNotifications::answered, &core, [&] {
        answered = true;
        QCoreApplication::quit();
    });
    QTimer::singleShot(3000, &core, &QCoreApplication::quit);
    notifications.post(QStringLiteral("Framelark cannot run here"), reason);
    if (!answered)
        core.exec();
}

// A start that found the program running hands its request over and
// leaves with the status to end with. While the running program quits, or
// once it has ended, this start runs instead: no status.
std::optional<int> handOver(int argc, char **argv, framelark::RunningInstance &instance, const QString &request)
{
    using framelark::InstanceChannel;
    QCoreApplication core(argc, argv);
    const auto ended = [&instance] { return instance.claim(); };
    const InstanceChannel::Answer answer
        = InstanceChannel::send(request, 10000, InstanceChannel::defaultSocketPath(), ended);
    switch (answer) {
    case InstanceChannel::Answer::taken:
        return 0;
    case InstanceChannel::Answer::refused:
        // Another version of the program, which does not know the option.
        qCWarning(lcApp, "The running Framelark does not take --%s", qUtf8Printable(request));
        return 1;
    case InstanceChannel::Answer::quitting: {
        qCInfo(lcApp, "Framelark is quitting; starting once it has ended");
        // The quit finishes the files being written (20 s at most), then a
        // clipboard manager takes the copied picture (5 s at most).
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        while (!instance.claim()) {
            if (deadline.hasExpired()) {
                qCWarning(lcApp, "Framelark is still quitting after 30 s; not started");
                return 1;
            }
            QThread::msleep(50);
        }
        return std::nullopt;
    }
    case InstanceChannel::Answer::none:
        break;
    }
    if (instance.claim())
        return std::nullopt;
    qCWarning(lcApp, "Framelark is already running, and did not answer");
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    using framelark::CommandLine;
    // Before any thread allocates (see ProcessMemory).
    framelark::ProcessMemory::setHeapThresholds();
    // Routine lines stay out of the terminal; QT_LOGGING_RULES (read after
    // these rules) turns them on again.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.debug=false"));
    QApplication::setOrganizationName(QStringLiteral("Framelark"));
    QApplication::setApplicationName(QStringLiteral("Framelark"));
    QApplication::setApplicationVersion(QStringLiteral(FRAMELARK_VERSION));

    // Before any window system is touched: these answer on a terminal
    // without a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    switch (commandLine.request) {
    case CommandLine::Request::help:
        print(stdout, CommandLine::usage());
        return 0;
    case CommandLine::Request::version:
        print(stdout, QStringLiteral("Framelark %1\n").arg(QStringLiteral(FRAMELARK_VERSION)));
        return 0;
    case CommandLine::Request::error:
        print(stderr, QStringLiteral("framelark: %1\n\n").arg(commandLine.error) + CommandLine::usage());
        return 2;
    case CommandLine::Request::run:
        break;
    }
    if (const QString reason = framelark::DesktopSession::waylandReason(); !reason.isEmpty()) {
        tellUnsupportedSession(argc, argv, reason);
        return 1;
    }
    if (const QString reason = framelark::DesktopSession::noDisplayReason(); !reason.isEmpty()) {
        print(stderr, reason + QLatin1Char('\n'));
        return 1;
    }

    // Before anything touches the display, the hot keys or the history: a
    // second start changes nothing of the first, and hands it what it was
    // asked for.
    framelark::RunningInstance instance;
    if (!instance.claim()) {
        const QString request = commandLine.command ? CommandLine::optionName(*commandLine.command) : QString();
        if (const std::optional<int> status = handOver(argc, argv, instance, request))
            return *status;
    }
    // The program works on the X server alone, whatever Qt platform the
    // desktop names for its other programs ("wayland;xcb" would try Wayland
    // first). The programs it starts get the variable as it was.
    const std::optional<QByteArray> platform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
        ? std::optional(qgetenv("QT_QPA_PLATFORM"))
        : std::nullopt;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    // The desktop every part works on. Qt runs on the X server here (see
    // above); should it have no connection to it all the same, every request
    // of the program fails, rather than reaching for a display it does not
    // have.
    std::unique_ptr<framelark::DesktopPlatform> desktop;
    if (framelark::qtX11Connection()) {
        desktop = std::make_unique<framelark::X11Platform>();
    } else {
        qCWarning(lcApp, "Qt has no connection to the X server; every capture will fail");
        desktop = std::make_unique<framelark::NullPlatform>();
    }
    framelark::FramelarkApp framelark(*desktop);
    framelark.start(commandLine.command);
    // The library pages the program holds once it has settled are the ones
    // it keeps while it waits: after a rest between captures, the others go
    // (see ProcessMemory).
    QTimer::singleShot(std::chrono::seconds(2), &app, [] {
        QThreadPool::globalInstance()->start([] { framelark::ProcessMemory::noteIdleLibraryPages(); });
    });
    return app.exec();
}
