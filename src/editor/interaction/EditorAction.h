#pragma once

#include "core/Geometry.h"
#include "editor/model/AnnotationHover.h"
#include "editor/model/AnnotationStyle.h"
#include "editor/model/AnnotationSelectionState.h"
#include "editor/model/ArrowVariant.h"
#include "editor/model/Cursor.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/SnapGuide.h"
#include "editor/model/ToolState.h"
#include "editor/model/ToolType.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace framelark {

// Everything that changes an open editor's view state: views, keys, the
// style palette, the pointer handlers and the editor's own background work
// build one and hand it to the view model, which reduces it over the view
// state (ActionReducer). A plain value with exact equality (points and sizes
// compare as exact numbers, lists element by element).
namespace EditorActions {

struct SelectTool {
    ToolType tool = ToolType::select;
    bool operator==(const SelectTool &) const = default;
};
struct SetArrowVariant {
    ArrowVariant variant = ArrowVariant::standard;
    bool operator==(const SetArrowVariant &) const = default;
};
struct UpdateStyle {
    AnnotationStyle style;
    bool operator==(const UpdateStyle &) const = default;
};
// The pointer took hold of an annotation of any kind, or let go: the
// selection becomes `selection`, with the drag the press starts on it
// (moving, resizing, a handle), or none.
struct SelectAnnotation {
    AnnotationSelectionState selection;
    bool operator==(const SelectAnnotation &) const = default;
};
// The active tool's state as the pointer leaves it: what it draws with,
// where its press began, what it held there and what it is drawing. Only
// the tool's own interaction builds one; the tool stays the one it is
// unless the pointer took hold of an annotation whose tool follows it.
struct UpdateTool {
    ToolState tool;
    bool operator==(const UpdateTool &) const = default;
};
struct TextCommitEdit {
    QUuid id;
    bool operator==(const TextCommitEdit &) const = default;
};
struct TextCancelEdit {
    QUuid id;
    bool operator==(const TextCancelEdit &) const = default;
};
struct UpdateAvailableSize {
    Size size;
    double devicePixelRatio = 1.0;
    bool operator==(const UpdateAvailableSize &) const = default;
};
// What lies under the pointer, and the cursor it shows there.
struct SetHover {
    Cursor currentCursor = Cursor::arrow;
    AnnotationHover hover;
    bool operator==(const SetHover &) const = default;
};
// The cursor a drag shows.
struct SetCursor {
    Cursor cursor = Cursor::arrow;
    bool operator==(const SetCursor &) const = default;
};
// The edges and centres a moved annotation snapped to, in the order found.
struct SetSnapGuides {
    std::vector<SnapGuide> guides;
    bool operator==(const SetSnapGuides &) const = default;
};
struct SetZoomLevel {
    double zoomLevel = 1;
    bool operator==(const SetZoomLevel &) const = default;
};
struct AutoRedactCompleted {
    QList<EffectAnnotation> effects;
    // The lines the effects stand for, one per effect (each effect covers
    // its line and a random way beyond it); none: the effects' own areas.
    QList<Rect> lines;
    bool operator==(const AutoRedactCompleted &) const = default;
};
struct AutoRedactFailed {
    QString message;
    bool operator==(const AutoRedactFailed &) const = default;
};
struct ClearSelection {
    bool operator==(const ClearSelection &) const = default;
};
// The release: the drag on the selection ends (see
// ActionReducer::endInteraction).
struct FinishInteraction {
    bool operator==(const FinishInteraction &) const = default;
};
struct ToggleSidePanel {
    bool operator==(const ToggleSidePanel &) const = default;
};
struct DeleteSelected {
    bool operator==(const DeleteSelected &) const = default;
};
// Escape while the pointer is held: the drag ends as at a release, what the
// tool was drawing goes, and a text being typed stays open.
struct CancelOperation {
    bool operator==(const CancelOperation &) const = default;
};
struct ZoomIn {
    bool operator==(const ZoomIn &) const = default;
};
struct ZoomOut {
    bool operator==(const ZoomOut &) const = default;
};
struct ZoomToFit {
    bool operator==(const ZoomToFit &) const = default;
};
struct ZoomToActualSize {
    bool operator==(const ZoomToActualSize &) const = default;
};
struct AutoRedactPii {
    bool operator==(const AutoRedactPii &) const = default;
};

} // namespace EditorActions

using EditorAction = std::variant<EditorActions::SelectTool, EditorActions::SetArrowVariant,
    EditorActions::UpdateStyle, EditorActions::SelectAnnotation, EditorActions::UpdateTool,
    EditorActions::TextCommitEdit, EditorActions::TextCancelEdit,
    EditorActions::UpdateAvailableSize, EditorActions::SetHover, EditorActions::SetCursor,
    EditorActions::SetSnapGuides, EditorActions::SetZoomLevel, EditorActions::AutoRedactCompleted,
    EditorActions::AutoRedactFailed, EditorActions::ClearSelection, EditorActions::FinishInteraction,
    EditorActions::ToggleSidePanel, EditorActions::DeleteSelected, EditorActions::CancelOperation,
    EditorActions::ZoomIn, EditorActions::ZoomOut, EditorActions::ZoomToFit, EditorActions::ZoomToActualSize,
    EditorActions::AutoRedactPii>;

// The action as text for the render trace: the case's name, then its
// payload in parentheses ("setZoomLevel(2)", "zoomIn").
QString describe(const EditorAction &action);

} // namespace framelark
