#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/plugins/PluginAnnotationCollection.h"
#include "editor/plugins/PluginRegistry.h"
#include "editor/plugins/PluginRenderService.h"
#include "editor/plugins/PropertyBag.h"

#include <QObject>

#include <memory>
#include <optional>

namespace framelark {

// Connects the editor's pointer to the tool plug-ins: while the user drags,
// the registry's active tool builds a plug-in annotation with the current
// style; a finished one big enough to keep is filed in the collection, from
// where it is converted into the document's own annotation. One drawing:
// activate a tool, resetCurrentStyle(), write style values into the bag,
// beginDrawing() on press, updateDrawing() per drag event, finishDrawing() on
// release. Points are passed through as given. Signals fire only on a real
// change. Main thread only.
class PluginEditorCoordinator : public QObject
{
    Q_OBJECT
public:
    // A drawing is kept when its bounding rectangle is wider or taller than
    // this.
    static constexpr double minimumDrawingExtent = 5;

    // Registers the built-in tools when the registry holds no plug-in yet,
    // so that they are registered once however many coordinators are made.
    explicit PluginEditorCoordinator(PluginRegistry &registry, QObject *parent = nullptr);

    PluginRegistry &registry() const { return m_registry; }
    PluginAnnotationCollection &annotations() const { return *m_annotations; }
    const PluginRenderService &renderService() const { return m_renderService; }

    // The drawing in progress, rebuilt as a new model on every pointer event.
    const PluginAnnotationModelPtr &drawingAnnotation() const { return m_drawingAnnotation; }
    const std::optional<Point> &drawingStartPoint() const { return m_drawingStartPoint; }
    // The active tool's style, handed to every model it builds.
    const std::shared_ptr<PropertyBag> &currentStyle() const { return m_currentStyle; }

    // A new bag of the active tool's defaults, or none without an active
    // registered tool.
    void resetCurrentStyle();

    // Starts (or restarts) a drawing at `point`. The start point is kept even
    // when no tool is active; then no model is built.
    void beginDrawing(Point point);
    void updateDrawing(Point point);
    // Files the drawing's model when it is big enough, selects it, and ends
    // the drawing.
    void finishDrawing();
    // Ends the drawing without filing anything.
    void cancelDrawing();

    // An arrow model as the document's arrow: a fresh id, the bag's colour,
    // width, head size and opacity (fancy arrows 1.5 x wider, 1.3 x the head),
    // a curved arrow with its default curve. None for another model.
    std::optional<ArrowAnnotation> arrowAnnotation(const PluginAnnotationModel &model) const;
    // A rectangle or ellipse model as the document's shape, with the
    // geometry's id. None for another model.
    std::optional<ShapeAnnotation> shapeAnnotation(const PluginAnnotationModel &model) const;

signals:
    void drawingAnnotationChanged();
    void drawingStartPointChanged();
    void currentStyleChanged();

private:
    PluginAnnotationModelPtr createAnnotation(const AnnotationToolPlugin &plugin, Point from, Point to) const;
    void setDrawingAnnotation(const PluginAnnotationModelPtr &model);
    void setDrawingStartPoint(const std::optional<Point> &point);

    PluginRegistry &m_registry;
    PluginAnnotationCollection *m_annotations;
    PluginRenderService m_renderService;
    PluginAnnotationModelPtr m_drawingAnnotation;
    std::optional<Point> m_drawingStartPoint;
    std::shared_ptr<PropertyBag> m_currentStyle;
};

} // namespace framelark
