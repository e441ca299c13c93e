/*
 * Turns pointer gestures into edits of rectangles and ellipses. A press yields a Grip whose mode
 * keeps the press point and the shape as it was, and each drag step rebuilds the shape from that
 * snapshot, with moves snapped to the other shapes through SnapCalculator. create, shape and
 * commit drive the drawing tool's coordinator, publish a preview and write the finished shape to
 * the document.
 */
#include "editor/interaction/ShapeInteraction.h"

#include "editor/interaction/SnapCalculator.h"
#include "editor/model/EditorModifiers.h"
#include "editor/model/RectResizing.h"

namespace framelark {

using namespace EditorActions;

// Any click count starts a move; the press point and a copy of the shape become the origin that
// every later drag step is measured from.
ShapeInteraction::Grip ShapeInteraction::grip(const ShapeAnnotation &shape, Point point, int) const
{
    return {ShapeSelection {shape.id, ShapeInteractionMode::moving(shape.id, point, shape)}};
}

std::optional<ShapeInteraction::Grip> ShapeInteraction::gripHandle(const ShapeAnnotation &shape, Point point) const
{
    // handleSize serves as the tolerance, so a press within 12 points of a handle counts.
    const auto handle = m_hits.hitTestShapeHandle(point, shape.rect, m_hits.handleSize);
    if (!handle)
        return std::nullopt;
    return Grip {
        ShapeSelection {shape.id, ShapeInteractionMode::resizingRect(shape.id, *handle, point, shape.rect, shape)}};
}

bool ShapeInteraction::drag(Point p, Qt::KeyboardModifiers modifiers, const EditorViewState &view)
{
    const auto *shape = view.selectionState.as<ShapeSelection>();
    if (!shape)
        return false;
    if (const auto *moving = shape->mode.as<ShapeInteractionMode::Moving>()) {
        // The offset is taken from the press, not from the last step, and applied to the rect as
        // it was at the press: a press at (50,50) dragged to (70,45) moves the original rect by
        // (20,-5), however many steps came between.
        Rect r = moving->originalState.rect.translated(p.x - moving->startPoint.x, p.y - moving->startPoint.y);
        std::vector<SnapGuide> guides;
        // Holding alternateDragModifier skips snapping, and the empty guide list is still sent
        // below.
        if (!(modifiers & alternateDragModifier)) {
            QList<Rect> others;
            for (const ShapeAnnotation &s : all<ShapeAnnotation>()) {
                if (s.id != shape->id)
                    others.append(s.rect);
            }
            guides = SnapCalculator::guides(r, others, SnapCalculator::pullDistance);
            r = SnapCalculator::snap(r, guides);
        }
        // Only the rect changes; every other field comes from the snapshot taken at the press.
        replace(with(moving->originalState, &ShapeAnnotation::rect, r));
        m_host.send(SetCursor {Cursor::closedHand});
        m_host.send(SetSnapGuides {std::move(guides)});
        return true;
    }
    if (const auto *resizing = shape->mode.as<ShapeInteractionMode::ResizingRect>()) {
        // Rebuilt from the rect at the press on every step, like a move; resizes are not snapped.
        const Rect r = resizeByDrag(resizing->handle, resizing->originalRect, p, modifiers, minimumSide);
        replace(with(resizing->originalState, &ShapeAnnotation::rect, r));
        return true;
    }
    return false;
}

std::optional<ShapeHoverResult> ShapeInteraction::hoverSelected(Point point, const EditorViewState &view) const
{
    const ShapeAnnotation *shape = selectedIn(view);
    if (!shape)
        return std::nullopt;
    // Handles are tested before the outline, so a point near a corner that is also on the outline
    // reports the handle.
    if (const auto handle = m_hits.hitTestShapeHandle(point, shape->rect, m_hits.handleSize))
        return ShapeHoverResult::handle(*handle);
    if (hits(*shape, point))
        return ShapeHoverResult::movable();
    return std::nullopt;
}

bool ShapeInteraction::anyUnder(Point point, const std::optional<QUuid> &except) const
{
    // When `except` is empty, no QUuid equals it, so every shape counts.
    return topmost<ShapeAnnotation>([&](const ShapeAnnotation &s) { return s.id != except && hits(s, point); })
        != nullptr;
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
    // With no drawing on the coordinator the preview is cleared.
    shape.previewShape = drawing ? coordinator.shapeAnnotation(*drawing) : std::nullopt;
    m_host.send(UpdateTool {shape});
}

void ShapeInteraction::commit(const EditorViewState &view)
{
    const auto *held = view.toolState.as<ShapeToolState>();
    if (!held)
        return;
    const QList<ShapeAnnotation> &shapes = all<ShapeAnnotation>();
    // commitShape gets the current list and returns the list to store; the document is written
    // only when it differs.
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
    // Only the selected shape gets the new style; the tool keeps it too, so the next drawn shape
    // uses it.
    const auto restyled = mapById(shapes, shape->id, [&](ShapeAnnotation &s) { s.style = *props; });
    if (restyled != shapes)
        m_document.updateShapes(restyled);
    m_tools.setShapeStyle(*props);
}

} // namespace framelark
