/*
 * Installs a Qt message handler that appends each log line whose category starts with the prefix
 * to `lines`, with its type, its category and whether the application's main thread wrote it, and
 * then hands every line, recorded or not, to the handler installed before. A plain function
 * handler carries no object, so the active recorder is kept in a function-local static.
 * Construction sets that static and installs the handler; destruction puts the earlier handler
 * back and clears the static, so recorders must not overlap.
 */
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstring>

namespace framelark::test {

// Records the log lines of the categories whose names start with a prefix
// while it exists (one recorder at a time), and whether the main thread
// wrote them. Other lines go on as before.
class LogRecorder
{
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
        bool mainThread = true;
    };

    explicit LogRecorder(QString categoryPrefix = QStringLiteral("framelark."))
        : m_prefix(std::move(categoryPrefix))
    {
        // The static is set before installing so that the very first message handled already finds
        // this recorder.
        current() = this;
        m_previous = qInstallMessageHandler(&LogRecorder::handle);
    }
    ~LogRecorder()
    {
        // The earlier handler goes back before the static is cleared, the reverse of construction.
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    QList<Line> lines;

    QStringList messages() const
    {
        QStringList result;
        for (const auto &line : lines)
            result << line.message;
        return result;
    }
    QStringList messages(const QString &category) const
    {
        QStringList result;
        for (const auto &line : lines)
            if (line.category == category)
                result << line.message;
        return result;
    }
    // The whole message must match; containsPrefix matches only its beginning.
    bool contains(const QString &message) const { return messages().contains(message); }
    bool containsPrefix(const QString &prefix) const
    {
        for (const auto &line : lines)
            if (line.message.startsWith(prefix))
                return true;
        return false;
    }

private:
    static LogRecorder *&current()
    {
        static LogRecorder *recorder = nullptr;
        return recorder;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogRecorder *recorder = current();
        // A line with no category gets an empty one, which only an empty prefix matches.
        const QString category = QString::fromUtf8(context.category ? context.category : "");
        if (recorder && category.startsWith(recorder->m_prefix)) {
            const bool mainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Messages may come from any thread, so appends to `lines` are serialised.
            const QMutexLocker locked(&recorder->m_appending);
            recorder->lines.append({type, category, message, mainThread});
        }
        // When no handler was installed before, the line goes no further.
        if (recorder && recorder->m_previous)
            recorder->m_previous(type, context, message);
    }

    QString m_prefix;
    QtMessageHandler m_previous = nullptr;
    QMutex m_appending;
};

} // namespace framelark::test
