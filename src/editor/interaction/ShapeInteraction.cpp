#include "editor/interaction/AnnotationInteraction.h"

#include "editor/interaction/EditorViewModel.h"
#include "editor/interaction/SnapCalculator.h"
#include "editor/model/AnnotationLists.h"
#include "editor/model/EditorModifiers.h"
#include "editor/model/RectResizing.h"

#include <algorithm>

namespace framelark {

namespace {

constexpr double bodyTolerance = EditorViewModel::shapeBodyTolerance;

} // namespace

bool ShapeInteraction::press(Point point, int, EditorViewState &view)
{
    const QList<ShapeAnnotation> &shapes = m_document.state().shapes;
    if (const auto *selected = view.selectionState.as<AnnotationSelectionState::Shape>()) {
        if (const ShapeAnnotation *shape = findById(shapes, selected->id)) {
            if (const auto handle = m_hits.hitTestShapeHandle(point, shape->rect, m_hits.handleSize)) {
                m_host.beginPointerGesture();
                view.selectionState = AnnotationSelectionState::shape(
                    shape->id, ShapeInteractionMode::resizingRect(shape->id, *handle, point, shape->rect, *shape));
                return true;
            }
        }
    }
    for (auto shape = shapes.crbegin(); shape != shapes.crend(); ++shape) {
        if (!m_hits.hitTestShapeBody(*shape, point, bodyTolerance))
            continue;
        m_host.beginPointerGesture();
        view.selectionState
            = AnnotationSelectionState::shape(shape->id, ShapeInteractionMode::moving(shape->id, point, *shape));
        m_host.releaseEffectSelection();
        m_palette.setSelectionContext(SelectionContext::shape(shape->id, shape->shapeType));
        m_palette.setActiveToolType(shape->shapeType == ShapeType::rectangle ? ToolType::rectangle : ToolType::ellipse);
        m_palette.setActiveStyle(AnnotationStyle::shape(shape->style));
        m_palette.setShapeStyle(shape->style.color, shape->style.lineWidth, shape->style.opacity);
        return true;
    }
    if (view.selectionState.is<AnnotationSelectionState::Shape>())
        view.selectionState = AnnotationSelectionState::none();
    return false;
}

bool ShapeInteraction::drag(Point p, Qt::KeyboardModifiers modifiers, EditorViewState &view)
{
    const auto *shape = view.selectionState.as<AnnotationSelectionState::Shape>();
    if (!shape)
        return false;
    const QList<ShapeAnnotation> &shapes = m_document.state().shapes;
    if (const auto *moving = shape->mode.as<ShapeInteractionMode::Moving>()) {
        Rect r = moving->originalState.rect.translated(p.x - moving->startPoint.x, p.y - moving->startPoint.y);
        std::vector<SnapGuide> guides;
        if (!(modifiers & alternateDragModifier)) {
            QList<Rect> others;
            for (const ShapeAnnotation &s : shapes) {
                if (s.id != shape->id)
                    others.append(s.rect);
            }
            guides = SnapCalculator::guides(r, others, SnapCalculator::pullDistance);
            r = SnapCalculator::snap(r, guides);
        }
        m_document.updateShapes(mapById(shapes, shape->id, [&](ShapeAnnotation &s) {
            s = moving->originalState;
            s.rect = r;
        }));
        view.currentCursor = Cursor::closedHand;
        view.snapGuides = guides;
        m_host.storeViewState(view);
        return true;
    }
    if (const auto *resizing = shape->mode.as<ShapeInteractionMode::ResizingRect>()) {
        const Rect r
            = resizeByDrag(resizing->handle, resizing->originalRect, p, modifiers, EditorViewModel::minimumShapeSide);
        m_document.updateShapes(mapById(shapes, shape->id, [&](ShapeAnnotation &s) {
            s = resizing->originalState;
            s.rect = r;
        }));
        return true;
    }
    return false;
}

bool ShapeInteraction::release(EditorViewState &view)
{
    const auto *shape = view.selectionState.as<AnnotationSelectionState::Shape>();
    if (!shape || shape->mode.is<ShapeInteractionMode::Idle>())
        return false;
    m_host.endPointerGesture();
    view.selectionState = AnnotationSelectionState::shape(shape->id, ShapeInteractionMode::idle());
    view.snapGuides.clear();
    return true;
}

bool ShapeInteraction::hover(Point point, EditorViewState &view) const
{
    const QList<ShapeAnnotation> &shapes = m_document.state().shapes;
    if (std::any_of(shapes.crbegin(), shapes.crend(),
            [&](const ShapeAnnotation &s) { return m_hits.hitTestShapeBody(s, point, bodyTolerance); })) {
        view.hoverHandle.reset();
        view.currentCursor = Cursor::openHand;
        return true;
    }
    return false;
}

} // namespace framelark
