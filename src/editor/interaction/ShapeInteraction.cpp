#include "editor/interaction/ShapeInteraction.h"

#include "editor/interaction/SnapCalculator.h"
#include "editor/model/EditorModifiers.h"
#include "editor/model/RectResizing.h"

namespace framelark {

using namespace EditorActions;

bool ShapeInteraction::press(Point point, int, Qt::KeyboardModifiers, const EditorViewState &view)
{
    if (const auto *selected = view.selectionState.as<ShapeSelection>()) {
        if (const ShapeAnnotation *shape = findById(all<ShapeAnnotation>(), selected->id)) {
            if (const auto handle = m_hits.hitTestShapeHandle(point, shape->rect, m_hits.handleSize)) {
                m_host.beginPointerGesture();
                m_host.send(SelectAnnotation {ShapeSelection {
                    shape->id, ShapeInteractionMode::resizingRect(shape->id, *handle, point, shape->rect, *shape)}});
                return true;
            }
        }
    }
    if (const auto *shape = topmost<ShapeAnnotation>(
            [&](const ShapeAnnotation &s) { return m_hits.hitTestShapeBody(s, point, bodyTolerance); })) {
        m_host.beginPointerGesture();
        m_host.send(SelectAnnotation {ShapeSelection {shape->id, ShapeInteractionMode::moving(shape->id, point, *shape)}});
        m_host.releaseEffectSelection();
        m_palette.setSelectionContext(SelectionContext::shape(shape->id, shape->shapeType));
        m_palette.setActiveToolType(shape->shapeType == ShapeType::rectangle ? ToolType::rectangle : ToolType::ellipse);
        m_palette.setActiveStyle(AnnotationStyle::shape(shape->style));
        m_palette.setShapeStyle(shape->style.color, shape->style.lineWidth, shape->style.opacity);
        return true;
    }
    return false;
}

bool ShapeInteraction::drag(Point p, Qt::KeyboardModifiers modifiers, const EditorViewState &view)
{
    const auto *shape = view.selectionState.as<ShapeSelection>();
    if (!shape)
        return false;
    if (const auto *moving = shape->mode.as<ShapeInteractionMode::Moving>()) {
        Rect r = moving->originalState.rect.translated(p.x - moving->startPoint.x, p.y - moving->startPoint.y);
        std::vector<SnapGuide> guides;
        if (!(modifiers & alternateDragModifier)) {
            QList<Rect> others;
            for (const ShapeAnnotation &s : all<ShapeAnnotation>()) {
                if (s.id != shape->id)
                    others.append(s.rect);
            }
            guides = SnapCalculator::guides(r, others, SnapCalculator::pullDistance);
            r = SnapCalculator::snap(r, guides);
        }
        replace(with(moving->originalState, &ShapeAnnotation::rect, r));
        m_host.send(SetCursor {Cursor::closedHand});
        m_host.send(SetSnapGuides {std::move(guides)});
        return true;
    }
    if (const auto *resizing = shape->mode.as<ShapeInteractionMode::ResizingRect>()) {
        const Rect r = resizeByDrag(resizing->handle, resizing->originalRect, p, modifiers, minimumSide);
        replace(with(resizing->originalState, &ShapeAnnotation::rect, r));
        return true;
    }
    return false;
}

bool ShapeInteraction::hover(Point point, const EditorViewState &, SetHover &hover) const
{
    if (!anyUnder(point, std::nullopt))
        return false;
    hover.hoverHandle.reset();
    hover.currentCursor = Cursor::openHand;
    return true;
}

std::optional<ShapeHoverResult> ShapeInteraction::hoverSelected(Point point, const EditorViewState &view) const
{
    const auto *selected = view.selectionState.as<ShapeSelection>();
    const ShapeAnnotation *shape = selected ? findById(all<ShapeAnnotation>(), selected->id) : nullptr;
    if (!shape)
        return std::nullopt;
    if (const auto handle = m_hits.hitTestShapeHandle(point, shape->rect, m_hits.handleSize))
        return ShapeHoverResult::handle(*handle);
    if (m_hits.hitTestShapeBody(*shape, point, bodyTolerance))
        return ShapeHoverResult::movable();
    return std::nullopt;
}

bool ShapeInteraction::anyUnder(Point point, const std::optional<QUuid> &except) const
{
    return topmost<ShapeAnnotation>([&](const ShapeAnnotation &s) {
        return s.id != except && m_hits.hitTestShapeBody(s, point, bodyTolerance);
    }) != nullptr;
}

void ShapeInteraction::create(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<ShapeToolState>();
    if (!held)
        return;
    ShapeToolState shape = *held;
    shape.style = m_palette.shapeStyle();
    m_tools.activateShapeTool(shape.shapeType);
    m_tools.setShapeStyle(shape.style);
    m_tools.shapeStyleBag();
    shape.dragStartPoint = point;
    m_tools.setDrawingStartPoint(point);
    m_tools.setCurrentShapeId(QUuid::createUuid());
    m_tools.coordinator().beginDrawing(point);
    m_host.send(UpdateTool {shape});
}

void ShapeInteraction::shape(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<ShapeToolState>();
    if (!held)
        return;
    PluginEditorCoordinator &coordinator = m_tools.coordinator();
    coordinator.updateDrawing(point);
    const PluginAnnotationModelPtr &drawing = coordinator.drawingAnnotation();
    ShapeToolState shape = *held;
    shape.previewShape = drawing ? coordinator.shapeAnnotation(*drawing) : std::nullopt;
    m_host.send(UpdateTool {shape});
}

void ShapeInteraction::commit(const EditorViewState &view)
{
    const auto *held = view.toolState.as<ShapeToolState>();
    if (!held)
        return;
    const QList<ShapeAnnotation> &shapes = all<ShapeAnnotation>();
    const auto committed = m_tools.commitShape(shapes);
    if (committed != shapes)
        m_document.updateShapes(committed);
    ShapeToolState shape = *held;
    shape.previewShape.reset();
    shape.dragStartPoint.reset();
    m_host.send(UpdateTool {shape});
}

void ShapeInteraction::restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection)
{
    const auto *shape = selection.as<ShapeSelection>();
    const auto *props = style.as<ShapeStyleProperties>();
    if (!shape || !props)
        return;
    const QList<ShapeAnnotation> &shapes = all<ShapeAnnotation>();
    const auto restyled = mapById(shapes, shape->id, [&](ShapeAnnotation &s) { s.style = *props; });
    if (restyled != shapes)
        m_document.updateShapes(restyled);
    m_tools.setShapeStyle(*props);
}

} // namespace framelark
