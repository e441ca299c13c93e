/*
 * Checks the render trace logger's line formats, its canvas frame counting and sample cap, and its
 * category gates. The logger writes each line into a list and reads its time from a number the
 * test advances, so output and frame rates are exact.
 */
#include "editor/rendering/RenderTraceLogger.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// A logger writing into a list, on a clock the test sets.
struct Trace {
    QStringList lines;
    double now = 100.0;
    // The lambdas capture `this`, so a copied Trace would have a logger that still writes into the
    // original's list and clock.
    RenderTraceLogger logger {[this](const QString &line) { lines << line; }, [this] { return now; }};
};

// One report of each of the logger's five kinds, one of them a canvas draw.
void traceEverything(RenderTraceLogger &logger)
{
    logger.traceDispatch(QStringLiteral("selectTool(arrow)"), QStringLiteral("dispatch(_:)"));
    logger.traceReducer(QStringLiteral("selectTool(arrow)"), true, QStringLiteral("dispatch(_:)"), 0.5);
    logger.tracePreview(QStringLiteral("render"), 3, QStringLiteral("transparent"), true, false, false, 0);
    logger.traceCanvas({}, 1);
    logger.traceAnnotationChange(QStringLiteral("arrows"), 0, 1, {}, QStringLiteral("updateArrows(_:)"));
}

} // namespace

TEST(RenderTraceLoggerTest, OffWritesAndCountsNothing)
{
    Trace trace;
    EXPECT_FALSE(trace.logger.isEnabled);
    // Logging starts off with all eight categories enabled, yet nothing is written or counted.
    EXPECT_EQ(trace.logger.enabledCategories.size(), 8);
    traceEverything(trace.logger);
    EXPECT_TRUE(trace.lines.isEmpty());
    EXPECT_EQ(trace.logger.frameCount(), 0u);
    EXPECT_TRUE(trace.logger.renderTimes().isEmpty());
}

TEST(RenderTraceLoggerTest, WritesOneLinePerReportWhenOn)
{
    Trace trace;
    trace.logger.isEnabled = true;
    trace.logger.traceDispatch(QStringLiteral("selectTool(arrow)"), QStringLiteral("dispatch(_:)"));
    trace.logger.traceReducer(QStringLiteral("selectTool(arrow)"), true, QStringLiteral("dispatch(_:)"), 0.256);
    trace.logger.traceReducer(QStringLiteral("setZoom(1.0)"), false, QStringLiteral("dispatch(_:)"), 0.1);
    trace.logger.tracePreview(QStringLiteral("render(_:scaleFactor:previewEffect:)"), 12.345,
        QStringLiteral("solid(#FFFFFF)"), true, true, false, 2);
    trace.logger.traceAnnotationChange(QStringLiteral("arrows"), 2, 3, {}, QStringLiteral("updateArrows(_:)"));
    trace.logger.traceAnnotationChange(
        QStringLiteral("texts"), 1, 0, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("updateTexts(_:)"));
    // Reducer times are rounded to two decimals (0.256 gives 0.26), and the bool chooses CHANGED
    // or NO-OP. 12.345 ms is marked SLOW, the preview bools become Y or N, and ids are listed only
    // when there are any.
    EXPECT_EQ(trace.lines,
        (QStringList {
            QStringLiteral("[RenderTrace] [DISPATCH] dispatch(_:) | action=selectTool(arrow)"),
            QStringLiteral("[RenderTrace] [REDUCER] dispatch(_:) | selectTool(arrow) [CHANGED] 0.26ms"),
            QStringLiteral("[RenderTrace] [REDUCER] dispatch(_:) | setZoom(1.0) [NO-OP] 0.10ms"),
            QStringLiteral("[RenderTrace] [PREVIEW] render(_:scaleFactor:previewEffect:) [SLOW] 12.35ms | "
                           "bg=solid(#FFFFFF) img=Y shadow=Y inset=N effects=2"),
            QStringLiteral("[RenderTrace] [ANNOTATION] updateArrows(_:) | arrows: count 2->3"),
            QStringLiteral("[RenderTrace] [ANNOTATION] updateTexts(_:) | texts: count 1->0 ids=[a,b]"),
        }));
}

TEST(RenderTraceLoggerTest, CanvasDrawsAreNumberedTimedAndCapped)
{
    Trace trace;
    trace.logger.isEnabled = true;
    CanvasDrawStats stats;
    stats.arrowCount = 2;
    stats.textCount = 1;
    stats.snapGuideCount = 3;
    trace.logger.traceCanvas(stats, 8.0);
    trace.now += 0.020;
    stats.selectedType = QStringLiteral("arrow");
    trace.logger.traceCanvas(stats, 8.01);
    ASSERT_EQ(trace.lines.size(), 2);
    // Draws are numbered from 1; the first has no earlier draw to measure from, so fps=0.
    EXPECT_EQ(trace.lines[0],
        QStringLiteral("[RenderTrace] [CANVAS] #1 8.00ms | arrows=2 shapes=0 lines=0 counters=0 texts=1 effects=0 "
                       "guides=3 selected=none fps=0"));
    // The clock moved 0.020 between draws, so 1 / 0.020 gives fps=50; 8.01 ms is marked SLOW while
    // 8.00 was not.
    EXPECT_EQ(trace.lines[1],
        QStringLiteral("[RenderTrace] [CANVAS] #2 [SLOW] 8.01ms | arrows=2 shapes=0 lines=0 counters=0 texts=1 "
                       "effects=0 guides=3 selected=arrow fps=50"));

    for (int i = 0; i < 119; ++i)
        trace.logger.traceCanvas(stats, i);
    // The 119 draws give 121 frames against a sample cap that drops exactly the oldest one. The
    // first kept time is the second draw's 8.01 and the last is 118.
    EXPECT_EQ(trace.logger.frameCount(), 121u);
    ASSERT_EQ(trace.logger.renderTimes().size(), RenderTraceLogger::maxSamples);
    EXPECT_EQ(trace.logger.renderTimes().first(), 8.01);
    EXPECT_EQ(trace.logger.renderTimes().last(), 118);
}

// Without the canvas category a draw changes nothing, while other categories
// still write.
TEST(RenderTraceLoggerTest, CategoriesGateTheirOwnReports)
{
    Trace trace;
    trace.logger.isEnabled = true;
    // With only the canvas category off, the other four reports still write; frames and FPS stay
    // zero.
    trace.logger.enabledCategories.remove(TraceCategory::canvasDraw);
    traceEverything(trace.logger);
    EXPECT_EQ(trace.logger.frameCount(), 0u);
    EXPECT_EQ(trace.logger.currentFPS(), 0);
    EXPECT_EQ(trace.lines.size(), 4);
    EXPECT_TRUE(trace.lines.filter(QStringLiteral("[CANVAS]")).isEmpty());
    // Raw category values are upper case and matched case-sensitively, so the lower-case spelling
    // gives no category.
    EXPECT_EQ(fromRawValue<TraceCategory>(QStringLiteral("HITTEST")), TraceCategory::hitTest);
    EXPECT_EQ(fromRawValue<TraceCategory>(QStringLiteral("hittest")), std::nullopt);
}
