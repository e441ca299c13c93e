#pragma once

#include <QProcess>
#include <QString>

namespace framelark::test {

// The framelark executable of this build, run as a separate process on the
// test's display, bus and folders.
class FramelarkProgram
{
public:
    FramelarkProgram();
    ~FramelarkProgram();

    // Turns on a log category's debug lines (before start()).
    void enableDebugLines(const QString &category);
    bool start();
    // Waits until the program has registered its hot keys.
    bool waitUntilHotKeysHeld(int timeoutMs = 10000);
    // SIGTERM; true when the program ended by itself with status 0 in time.
    bool terminate(int timeoutMs = 5000);

    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // How it ended, once it has.
    bool endedNormallyWith(int code) const
    {
        return !isRunning() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == code;
    }
    // SIGKILL, as a crash would end it.
    void kill();
    QString output();
    // Resident memory in KiB, from /proc.
    qint64 residentKiB() const;

private:
    QProcess m_process;
    QString m_output;
};

} // namespace framelark::test
