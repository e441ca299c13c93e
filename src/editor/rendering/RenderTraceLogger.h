#pragma once

#include "editor/rendering/CanvasDrawStats.h"
#include "editor/rendering/TraceCategory.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace framelark {

// An opt-in trace of the editor's pipeline for developers: action dispatch
// and reduction, preview renders, canvas draws and annotation list changes,
// one line each on standard output, "[RenderTrace] " first. The program has
// one, made by its root and reached through each document's store. It
// starts off and nothing in the program turns it on; a developer sets
// isEnabled (in code or from a debugger). While off, every report returns
// after testing one flag. Main thread only.
class RenderTraceLogger
{
public:
    static constexpr int maxSamples = 120;

    // `output` receives each finished line (without the newline); `clock`
    // gives the current time in seconds. By default: standard output and a
    // monotonic clock.
    explicit RenderTraceLogger(std::function<void(const QString &)> output = {}, std::function<double()> clock = {});

    bool isEnabled = false;
    QSet<TraceCategory> enabledCategories;
    double slowRenderThresholdMs = 8.0;

    std::uint64_t frameCount() const { return m_frameCount; }
    double currentFPS() const { return m_currentFPS; }
    // The durations of the latest traced canvas draws, oldest first.
    const QList<double> &renderTimes() const { return m_renderTimes; }

    void traceDispatch(const QString &action, const QString &source);
    void traceReducer(const QString &action, bool changed, const QString &source, double durationMs);
    void tracePreview(const QString &source, double durationMs, const QString &background, bool image, bool shadow,
        bool inset, int effectCount);
    void traceCanvas(const CanvasDrawStats &stats, double durationMs);
    void traceAnnotationChange(
        const QString &kind, int oldCount, int newCount, const QStringList &ids, const QString &source);

private:
    bool passes(TraceCategory category) const { return isEnabled && enabledCategories.contains(category); }
    void log(TraceCategory category, const QString &message);
    QString slowMark(double durationMs) const;

    std::function<void(const QString &)> m_output;
    std::function<double()> m_clock;
    std::uint64_t m_frameCount = 0;
    double m_lastRenderTime = 0;
    double m_currentFPS = 0;
    QList<double> m_renderTimes;
};

} // namespace framelark
