#include "capture/CaptureViewModel.h"

#include "capture/CaptureServiceProtocol.h"

namespace framelark {

CaptureViewModel::CaptureViewModel(CaptureServiceProtocol &captureService, QObject *parent)
    : QObject(parent)
    , m_captureService(captureService)
{ }

QCoro::Task<void> CaptureViewModel::captureRegion()
{
    return run(&CaptureServiceProtocol::captureRegion);
}

QCoro::Task<void> CaptureViewModel::captureWindow()
{
    return run(&CaptureServiceProtocol::captureWindow);
}

QCoro::Task<void> CaptureViewModel::captureFullscreen()
{
    return run(&CaptureServiceProtocol::captureFullscreen);
}

QCoro::Task<void> CaptureViewModel::captureScroll()
{
    return run(&CaptureServiceProtocol::captureScroll);
}

QCoro::Task<void> CaptureViewModel::captureOCR()
{
    return run(&CaptureServiceProtocol::captureOCR);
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

    co_await (m_captureService.*flow)();

    m_lastResult = m_captureService.lastResult();
    emit lastResultChanged();
    setCapturing(false);
}

void CaptureViewModel::setCapturing(bool value)
{
    if (m_isCapturing == value)
        return;
    m_isCapturing = value;
    emit isCapturingChanged(value);
}

} // namespace framelark
