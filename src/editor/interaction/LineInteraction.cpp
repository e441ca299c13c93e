/*
 * Turns the pointer into line edits. A grip on the stroke starts a move and a grip on an end
 * starts a resize; each is kept in the LineSelection's mode together with the line as it was at
 * the press. Each drag rebuilds the line from that original rather than from the last event. While
 * the line tool draws, its preview lives in the LineToolState sent through the host, and only
 * commit adds it to the document.
 */
#include "editor/interaction/LineInteraction.h"

namespace framelark {

using namespace EditorActions;

LineInteraction::Grip LineInteraction::grip(const LineAnnotation &line, Point point, int) const
{
    // The press point and the original line are kept, and each drag's offset is measured from
    // them.
    return {LineSelection {line.id, LineInteractionMode::moving(line.id, point, line)}};
}

std::optional<LineInteraction::Grip> LineInteraction::gripHandle(const LineAnnotation &line, Point point) const
{
    const auto end = m_hits.hitTestLineHandle(line, point);
    if (!end)
        return std::nullopt;
    return Grip {LineSelection {line.id, LineInteractionMode::resizing(line.id, *end, line)}};
}

bool LineInteraction::drag(Point p, Qt::KeyboardModifiers, const EditorViewState &view)
{
    const auto *line = view.selectionState.as<LineSelection>();
    if (!line)
        return false;
    if (const auto *moving = line->mode.as<LineInteractionMode::Moving>()) {
        // move gets the original line and the press point, so repeated drag events do not add up
        // their offsets.
        move(moving->originalState, moving->startPoint, p);
        return true;
    }
    if (const auto *resizing = line->mode.as<LineInteractionMode::Resizing>()) {
        // Only the gripped end follows the pointer; the other end stays where it was at the press.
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
    // The palette's stroke is taken once at the press, and shape reuses it for the whole drag.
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
    // Without a start point from create, shape does nothing.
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
    // A line shorter than 5 points, such as a click without a drag, is dropped, but the preview
    // and start point are still cleared below.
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
    // Restyling with the style the line already has leaves the list equal, so nothing is written.
    if (restyled != lines)
        m_document.updateLines(restyled);
}

} // namespace framelark
