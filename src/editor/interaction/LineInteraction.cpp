#include "editor/interaction/LineInteraction.h"

namespace framelark {

using namespace EditorActions;

bool LineInteraction::press(Point point, int, Qt::KeyboardModifiers, const EditorViewState &view)
{
    if (const auto *selected = view.selectionState.as<LineSelection>()) {
        if (const LineAnnotation *line = findById(all<LineAnnotation>(), selected->id)) {
            if (const auto end = m_hits.hitTestLineHandle(*line, point)) {
                m_host.beginPointerGesture();
                m_host.send(SelectAnnotation {LineSelection {line->id, LineInteractionMode::resizing(line->id, *end, *line)}});
                return true;
            }
        }
    }
    if (const auto *line
        = topmost<LineAnnotation>([&](const LineAnnotation &l) { return m_hits.hitTestLineBody(l, point); })) {
        m_host.beginPointerGesture();
        m_host.send(SelectAnnotation {LineSelection {line->id, LineInteractionMode::moving(line->id, point, *line)}});
        m_host.releaseEffectSelection();
        m_palette.setSelectionContext(SelectionContext::of(line->id, ToolType::line));
        m_palette.setActiveToolType(ToolType::line);
        m_palette.setActiveStyle(AnnotationStyle::shape(line->style));
        m_palette.setShapeStyle(line->style.color, line->style.lineWidth, line->style.opacity);
        return true;
    }
    return false;
}

bool LineInteraction::drag(Point p, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *line = view.selectionState.as<LineSelection>();
    if (!line)
        return false;
    if (const auto *moving = line->mode.as<LineInteractionMode::Moving>()) {
        move(moving->originalState, moving->startPoint, p);
        return true;
    }
    if (const auto *resizing = line->mode.as<LineInteractionMode::Resizing>()) {
        LineAnnotation moved = resizing->originalState;
        (resizing->handle == LineHandlePosition::start ? moved.startPoint : moved.endPoint) = p;
        replace(moved);
        return true;
    }
    return false;
}

void LineInteraction::create(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<LineToolState>();
    if (!held)
        return;
    LineToolState line = *held;
    line.style = m_palette.shapeStyle();
    LineAnnotation preview;
    preview.startPoint = point;
    preview.endPoint = point;
    preview.style = line.style;
    line.dragStartPoint = point;
    line.previewLine = preview;
    m_host.send(UpdateTool {line});
}

void LineInteraction::shape(Point point, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *held = view.toolState.as<LineToolState>();
    if (!held || !held->dragStartPoint)
        return;
    LineToolState line = *held;
    LineAnnotation preview;
    preview.startPoint = *line.dragStartPoint;
    preview.endPoint = point;
    preview.style = line.style;
    line.previewLine = preview;
    m_host.send(UpdateTool {line});
}

void LineInteraction::commit(const EditorViewState &view)
{
    const auto *held = view.toolState.as<LineToolState>();
    if (!held)
        return;
    if (held->previewLine && distance(held->previewLine->startPoint, held->previewLine->endPoint) >= minimumLength)
        m_document.updateLines(all<LineAnnotation>() + QList<LineAnnotation> {*held->previewLine});
    LineToolState line = *held;
    line.previewLine.reset();
    line.dragStartPoint.reset();
    m_host.send(UpdateTool {line});
}

void LineInteraction::restyle(const AnnotationStyle &style, const AnnotationSelectionState &selection)
{
    const auto *line = selection.as<LineSelection>();
    const auto *props = style.as<ShapeStyleProperties>();
    if (!line || !props)
        return;
    const QList<LineAnnotation> &lines = all<LineAnnotation>();
    const auto restyled = mapById(lines, line->id, [&](LineAnnotation &l) { l.style = *props; });
    if (restyled != lines)
        m_document.updateLines(restyled);
}

} // namespace framelark
