#include "editor/interaction/AnnotationInteraction.h"

#include "editor/model/AnnotationLists.h"

namespace framelark {

bool LineInteraction::press(Point point, int, EditorViewState &view)
{
    const QList<LineAnnotation> &lines = m_document.state().lines;
    if (const auto *selected = view.selectionState.as<AnnotationSelectionState::Line>()) {
        if (const LineAnnotation *line = findById(lines, selected->id)) {
            if (const auto end = m_hits.hitTestLineHandle(*line, point)) {
                m_host.beginPointerGesture();
                view.selectionState
                    = AnnotationSelectionState::line(line->id, LineInteractionMode::resizing(line->id, *end, *line));
                return true;
            }
        }
    }
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!m_hits.hitTestLineBody(*line, point))
            continue;
        m_host.beginPointerGesture();
        view.selectionState
            = AnnotationSelectionState::line(line->id, LineInteractionMode::moving(line->id, point, *line));
        m_host.releaseEffectSelection();
        m_palette.setSelectionContext(SelectionContext::line(line->id));
        m_palette.setActiveToolType(ToolType::line);
        m_palette.setActiveStyle(AnnotationStyle::shape(line->style));
        m_palette.setShapeStyle(line->style.color, line->style.lineWidth, line->style.opacity);
        return true;
    }
    if (view.selectionState.is<AnnotationSelectionState::Line>())
        view.selectionState = AnnotationSelectionState::none();
    return false;
}

bool LineInteraction::drag(Point p, Qt::KeyboardModifiers, EditorViewState &view)
{
    const auto *line = view.selectionState.as<AnnotationSelectionState::Line>();
    if (!line)
        return false;
    std::optional<LineAnnotation> moved;
    if (const auto *moving = line->mode.as<LineInteractionMode::Moving>()) {
        moved = moving->originalState.translated(p.x - moving->startPoint.x, p.y - moving->startPoint.y);
    } else if (const auto *resizing = line->mode.as<LineInteractionMode::Resizing>()) {
        moved = resizing->originalState;
        (resizing->handle == LineHandlePosition::start ? moved->startPoint : moved->endPoint) = p;
    }
    if (!moved)
        return false;
    m_document.updateLines(mapById(m_document.state().lines, line->id, [&](LineAnnotation &l) { l = *moved; }));
    return true;
}

bool LineInteraction::release(EditorViewState &view)
{
    const auto *line = view.selectionState.as<AnnotationSelectionState::Line>();
    if (!line || line->mode.is<LineInteractionMode::Idle>())
        return false;
    m_host.endPointerGesture();
    view.selectionState = AnnotationSelectionState::line(line->id, LineInteractionMode::idle());
    return true;
}

bool LineInteraction::hover(Point, EditorViewState &) const
{
    return false;
}

} // namespace framelark
