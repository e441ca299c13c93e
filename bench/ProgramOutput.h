#pragma once

#include "XTestDesktop.h"

#include <QProcess>
#include <QString>

namespace framelark::bench {

// What a program run by a bench has written so far, both streams in one, and
// the wait for the line it writes once its hot keys answer.
class ProgramOutput
{
public:
    explicit ProgramOutput(QProcess &process) : m_process(process) { }

    QString text()
    {
        m_text += QString::fromUtf8(m_process.readAllStandardError());
        m_text += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_text;
    }
    bool waitUntilReady()
    {
        return spinUntil([this] { return text().contains(QStringLiteral("Global hot keys held:")); });
    }

private:
    QProcess &m_process;
    QString m_text;
};

} // namespace framelark::bench
