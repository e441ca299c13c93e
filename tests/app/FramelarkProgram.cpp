#include "app/FramelarkProgram.h"

#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace framelark::test {

FramelarkProgram::FramelarkProgram(const QString &executable)
{
    m_process.setProgram(executable);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("framelark.app.debug=true"));
    m_process.setProcessEnvironment(environment);
    // Ctrl+C reaches the program as from a terminal, however the tests were
    // started: a shell ignores SIGINT for what it runs in the background, the
    // program keeps a SIGINT it finds ignored so, and a test of Ctrl+C would
    // wait for an end that never comes.
    m_process.setChildProcessModifier([] { ::signal(SIGINT, SIG_DFL); });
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

void FramelarkProgram::setEnvironmentValue(const QString &name, const QString &value)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
}

void FramelarkProgram::removeEnvironmentValue(const QString &name)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.remove(name);
    m_process.setProcessEnvironment(environment);
}

bool FramelarkProgram::start()
{
    // A new run begins a new log: waiting for a line waits for this run's,
    // not for the same line of an earlier run.
    m_output.clear();
    m_standardOutput.clear();
    m_process.start();
    return m_process.waitForStarted(5000);
}

bool FramelarkProgram::waitUntilHotKeysHeld(int timeoutMs)
{
    return waitUntil([&] { return output().contains(QStringLiteral("Global hot keys held:")); }, timeoutMs);
}

bool FramelarkProgram::signal(int number)
{
    // pid() is 0 once the program has ended.
    const qint64 id = pid();
    return id > 0 && ::kill(pid_t(id), number) == 0;
}

bool FramelarkProgram::terminate(int timeoutMs)
{
    signal(SIGTERM);
    const bool ended = waitUntil([&] { return !isRunning(); }, timeoutMs);
    if (ended && endedNormallyWith(0))
        return true;
    // Said beside whatever the caller prints: a quit that did not end the
    // program cleanly reads alike to the caller whether it timed out, exited
    // with a status or died of a signal, and only the last is a crash.
    std::fprintf(stderr, "The program did not end cleanly on SIGTERM: %s\n", qUtf8Printable(ending()));
    return false;
}

QString FramelarkProgram::ending() const
{
    if (isRunning())
        return QStringLiteral("still running");
    if (m_process.exitStatus() == QProcess::CrashExit) {
        // The signal that ended it is the status QProcess keeps for it.
        const int number = m_process.exitCode();
        const char *name = sigabbrev_np(number);
        return QStringLiteral("ended by signal %1 (SIG%2)").arg(number).arg(QString::fromLatin1(name ? name : "?"));
    }
    return QStringLiteral("exited with %1").arg(m_process.exitCode());
}

void FramelarkProgram::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString FramelarkProgram::output()
{
    m_output += QString::fromUtf8(m_process.readAllStandardError());
    const QString out = QString::fromUtf8(m_process.readAllStandardOutput());
    m_standardOutput += out;
    m_output += out;
    return m_output;
}

QString FramelarkProgram::standardOutput()
{
    output();
    return m_standardOutput;
}

bool FramelarkProgram::takesTermination() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const auto match
        = QRegularExpression(QStringLiteral("SigCgt:\\s+([0-9a-f]+)")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() && (match.captured(1).toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1)));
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

bool FramelarkProgram::mapsFile(const QString &name) const
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
    return maps.open(QIODevice::ReadOnly) && QString::fromLatin1(maps.readAll()).contains(name);
}

QImage textPicture(const QStringList &lines, QSize size)
{
    QImage text(size, QImage::Format_RGB32);
    text.fill(Qt::white);
    QPainter painter(&text);
    QFont font(TextFixture::fontFamily());
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(0x24, 0x29, 0x2f));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(20, 40 + int(i) * 35, lines[i]);
    return text;
}

QString clipboardText()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    if (!xclip.waitForFinished(10000))
        return {};
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

} // namespace framelark::test
