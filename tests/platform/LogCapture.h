#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace framelark::test {

// Records the log lines written while it exists (and still prints them).
class LogCapture
{
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const { return m_lines; }
    QList<Line> linesIn(const QString &category) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
    static LogCapture *s_current;
};

} // namespace framelark::test
