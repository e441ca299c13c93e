#pragma once

#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowStyleProperties.h"
#include "editor/model/ArrowVariant.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/CounterFormat.h"
#include "editor/model/CounterStyleProperties.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/ShapeStyleProperties.h"
#include "editor/model/ShapeType.h"
#include "editor/plugins/PluginEditorCoordinator.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>

namespace framelark {

// Lets the editor draw arrows, rectangles and ellipses through the tool
// plug-ins while the document keeps its own arrows and shapes. It holds the
// styles the palette chose for new arrows, shapes and counters, writes them
// into its coordinator's style bag under the keys the tools read, turns a
// finished drawing into a document annotation, and numbers counters. For an
// arrow: activate "arrow", coordinator().resetCurrentStyle(), arrowStyleBag(),
// then beginDrawing/updateDrawing on the coordinator and commitArrow() on
// release; for a shape activateShapeTool() does the first three. Main thread
// only.
class PluginToolAdapter
{
public:
    // An arrow shorter than this is not committed.
    static constexpr double minimumArrowLength = 5;

    // With its own coordinator over `registry`.
    explicit PluginToolAdapter(PluginRegistry &registry);
    ~PluginToolAdapter();

    PluginEditorCoordinator &coordinator() const { return *m_coordinator; }

    // Set by the view model when an arrow or shape drawing starts; both
    // commits clear them.
    const std::optional<Point> &drawingStartPoint() const { return m_drawingStartPoint; }
    void setDrawingStartPoint(const std::optional<Point> &point) { m_drawingStartPoint = point; }
    const std::optional<QUuid> &currentShapeId() const { return m_currentShapeId; }
    void setCurrentShapeId(const std::optional<QUuid> &id) { m_currentShapeId = id; }

    // The palette's choices for new annotations.
    const ArrowStyleProperties &arrowStyle() const { return m_arrowStyle; }
    void setArrowStyle(const ArrowStyleProperties &style) { m_arrowStyle = style; }
    ArrowVariant arrowVariant() const { return m_arrowVariant; }
    void setArrowVariant(ArrowVariant variant) { m_arrowVariant = variant; }
    const ShapeStyleProperties &shapeStyle() const { return m_shapeStyle; }
    void setShapeStyle(const ShapeStyleProperties &style) { m_shapeStyle = style; }
    const CounterStyleProperties &counterStyle() const { return m_counterStyle; }
    void setCounterStyle(const CounterStyleProperties &style) { m_counterStyle = style; }
    CounterFormat counterFormat() const { return m_counterFormat; }
    void setCounterFormat(CounterFormat format) { m_counterFormat = format; }

    // Write the style into the coordinator's current bag; without a bag they
    // do nothing. A value the bag refuses leaves the key as it was (after
    // resetCurrentStyle(), the tool's default) and the other keys are still
    // written. The head angle and the counter's stroke width are not written.
    void arrowStyleBag();
    void shapeStyleBag();
    void counterStyleBag();

    // Makes "rectangle" or "ellipse" the active tool, with a fresh style bag
    // holding shapeStyle().
    void activateShapeTool(ShapeType shapeType);

    // Ends the drawing and returns `arrows` with the drawn arrow appended,
    // when one was kept and is at least minimumArrowLength long; otherwise
    // `arrows` as given. The model leaves the plug-in collection either way.
    QList<ArrowAnnotation> commitArrow(const QList<ArrowAnnotation> &arrows);
    // The same for rectangles and ellipses, whose size the coordinator has
    // judged already.
    QList<ShapeAnnotation> commitShape(const QList<ShapeAnnotation> &shapes);
    // Drops the arrow or shape being drawn.
    void cancelDrawing();

    // One above the largest number, 1 for none; gaps are not filled.
    static qint64 nextCounterNumber(const QList<CounterAnnotation> &counters);
    // Oldest first (equal times keep their order), numbered 1, 2, 3, ...;
    // nothing else changes. The result's order is the document's new order.
    static QList<CounterAnnotation> renumberCounters(const QList<CounterAnnotation> &counters);

private:
    // Writes one value, ignoring a refusal.
    void write(const QString &key, const QVariant &value);
    void endDrawing();

    std::unique_ptr<PluginEditorCoordinator> m_coordinator;
    std::optional<Point> m_drawingStartPoint;
    std::optional<QUuid> m_currentShapeId;
    ArrowStyleProperties m_arrowStyle = ArrowStyleProperties::defaultStyle();
    ArrowVariant m_arrowVariant = ArrowVariant::standard;
    ShapeStyleProperties m_shapeStyle = ShapeStyleProperties::defaultStyle();
    CounterStyleProperties m_counterStyle = CounterStyleProperties::defaultStyle();
    CounterFormat m_counterFormat = CounterFormat::arabic;
};

} // namespace framelark
