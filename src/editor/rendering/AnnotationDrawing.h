#pragma once

#include "editor/model/AnnotationLists.h"
#include "editor/model/EditorViewState.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/rendering/CanvasChrome.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QUuid>

#include <optional>
#include <type_traits>

class QPainter;
class QPainterPath;

namespace framelark {

struct ShapeStyleProperties;

// Where a change of the document changes pixels, in image points: the boxes
// added, each grown by what strokes and antialiasing reach beyond it, or
// everything.
class RepaintArea
{
public:
    void add(const QRectF &box, double margin)
    {
        m_area |= box.normalized().adjusted(-margin, -margin, margin, margin);
    }
    void addEverything() { m_everything = true; }

    // None when everything changes.
    std::optional<QRectF> area() const { return m_everything ? std::nullopt : std::optional(m_area); }

private:
    QRectF m_area;
    bool m_everything = false;
};

// What the editor's canvas shows beside the document, as each kind needs it
// to draw its marks: the selection's outlines and handles, what is being
// drawn, hover marks. Annotations are drawn in image points, marks in view
// pixels.
struct CanvasMarks {
    const EditorViewState &view;
    CanvasChrome::Mapping map;
    QColor accent;
    // The canvas, in view pixels.
    QRectF bounds;
    // The handle of the selected shape under the pointer.
    std::optional<HandlePosition> shapeHoverHandle;
    // The text whose editor lies over it.
    std::optional<QUuid> editingTextId;
    // The region selected and the one being drawn, which the effect tools
    // keep themselves.
    std::optional<QUuid> selectedEffectId;
    std::optional<EffectAnnotation> previewEffect;

    void inImage(QPainter &painter) const;
    void inView(QPainter &painter) const;
    // Each annotation with `draw(painter, annotation)` in image points and,
    // over the one of id `selected`, `drawSelection(annotation)` in view
    // pixels.
    template<typename Annotation, typename Draw, typename DrawSelection>
    void paintEach(QPainter &painter, const QList<Annotation> &annotations, const std::optional<QUuid> &selected,
        Draw draw, DrawSelection drawSelection) const
    {
        for (const Annotation &annotation : annotations) {
            inImage(painter);
            draw(painter, annotation);
            if (annotation.id == selected) {
                inView(painter);
                drawSelection(annotation);
            }
        }
    }
    // A stroke being drawn: dashed, at 0.7 whatever its style's opacity.
    void strokePreview(QPainter &painter, const QPainterPath &path, ShapeStyleProperties style) const;
};

// Where the canvas's marks lie, in view pixels: the image boxes added, each
// grown by what its strokes reach beyond it.
class MarksArea
{
public:
    explicit MarksArea(const CanvasChrome::Mapping &map)
        : m_map(map)
    { }

    void add(const QRectF &box, double margin);
    const QRectF &area() const { return m_area; }

private:
    CanvasChrome::Mapping m_map;
    QRectF m_area;
};

// How one kind of annotation is drawn: in the final picture, on the editor's
// canvas with its marks, and where a change of it or its marks reaches. The
// drawing of the document and the canvas walk the table of kinds and ask
// each here, without naming it; each kind answers in its own file (see
// AnnotationDrawingDefinition.h).
template<typename Annotation> struct AnnotationDrawing {
    // The annotation in image points, as the final picture shows it.
    static void draw(QPainter &painter, const Annotation &annotation);
    // Adds where the pixels differ once the kind's list went from `before`
    // to `after` (which differ).
    static void addChange(RepaintArea &area, const QList<Annotation> &before, const QList<Annotation> &after);
    // The kind's annotations as the canvas shows them, each with the marks of
    // its selection over it, then what is being drawn with the kind's tool.
    static void paint(QPainter &painter, const QList<Annotation> &annotations, const CanvasMarks &marks);
    // Adds where those marks lie.
    static void addMarks(MarksArea &area, const QList<Annotation> &annotations, const CanvasMarks &marks);
    // The kind's name in the render trace ("arrow") when one of its
    // annotations is selected.
    static std::optional<QString> selectedName(const QList<Annotation> &annotations, const CanvasMarks &marks);
};

// The annotation of `list` with `id`; none without an id.
template<typename Annotation> const Annotation *findById(const QList<Annotation> &list, const std::optional<QUuid> &id)
{
    return id ? findById(list, *id) : nullptr;
}

// The type of the annotations of a kind of the table of kinds.
template<typename Kind> using AnnotationOf = typename std::remove_cvref_t<Kind>::Annotation;

// The effects are drawn into the picture itself by the filters, under every
// other kind; the others lie over it.
template<typename Annotation> inline constexpr bool drawnOverThePicture = !std::is_same_v<Annotation, EffectAnnotation>;

} // namespace framelark
