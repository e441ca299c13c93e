/*
 * Formats render-trace messages and sends each one as a single line, prefixed with "[RenderTrace]
 * [category] ", to an output callback. Without a callback, lines go to standard output. Every
 * trace method first asks passes() for its category, and the constructor enables every category.
 * traceCanvas also keeps running statistics between calls: a frame count, a frame rate taken from
 * the clock, and the last maxSamples draw durations. Durations print with two decimals, and a "
 * [SLOW]" mark is added above slowRenderThresholdMs.
 */
#include "editor/rendering/RenderTraceLogger.h"

#include <QElapsedTimer>

#include <cstdio>

namespace framelark {

namespace {

QString yesNo(bool flag)
{
    // Flags print as a single letter, "Y" or "N".
    return flag ? QStringLiteral("Y") : QStringLiteral("N");
}

QString milliseconds(double ms)
{
    // For example, 3.14159 becomes "3.14ms".
    return QString::asprintf("%.2f", ms) + QStringLiteral("ms");
}

} // namespace

RenderTraceLogger::RenderTraceLogger(std::function<void(const QString &)> output, std::function<double()> clock)
    : m_output(std::move(output))
    , m_clock(std::move(clock))
{
    for (TraceCategory category : allCases<TraceCategory>())
        enabledCategories.insert(category);
    if (!m_output) {
        // Flushing after each line makes it appear at once, even when standard output is buffered.
        m_output = [](const QString &line) {
            std::fputs((line + u'\n').toUtf8().constData(), stdout);
            std::fflush(stdout);
        };
    }
    if (!m_clock) {
        m_clock = [] {
            // The timer is static, so every logger using the default clock shares it; the first
            // call starts it.
            static QElapsedTimer timer;
            if (!timer.isValid())
                timer.start();
            // Never 0, which stands for "no draw yet".
            return 1.0 + timer.nsecsElapsed() / 1e9;
        };
    }
}

void RenderTraceLogger::log(TraceCategory category, const QString &message)
{
    m_output(QStringLiteral("[RenderTrace] [") + rawValue(category) + QStringLiteral("] ") + message);
}

QString RenderTraceLogger::slowMark(double durationMs) const
{
    // The comparison is strict, so a duration exactly at the threshold gets no mark.
    return durationMs > slowRenderThresholdMs ? QStringLiteral(" [SLOW]") : QString();
}

void RenderTraceLogger::traceDispatch(const QString &action, const QString &source)
{
    if (!passes(TraceCategory::dispatch))
        return;
    log(TraceCategory::dispatch, source + QStringLiteral(" | action=") + action);
}

void RenderTraceLogger::traceReducer(const QString &action, bool changed, const QString &source, double durationMs)
{
    if (!passes(TraceCategory::reducer))
        return;
    log(TraceCategory::reducer,
        source + QStringLiteral(" | ") + action + QStringLiteral(" [")
            + (changed ? QStringLiteral("CHANGED") : QStringLiteral("NO-OP")) + QStringLiteral("] ")
            + milliseconds(durationMs));
}

void RenderTraceLogger::tracePreview(const QString &source, double durationMs, const QString &background, bool image,
    bool shadow, bool inset, int effectCount)
{
    if (!passes(TraceCategory::previewRender))
        return;
    log(TraceCategory::previewRender,
        source + slowMark(durationMs) + u' ' + milliseconds(durationMs) + QStringLiteral(" | bg=") + background
            + QStringLiteral(" img=") + yesNo(image) + QStringLiteral(" shadow=") + yesNo(shadow)
            + QStringLiteral(" inset=") + yesNo(inset) + QStringLiteral(" effects=") + QString::number(effectCount));
}

void RenderTraceLogger::traceCanvas(const CanvasDrawStats &stats, double durationMs)
{
    if (!passes(TraceCategory::canvasDraw))
        return;
    ++m_frameCount;
    const double now = m_clock();
    // The first canvas trace only records its time, because there is no earlier draw to measure
    // from. After that, 20 ms between calls gives 50 fps. An interval of zero or less gives 0
    // rather than dividing by it.
    if (m_lastRenderTime > 0) {
        const double interval = now - m_lastRenderTime;
        m_currentFPS = interval > 0 ? 1 / interval : 0;
    }
    m_lastRenderTime = now;
    // Dropping the oldest sample first keeps at most maxSamples durations.
    if (m_renderTimes.size() >= maxSamples)
        m_renderTimes.removeFirst();
    m_renderTimes.append(durationMs);
    log(TraceCategory::canvasDraw,
        u'#' + QString::number(m_frameCount) + slowMark(durationMs) + u' ' + milliseconds(durationMs)
            + QStringLiteral(" | arrows=") + QString::number(stats.arrowCount) + QStringLiteral(" shapes=")
            + QString::number(stats.shapeCount) + QStringLiteral(" lines=") + QString::number(stats.lineCount)
            + QStringLiteral(" counters=") + QString::number(stats.counterCount) + QStringLiteral(" texts=")
            + QString::number(stats.textCount) + QStringLiteral(" effects=") + QString::number(stats.effectCount)
            + QStringLiteral(" guides=") + QString::number(stats.snapGuideCount) + QStringLiteral(" selected=")
            + stats.selectedType.value_or(QStringLiteral("none")) + QStringLiteral(" fps=")
            + QString::asprintf("%.0f", m_currentFPS));
}

void RenderTraceLogger::traceAnnotationChange(
    const QString &kind, int oldCount, int newCount, const QStringList &ids, const QString &source)
{
    if (!passes(TraceCategory::annotation))
        return;
    QString message = source + QStringLiteral(" | ") + kind + QStringLiteral(": count ") + QString::number(oldCount)
        + QStringLiteral("->") + QString::number(newCount);
    // Ids are added only when there are some, for example " ids=[a,b]".
    if (!ids.isEmpty())
        message += QStringLiteral(" ids=[") + ids.join(u',') + u']';
    log(TraceCategory::annotation, message);
}

} // namespace framelark
