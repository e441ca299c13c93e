/*
 * Routes the palette's styles into the coordinator's bag one key at a time through write(), which
 * swallows PropertyError per key. Each commit calls finishDrawing, takes the collection's last
 * model, converts it, removes it from the collection, appends the result to a copy of the caller's
 * list, and clears the adapter's own drawing state. The counter helpers are static and touch
 * nothing but their argument.
 */
#include "editor/plugins/PluginToolAdapter.h"

#include "editor/plugins/PluginRegistrationError.h"
#include "editor/plugins/PropertyError.h"
#include "editor/plugins/PropertyKeys.h"

#include <algorithm>

namespace framelark {

PluginToolAdapter::PluginToolAdapter(PluginRegistry &registry)
    : m_coordinator(std::make_unique<PluginEditorCoordinator>(registry))
{
}

PluginToolAdapter::~PluginToolAdapter() = default;

void PluginToolAdapter::write(const QString &key, const QVariant &value)
{
    try {
        // currentStyle() is dereferenced without a check; the three style-bag methods return early
        // when there is no bag.
        m_coordinator->currentStyle()->setValue(key, value);
    } catch (const PropertyError &) {
        // The key keeps its value; the tool draws with its own.
    }
}

void PluginToolAdapter::arrowStyleBag()
{
    if (!m_coordinator->currentStyle())
        return;
    write(PropertyKeys::strokeColor, QVariant::fromValue(m_arrowStyle.color));
    write(PropertyKeys::strokeWidth, m_arrowStyle.lineWidth);
    write(PropertyKeys::headSize, m_arrowStyle.headSize);
    write(PropertyKeys::opacity, m_arrowStyle.opacity);
    // The variant goes into the bag as its raw value, not as the enum.
    write(PropertyKeys::arrowVariant, rawValue(m_arrowVariant));
}

void PluginToolAdapter::shapeStyleBag()
{
    if (!m_coordinator->currentStyle())
        return;
    write(PropertyKeys::strokeColor, QVariant::fromValue(m_shapeStyle.color));
    write(PropertyKeys::strokeWidth, m_shapeStyle.lineWidth);
    write(PropertyKeys::opacity, m_shapeStyle.opacity);
}

void PluginToolAdapter::counterStyleBag()
{
    if (!m_coordinator->currentStyle())
        return;
    write(PropertyKeys::counterColor, QVariant::fromValue(m_counterStyle.color));
    write(PropertyKeys::counterTextColor, QVariant::fromValue(m_counterStyle.textColor));
    write(PropertyKeys::counterSize, m_counterStyle.size);
    write(PropertyKeys::counterFormat, rawValue(m_counterFormat));
}

void PluginToolAdapter::activateShapeTool(ShapeType shapeType)
{
    try {
        // An unregistered id throws in pluginOrThrow before anything changes, so the previous tool
        // stays active.
        m_coordinator->registry().activate(rawValue(shapeType));
    } catch (const PluginRegistrationError &) {
        // Only built-in tools are activated here; with none active the
        // drawing builds nothing.
    }
    // Runs even after a refusal, so the fresh bag belongs to whichever tool is active then.
    m_coordinator->resetCurrentStyle();
    shapeStyleBag();
}

QList<ArrowAnnotation> PluginToolAdapter::commitArrow(const QList<ArrowAnnotation> &arrows)
{
    m_coordinator->finishDrawing();
    QList<ArrowAnnotation> result = arrows;
    PluginAnnotationCollection &collection = m_coordinator->annotations();
    if (!collection.annotations().isEmpty()) {
        // The collection's last model is taken as the drawing just finished.
        const PluginAnnotationModelPtr model = collection.annotations().last();
        if (const auto arrow = m_coordinator->arrowAnnotation(*model)) {
            collection.remove(model->id());
            // Example: (0,0) to (3,4) is exactly 5 and is kept; (0,0) to (3,3) is about 4.24 and
            // is dropped, though already removed from the collection.
            if (distance(arrow->startPoint, arrow->endPoint) >= minimumArrowLength)
                result.append(*arrow);
        }
    }
    endDrawing();
    return result;
}

QList<ShapeAnnotation> PluginToolAdapter::commitShape(const QList<ShapeAnnotation> &shapes)
{
    m_coordinator->finishDrawing();
    QList<ShapeAnnotation> result = shapes;
    PluginAnnotationCollection &collection = m_coordinator->annotations();
    if (!collection.annotations().isEmpty()) {
        const PluginAnnotationModelPtr model = collection.annotations().last();
        if (const auto shape = m_coordinator->shapeAnnotation(*model)) {
            // No length test here; only the coordinator's minimumDrawingExtent check applies.
            collection.remove(model->id());
            result.append(*shape);
        }
    }
    endDrawing();
    return result;
}

void PluginToolAdapter::cancelDrawing()
{
    m_coordinator->cancelDrawing();
    endDrawing();
}

void PluginToolAdapter::endDrawing()
{
    // Clears only the adapter's own fields; the coordinator's start point is handled by its finish
    // or cancel.
    m_drawingStartPoint.reset();
    m_currentShapeId.reset();
}

qint64 PluginToolAdapter::nextCounterNumber(const QList<CounterAnnotation> &counters)
{
    if (counters.isEmpty())
        return 1;
    const auto largest = std::max_element(counters.cbegin(), counters.cend(),
        [](const CounterAnnotation &a, const CounterAnnotation &b) { return a.number < b.number; });
    // Example: numbers 1, 4 and 2 give 5, leaving 3 unused.
    return largest->number + 1;
}

QList<CounterAnnotation> PluginToolAdapter::renumberCounters(const QList<CounterAnnotation> &counters)
{
    QList<CounterAnnotation> sorted = counters;
    // stable_sort keeps counters with equal createdAt in their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const CounterAnnotation &a, const CounterAnnotation &b) { return a.createdAt < b.createdAt; });
    for (int i = 0; i < sorted.size(); ++i)
        sorted[i].number = i + 1;
    return sorted;
}

} // namespace framelark
