#include "platform/X11DisplayCapture.h"

#include "platform/PlatformError.h"
#include "platform/X11ImageGrabber.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

namespace framelark {

X11DisplayCapture::X11DisplayCapture(const Screens &screens)
    : m_screens(screens)
    , m_worker(std::make_unique<QThreadPool>())
    , m_grabber(std::make_shared<X11ImageGrabber>())
{
    m_worker->setMaxThreadCount(1);
}

X11DisplayCapture::~X11DisplayCapture()
{
    m_worker->waitForDone();
}

void X11DisplayCapture::setSharedMemoryAllowed(bool allowed)
{
    auto grabber = m_grabber;
    QtConcurrent::run(m_worker.get(), [grabber, allowed] {
        grabber->setSharedMemoryAllowed(allowed);
    }).waitForFinished();
}

QCoro::Task<std::optional<QImage>> X11DisplayCapture::captureDisplay(DisplayID id)
{
    const std::optional<ScreenInfo> screen = m_screens.screen(id);
    if (!screen)
        co_return std::nullopt;
    auto grabber = m_grabber;
    const QRect area = screen->nativeGeometry;
    // The future is made outside the co_await: g++ 12 mishandles a lambda
    // temporary inside one.
    QFuture<X11ImageGrabber::Result> future
        = QtConcurrent::run(m_worker.get(), [grabber, area] { return grabber->grabRoot(area); });
    X11ImageGrabber::Result result = co_await future;
    if (auto *error = std::get_if<QString>(&result))
        throw PlatformError(*error);
    QImage image = std::get<QImage>(std::move(result));
    image.setDevicePixelRatio(screen->devicePixelRatio);
    co_return image;
}

} // namespace framelark
