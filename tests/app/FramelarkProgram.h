#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace framelark::test {

// A framelark executable (by default this build's), run as a separate
// process on the test's display, bus and folders.
class FramelarkProgram
{
public:
    explicit FramelarkProgram(const QString &executable = QStringLiteral(FRAMELARK_EXECUTABLE));
    ~FramelarkProgram();

    // Turns on a log category's debug lines (before start()).
    void enableDebugLines(const QString &category);
    // Sets a variable of the program's environment (before start()).
    void setEnvironmentValue(const QString &name, const QString &value);
    // Takes a variable out of the program's environment (before start()).
    void removeEnvironmentValue(const QString &name);
    // The program's command line after its name (before start()).
    void setArguments(const QStringList &arguments) { m_process.setArguments(arguments); }
    // The folder the program starts in (before start()).
    void setWorkingDirectory(const QString &folder) { m_process.setWorkingDirectory(folder); }
    bool start();
    // Waits until the program has registered its hot keys.
    bool waitUntilHotKeysHeld(int timeoutMs = 10000);
    // SIGTERM; true when the program ended by itself with status 0 in time.
    // Otherwise how it ended (ending()) goes to standard error.
    // The bound is for a busy machine: a quit waits for work under way (the
    // text engines being made among it), and a sanitized program looks
    // through its whole heap for leaks as it ends.
    bool terminate(int timeoutMs = 20000);

    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // How it ended, once it has.
    bool endedNormallyWith(int code) const
    {
        return !isRunning() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == code;
    }
    // "still running", "exited with 1", "ended by signal 11 (SIGSEGV)": for
    // a failure's message.
    QString ending() const;
    // Sends `number` to the running program; false, with nothing sent, once
    // it has ended (kill() of pid 0 would reach this whole process group:
    // ctest and every test running beside this one).
    bool signal(int number);
    // SIGKILL, as a crash would end it.
    void kill();
    // What it wrote to both channels so far, and to its standard output alone.
    QString output();
    QString standardOutput();
    // Whether the program has its own handler for SIGTERM in place.
    bool takesTermination() const;
    // Resident memory in KiB, from /proc.
    qint64 residentKiB() const;
    // Whether the running program has a file whose path holds `name` mapped.
    bool mapsFile(const QString &name) const;

private:
    QProcess m_process;
    QString m_output;
    QString m_standardOutput;
};

// Lines of 16 px text on white, as a document window shows them.
QImage textPicture(const QStringList &lines, QSize size);

// The text on the clipboard, read as another program reads it.
QString clipboardText();

} // namespace framelark::test
