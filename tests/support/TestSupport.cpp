#include "support/TestSupport.h"

#include <QDir>
#include <QThread>

namespace framelark::test {

QString testTempDir()
{
    const QString dir = qEnvironmentVariable("FRAMELARK_TEST_TMP");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace framelark::test
