#pragma once

#include "capture/CaptureResult.h"

#include <QObject>
#include <QString>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace framelark {

class CaptureServiceProtocol;

// The front of the capture flows for one place that asks for captures (the
// hot keys, the tray menu). A request that comes while this view model's own
// previous request still runs is dropped; other view models are not affected.
class CaptureViewModel : public QObject
{
    Q_OBJECT
public:
    explicit CaptureViewModel(CaptureServiceProtocol &captureService, QObject *parent = nullptr);

    bool isCapturing() const { return m_isCapturing; }
    // The capture service's last result as it was when the latest request
    // ended (possibly from an earlier request, or none).
    std::optional<CaptureResult> lastResult() const { return m_lastResult; }
    // Cleared at the start of each request; the flows report their failures
    // in the log, so nothing fills it.
    std::optional<QString> error() const { return m_error; }

    QCoro::Task<void> captureRegion();
    QCoro::Task<void> captureWindow();
    QCoro::Task<void> captureFullscreen();
    QCoro::Task<void> captureScroll();
    QCoro::Task<void> captureOCR();

signals:
    void isCapturingChanged(bool isCapturing);
    void lastResultChanged();
    void errorChanged();

private:
    // A plain function object: g++ 12 misjudges a call through a pointer to
    // member here (a false "uninitialized" warning, and the sanitizer build's
    // type check misreading the call).
    using Flow = std::function<QCoro::Task<void>(CaptureServiceProtocol &)>;
    QCoro::Task<void> run(Flow flow);
    void setCapturing(bool value);

    CaptureServiceProtocol &m_captureService;
    bool m_isCapturing = false;
    std::optional<CaptureResult> m_lastResult;
    std::optional<QString> m_error;
};

} // namespace framelark
