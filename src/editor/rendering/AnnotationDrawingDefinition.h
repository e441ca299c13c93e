#pragma once

#include "editor/rendering/AnnotationDrawing.h"

namespace framelark {

// Included by the file of each kind of annotation alone, which defines for
// its annotation type, in namespace framelark (static, so found here by the
// type of the annotation):
//
//   drawAnnotation(QPainter &, const Annotation &)      (not for effects)
//   addAnnotationChange(RepaintArea &, const QList<Annotation> &before, after)
//   paintOnCanvas(QPainter &, const QList<Annotation> &, const CanvasMarks &)
//   addCanvasMarks(MarksArea &, const QList<Annotation> &, const CanvasMarks &)
//   selectedAnnotationName(const QList<Annotation> &, const CanvasMarks &)
//
// and then instantiates AnnotationDrawing for it:
//
//   template struct AnnotationDrawing<Annotation>;
//
// The code that draws every kind sees only the declarations: a kind without
// its file leaves the program unlinked, never drawn in silence.

template<typename Annotation> void AnnotationDrawing<Annotation>::draw(QPainter &painter, const Annotation &annotation)
{
    if constexpr (drawnOverThePicture<Annotation>)
        drawAnnotation(painter, annotation);
}

template<typename Annotation>
void AnnotationDrawing<Annotation>::addChange(
    RepaintArea &area, const QList<Annotation> &before, const QList<Annotation> &after)
{
    addAnnotationChange(area, before, after);
}

template<typename Annotation>
void AnnotationDrawing<Annotation>::paint(
    QPainter &painter, const QList<Annotation> &annotations, const CanvasMarks &marks)
{
    paintOnCanvas(painter, annotations, marks);
}

template<typename Annotation>
void AnnotationDrawing<Annotation>::addMarks(
    MarksArea &area, const QList<Annotation> &annotations, const CanvasMarks &marks)
{
    addCanvasMarks(area, annotations, marks);
}

template<typename Annotation>
std::optional<QString> AnnotationDrawing<Annotation>::selectedName(
    const QList<Annotation> &annotations, const CanvasMarks &marks)
{
    return selectedAnnotationName(annotations, marks);
}

} // namespace framelark
