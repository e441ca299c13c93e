/*
 * Runs a drawing from press to release with the active plug-in and converts kept models into the
 * document's arrow and shape annotations. beginDrawing records the start and builds a first model,
 * and updateDrawing rebuilds it from that start on each move. finishDrawing keeps and selects the
 * model only when its box is large enough, while cancelDrawing drops it. Every model is built with
 * m_currentStyle, which resetCurrentStyle refills from the active plug-in's defaults.
 */
#include "editor/plugins/PluginEditorCoordinator.h"

#include "editor/plugins/ArrowGeometry.h"
#include "editor/plugins/CounterToolPlugin.h"
#include "editor/plugins/DrawingToolPlugin.h"
#include "editor/plugins/EllipseGeometry.h"
#include "editor/plugins/PropertyKeys.h"
#include "editor/plugins/RectangleGeometry.h"

#include <cmath>

namespace framelark {

PluginEditorCoordinator::PluginEditorCoordinator(PluginRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_annotations(new PluginAnnotationCollection(this))
{
    // Registers the built-in tools only into an empty registry; a registry filled elsewhere is
    // left as it is.
    if (m_registry.plugins().isEmpty())
        m_registry.registerBuiltInTools();
}

void PluginEditorCoordinator::resetCurrentStyle()
{
    const auto plugin = m_registry.activePlugin();
    // With no active plug-in there is no style, and drawn models then get their tool's own
    // defaults; the signal fires either way.
    m_currentStyle = plugin ? std::make_shared<PropertyBag>(plugin->propertyDescriptors()) : nullptr;
    emit currentStyleChanged();
}

void PluginEditorCoordinator::beginDrawing(Point point)
{
    setDrawingStartPoint(point);
    // The start is recorded even without an active plug-in, so a later updateDrawing can still
    // draw.
    if (const auto plugin = m_registry.activePlugin())
        setDrawingAnnotation(createAnnotation(*plugin, point, point));
}

void PluginEditorCoordinator::updateDrawing(Point point)
{
    // Moves before beginDrawing, or after a finish or a cancel, are ignored.
    if (!m_drawingStartPoint)
        return;
    if (const auto plugin = m_registry.activePlugin())
        setDrawingAnnotation(createAnnotation(*plugin, *m_drawingStartPoint, point));
}

void PluginEditorCoordinator::finishDrawing()
{
    if (const PluginAnnotationModelPtr model = m_drawingAnnotation) {
        const Rect r = boundingRect(model->geometry());
        // Either side is enough, so a flat line is kept by its length alone; abs covers rectangles
        // stored with a negative size.
        if (std::abs(r.width) > minimumDrawingExtent || std::abs(r.height) > minimumDrawingExtent) {
            m_annotations->add(model);
            m_annotations->select(model->id());
        }
        // Cleared whether kept or not, so a model too small is discarded.
        setDrawingAnnotation(nullptr);
    }
    setDrawingStartPoint(std::nullopt);
}

void PluginEditorCoordinator::cancelDrawing()
{
    setDrawingAnnotation(nullptr);
    setDrawingStartPoint(std::nullopt);
}

PluginAnnotationModelPtr PluginEditorCoordinator::createAnnotation(
    const AnnotationToolPlugin &plugin, Point from, Point to) const
{
    // The counter tool is not a DrawingToolPlugin. Its badge sits at `from`, so each move rebuilds
    // it in place, with the number computed again from the collection.
    if (const auto *counter = dynamic_cast<const CounterToolPlugin *>(&plugin))
        return counter->createAnnotation(
            CounterToolPlugin::nextCounterNumber(m_annotations->annotations()), from, m_currentStyle);
    if (const auto *drawing = dynamic_cast<const DrawingToolPlugin *>(&plugin))
        return drawing->createAnnotation(from, to, m_currentStyle);
    return nullptr; // the text tool, or a tool that draws nothing
}

std::optional<ArrowAnnotation> PluginEditorCoordinator::arrowAnnotation(const PluginAnnotationModel &model) const
{
    const auto *geometry = model.geometryAs<ArrowGeometry>();
    // Both the tool id and the geometry type must match.
    if (model.toolID() != rawValue(ToolType::arrow) || !geometry)
        return std::nullopt;
    const PropertyBag &bag = *model.properties();
    ArrowAnnotation arrow;
    arrow.startPoint = geometry->startPoint;
    arrow.endPoint = geometry->endPoint;
    arrow.variant = geometry->variant;
    arrow.style.color = bag.color(PropertyKeys::strokeColor, Color::systemRed());
    // A missing number becomes 0 rather than the descriptor default, while a missing colour falls
    // back to red.
    arrow.style.opacity = bag.number(PropertyKeys::opacity).value_or(0);
    arrow.style.lineWidth = bag.number(PropertyKeys::strokeWidth).value_or(0);
    arrow.style.headSize = bag.number(PropertyKeys::headSize).value_or(0);
    // The head angle is fixed at 30 degrees; no property sets it.
    arrow.style.headAngle = std::numbers::pi / 6;
    switch (geometry->variant) {
    case ArrowVariant::fancy:
        // The factors scale the bag's values: width 3 becomes 3 × fancyLineWidthFactor.
        arrow.style.lineWidth *= ArrowAnnotation::fancyLineWidthFactor;
        arrow.style.headSize *= ArrowAnnotation::fancyHeadSizeFactor;
        arrow.cp1 = geometry->controlPoint;
        break;
    case ArrowVariant::curved: {
        // Always the default curve of the ends, whatever the geometry holds.
        const auto [first, second] = ArrowAnnotation::defaultCurve(arrow.startPoint, arrow.endPoint);
        arrow.cp1 = first;
        arrow.cp2 = second;
        break;
    }
    case ArrowVariant::standard:
    case ArrowVariant::doubleHeaded:
        arrow.cp1 = geometry->controlPoint;
        break;
    }
    return arrow;
}

std::optional<ShapeAnnotation> PluginEditorCoordinator::shapeAnnotation(const PluginAnnotationModel &model) const
{
    ShapeAnnotation shape;
    // The geometry type and the tool id are checked together, so a rectangle geometry under
    // another tool id is refused.
    if (const auto *rectangle = model.geometryAs<RectangleGeometry>();
        rectangle && model.toolID() == rawValue(ToolType::rectangle)) {
        shape.id = rectangle->id;
        shape.rect = rectangle->rect;
        shape.shapeType = ShapeType::rectangle;
    } else if (const auto *ellipse = model.geometryAs<EllipseGeometry>();
               ellipse && model.toolID() == rawValue(ToolType::ellipse)) {
        shape.id = ellipse->id;
        shape.rect = ellipse->rect;
        shape.shapeType = ShapeType::ellipse;
    } else {
        return std::nullopt;
    }
    const PropertyBag &bag = *model.properties();
    shape.style.color = bag.color(PropertyKeys::strokeColor, Color::systemRed());
    // As for arrows, a missing width or opacity becomes 0.
    shape.style.lineWidth = bag.number(PropertyKeys::strokeWidth).value_or(0);
    shape.style.opacity = bag.number(PropertyKeys::opacity).value_or(0);
    return shape;
}

void PluginEditorCoordinator::setDrawingAnnotation(const PluginAnnotationModelPtr &model)
{
    // The same means the same model id, or both null. Each move builds a model with a new id, so
    // every update emits.
    const bool same = model && m_drawingAnnotation ? model->id() == m_drawingAnnotation->id()
                                                   : !model && !m_drawingAnnotation;
    m_drawingAnnotation = model;
    if (!same)
        emit drawingAnnotationChanged();
}

void PluginEditorCoordinator::setDrawingStartPoint(const std::optional<Point> &point)
{
    // Two nullopts compare equal, so clearing twice emits only once.
    if (m_drawingStartPoint == point)
        return;
    m_drawingStartPoint = point;
    emit drawingStartPointChanged();
}

} // namespace framelark
