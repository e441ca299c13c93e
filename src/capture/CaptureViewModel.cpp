#include "capture/CaptureViewModel.h"

#include "capture/CaptureLogging.h"
#include "capture/CaptureServiceProtocol.h"

namespace framelark {

CaptureViewModel::CaptureViewModel(CaptureServiceProtocol &captureService, QObject *parent)
    : QObject(parent)
    , m_captureService(captureService)
{ }

QCoro::Task<void> CaptureViewModel::captureRegion()
{
    return run([](CaptureServiceProtocol &service) { return service.captureRegion(); });
}

QCoro::Task<void> CaptureViewModel::captureWindow()
{
    return run([](CaptureServiceProtocol &service) { return service.captureWindow(); });
}

QCoro::Task<void> CaptureViewModel::captureFullscreen()
{
    return run([](CaptureServiceProtocol &service) { return service.captureFullscreen(); });
}

QCoro::Task<void> CaptureViewModel::captureScroll()
{
    return run([](CaptureServiceProtocol &service) { return service.captureScroll(); });
}

QCoro::Task<void> CaptureViewModel::captureOCR()
{
    return run([](CaptureServiceProtocol &service) { return service.captureOCR(); });
}

QCoro::Task<void> CaptureViewModel::run(Flow flow)
{
    // The test and the set happen before the first suspension, so a second
    // request on the main thread cannot slip in between.
    if (m_isCapturing)
        co_return;
    setCapturing(true);
    m_error.reset();
    emit errorChanged();

    // A failure that leaves the flow goes on to whoever started it, but
    // must not leave this front end refusing every later request.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = flow(m_captureService);
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }

    m_lastResult = m_captureService.lastResult();
    emit lastResultChanged();
    setCapturing(false);
    if (failure)
        std::rethrow_exception(failure);
}

void CaptureViewModel::setCapturing(bool value)
{
    if (m_isCapturing == value)
        return;
    m_isCapturing = value;
    emit isCapturingChanged(value);
}

} // namespace framelark
