#pragma once

#include <QProcess>

namespace framelark::test {

// A window manager (openbox unless told: "xfwm4" is the other one known) on
// the test's display, started and known to be ready: it has claimed the
// screen and frames a window mapped after it started. Ended when this goes
// away.
class WindowManager
{
public:
    explicit WindowManager(QString program = QStringLiteral("openbox"));
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    static bool isInstalled(const QString &program = QStringLiteral("openbox"));
    // Starts it and waits until it frames windows; false when it does not
    // within the time given.
    bool start(int timeoutMs = 20000);
    void stop();

private:
    QString m_program;
    QProcess m_process;
};

} // namespace framelark::test
