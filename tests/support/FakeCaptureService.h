#pragma once

#include "capture/CaptureError.h"
#include "capture/CaptureServiceProtocol.h"

#include <QObject>
#include <QStringList>

#include <qcorosignal.h>

#include <utility>

namespace framelark::test {

// Capture flows that only record that they ran. With `holdFlows` set, each
// flow waits until finishAll() so a test can look at the state in between;
// when a flow ends, `nextResult` (if any) becomes the last result.
class FakeCaptureService : public QObject, public CaptureServiceProtocol
{
    Q_OBJECT
public:
    bool isCapturing() const override { return false; }
    std::optional<CaptureResult> lastResult() const override { return m_lastResult; }

    QCoro::Task<void> captureRegion() override { return flow(QStringLiteral("region")); }
    QCoro::Task<void> captureWindow() override { return flow(QStringLiteral("window")); }
    QCoro::Task<void> captureFullscreen() override { return flow(QStringLiteral("fullscreen")); }
    QCoro::Task<void> captureScroll() override { return flow(QStringLiteral("scroll")); }
    QCoro::Task<void> captureOCR() override { return flow(QStringLiteral("ocr")); }

    void finishAll() { emit finish(); }

    bool holdFlows = false;
    // Thrown by the next flow when set (a flow that fails unexpectedly).
    std::optional<CaptureError> failure;
    std::optional<CaptureResult> nextResult;
    QStringList started;
    int running = 0;

signals:
    void finish();

private:
    QCoro::Task<void> flow(QString name)
    {
        started.append(name);
        ++running;
        if (holdFlows)
            co_await qCoro(this, &FakeCaptureService::finish);
        --running;
        if (failure)
            throw *std::exchange(failure, std::nullopt);
        if (nextResult)
            m_lastResult = nextResult;
    }

    std::optional<CaptureResult> m_lastResult;
};

} // namespace framelark::test
