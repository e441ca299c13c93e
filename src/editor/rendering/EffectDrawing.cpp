#include "editor/model/EffectAnnotation.h"
#include "editor/rendering/AnnotationDrawingDefinition.h"

#include <algorithm>
#include <iterator>

namespace framelark {

// The regions themselves are drawn into the picture by the filters; the
// canvas marks the one being drawn and the selected one.

static void addAnnotationChange(
    RepaintArea &area, const QList<EffectAnnotation> &before, const QList<EffectAnnotation> &after)
{
    // A spotlight dims the whole picture around it: one that comes, goes or
    // changes changes every pixel outside it too.
    const auto spotlights = [](const QList<EffectAnnotation> &effects) {
        QList<EffectAnnotation> found;
        std::copy_if(effects.cbegin(), effects.cend(), std::back_inserter(found),
            [](const EffectAnnotation &e) { return e.effectType == EffectType::spotlight; });
        return found;
    };
    if (spotlights(before) != spotlights(after)) {
        area.addEverything();
        return;
    }
    for (const auto *list : {&before, &after})
        for (const EffectAnnotation &effect : *list)
            area.add(effect.rect.toQRectF(), 2);
}

static void paintOnCanvas(QPainter &painter, const QList<EffectAnnotation> &effects, const CanvasMarks &marks)
{
    marks.inView(painter);
    if (const auto &effect = marks.previewEffect)
        CanvasChrome::drawEffectPreview(painter, marks.map, effect->rect, marks.accent);
    if (const auto *effect = findById(effects, marks.selectedEffectId))
        CanvasChrome::drawEffectSelection(painter, marks.map, effect->rect, marks.accent, marks.view.hover.of<EffectAnnotation>());
}

static void addCanvasMarks(MarksArea &area, const QList<EffectAnnotation> &effects, const CanvasMarks &marks)
{
    if (const auto &effect = marks.previewEffect)
        area.add(effect->rect.toQRectF(), 0);
    if (const auto *effect = findById(effects, marks.selectedEffectId))
        area.add(effect->rect.toQRectF(), 0);
}

static std::optional<QString> selectedAnnotationName(const QList<EffectAnnotation> &, const CanvasMarks &marks)
{
    return marks.selectedEffectId ? std::optional(QStringLiteral("effect")) : std::nullopt;
}

template struct AnnotationDrawing<EffectAnnotation>;

} // namespace framelark
