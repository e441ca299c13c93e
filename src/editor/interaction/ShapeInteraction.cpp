#include "editor/interaction/ShapeInteraction.h"

#include "editor/interaction/SnapCalculator.h"
#include "editor/model/EditorModifiers.h"
#include "editor/model/RectResizing.h"

namespace framelark {

bool ShapeInteraction::press(Point point, int, Qt::KeyboardModifiers, EditorViewState &view)
{
    if (const auto *selected = view.selectionState.as<ShapeSelection>()) {
        if (const ShapeAnnotation *shape = findById(all<ShapeAnnotation>(), selected->id)) {
            if (const auto handle = m_hits.hitTestShapeHandle(point, shape->rect, m_hits.handleSize)) {
                m_host.beginPointerGesture();
                view.selectionState = ShapeSelection {
                    shape->id, ShapeInteractionMode::resizingRect(shape->id, *handle, point, shape->rect, *shape)};
                return true;
            }
        }
    }
    if (const auto *shape = topmost<ShapeAnnotation>(
            [&](const ShapeAnnotation &s) { return m_hits.hitTestShapeBody(s, point, bodyTolerance); })) {
        m_host.beginPointerGesture();
        view.selectionState = ShapeSelection {shape->id, ShapeInteractionMode::moving(shape->id, point, *shape)};
        m_host.releaseEffectSelection();
        m_palette.setSelectionContext(SelectionContext::shape(shape->id, shape->shapeType));
        m_palette.setActiveToolType(shape->shapeType == ShapeType::rectangle ? ToolType::rectangle : ToolType::ellipse);
        m_palette.setActiveStyle(AnnotationStyle::shape(shape->style));
        m_palette.setShapeStyle(shape->style.color, shape->style.lineWidth, shape->style.opacity);
        return true;
    }
    if (view.selectionState.is<ShapeSelection>())
        view.selectionState = AnnotationSelectionState::none();
    return false;
}

bool ShapeInteraction::drag(Point p, Qt::KeyboardModifiers modifiers, EditorViewState &view)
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
        view.currentCursor = Cursor::closedHand;
        view.snapGuides = guides;
        m_host.storeViewState(view);
        return true;
    }
    if (const auto *resizing = shape->mode.as<ShapeInteractionMode::ResizingRect>()) {
        const Rect r = resizeByDrag(resizing->handle, resizing->originalRect, p, modifiers, minimumSide);
        replace(with(resizing->originalState, &ShapeAnnotation::rect, r));
        return true;
    }
    return false;
}

bool ShapeInteraction::release(EditorViewState &view)
{
    const auto *shape = view.selectionState.as<ShapeSelection>();
    if (!shape || shape->mode.is<ShapeInteractionMode::Idle>())
        return false;
    m_host.endPointerGesture();
    view.selectionState = ShapeSelection {shape->id, ShapeInteractionMode::idle()};
    view.snapGuides.clear();
    return true;
}

bool ShapeInteraction::hover(Point point, EditorViewState &view) const
{
    if (!anyUnder(point, std::nullopt))
        return false;
    view.hoverHandle.reset();
    view.currentCursor = Cursor::openHand;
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

void ShapeInteraction::create(Point point, Qt::KeyboardModifiers, EditorViewState &view)
{
    auto *shape = std::get_if<ShapeToolState>(&view.toolState.value);
    if (!shape)
        return;
    shape->style = m_palette.shapeStyle();
    m_tools.activateShapeTool(shape->shapeType);
    m_tools.setShapeStyle(shape->style);
    m_tools.shapeStyleBag();
    shape->dragStartPoint = point;
    m_tools.setDrawingStartPoint(point);
    m_tools.setCurrentShapeId(QUuid::createUuid());
    m_tools.coordinator().beginDrawing(point);
}

void ShapeInteraction::shape(Point point, Qt::KeyboardModifiers, EditorViewState &view)
{
    auto *shape = std::get_if<ShapeToolState>(&view.toolState.value);
    if (!shape)
        return;
    PluginEditorCoordinator &coordinator = m_tools.coordinator();
    coordinator.updateDrawing(point);
    const PluginAnnotationModelPtr &drawing = coordinator.drawingAnnotation();
    shape->previewShape = drawing ? coordinator.shapeAnnotation(*drawing) : std::nullopt;
}

void ShapeInteraction::commit(EditorViewState &view)
{
    auto *shape = std::get_if<ShapeToolState>(&view.toolState.value);
    if (!shape)
        return;
    const QList<ShapeAnnotation> &shapes = all<ShapeAnnotation>();
    const auto committed = m_tools.commitShape(shapes);
    if (committed != shapes)
        m_document.updateShapes(committed);
    shape->previewShape.reset();
    shape->dragStartPoint.reset();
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
