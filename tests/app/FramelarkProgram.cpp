#include "app/FramelarkProgram.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>

namespace framelark::test {

FramelarkProgram::FramelarkProgram()
{
    m_process.setProgram(QStringLiteral(FRAMELARK_EXECUTABLE));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("framelark.app.debug=true"));
    m_process.setProcessEnvironment(environment);
}

FramelarkProgram::~FramelarkProgram()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void FramelarkProgram::enableDebugLines(const QString &category)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
        environment.value(QStringLiteral("QT_LOGGING_RULES")) + QStringLiteral(";%1.debug=true").arg(category));
    m_process.setProcessEnvironment(environment);
}

bool FramelarkProgram::start()
{
    // A new run begins a new log: waiting for a line waits for this run's,
    // not for the same line of an earlier run.
    m_output.clear();
    m_process.start();
    return m_process.waitForStarted(5000);
}

bool FramelarkProgram::waitUntilHotKeysHeld(int timeoutMs)
{
    return waitUntil([&] { return output().contains(QStringLiteral("Global hot keys held:")); }, timeoutMs);
}

bool FramelarkProgram::terminate(int timeoutMs)
{
    // pid() is 0 once the program has ended, and kill(0) would signal our
    // whole process group (ctest and every test running beside us).
    if (const qint64 id = pid(); id > 0)
        ::kill(pid_t(id), SIGTERM);
    const bool ended = waitUntil([&] { return !isRunning(); }, timeoutMs);
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void FramelarkProgram::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString FramelarkProgram::output()
{
    m_output += QString::fromUtf8(m_process.readAllStandardError());
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_output;
}

qint64 FramelarkProgram::residentKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const auto match
        = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace framelark::test
