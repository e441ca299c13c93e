/*
 * Records Qt log lines while a LogCapture exists: the constructor points a static pointer at
 * itself and installs a handler that appends each line's type, category and message to that
 * capture, then passes the line to the handler installed before it; the destructor restores that
 * handler.
 */
#include "LogCapture.h"

#include <QLoggingCategory>

namespace framelark::test {

LogCapture *LogCapture::s_current = nullptr;

LogCapture::LogCapture()
{
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    // Debug and info lines of our own categories are off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*=true"));
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    // An empty rule string drops the filter rules set in the constructor.
    QLoggingCategory::setFilterRules(QString());
    s_current = nullptr;
}

QList<LogCapture::Line> LogCapture::linesIn(const QString &category) const
{
    QList<Line> found;
    for (const Line &line : m_lines)
        if (line.category == category)
            found.append(line);
    return found;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_current) {
        s_current->m_lines.append({type, QString::fromUtf8(context.category), message});
        if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }
}

} // namespace framelark::test
