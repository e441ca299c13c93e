#pragma once

#include "core/Geometry.h"
#include "editor/model/AnnotationStyle.h"
#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowHandlePosition.h"
#include "editor/model/ArrowVariant.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/HandlePosition.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/ShapeType.h"
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextStyleProperties.h"
#include "editor/model/ToolType.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace framelark {

// Everything that may change an open editor's view state, other than the
// pointer handlers: views, keys, the style palette and the editor's own
// background work build one and hand it to EditorViewModel::dispatch(). A
// plain value with exact equality (points and sizes compare as exact
// numbers, lists element by element).
namespace EditorActions {

struct SelectTool {
    ToolType tool = ToolType::select;
    bool operator==(const SelectTool &) const = default;
};
struct SetArrowVariant {
    ArrowVariant variant = ArrowVariant::standard;
    bool operator==(const SetArrowVariant &) const = default;
};
struct SetShapeType {
    ShapeType shapeType = ShapeType::rectangle;
    bool operator==(const SetShapeType &) const = default;
};
struct UpdateStyle {
    AnnotationStyle style;
    bool operator==(const UpdateStyle &) const = default;
};
struct SelectArrow {
    QUuid id;
    bool operator==(const SelectArrow &) const = default;
};
struct SelectShape {
    QUuid id;
    bool operator==(const SelectShape &) const = default;
};
struct SelectCounter {
    QUuid id;
    bool operator==(const SelectCounter &) const = default;
};
struct SelectEffect {
    QUuid id;
    bool operator==(const SelectEffect &) const = default;
};
// The pointer reaches the view model through its handlers; these five
// actions change nothing anywhere.
struct MouseDown {
    Point point;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1;
    bool operator==(const MouseDown &) const = default;
};
struct MouseDrag {
    Point to;
    Point from;
    bool operator==(const MouseDrag &) const = default;
};
struct MouseUp {
    Point point;
    bool operator==(const MouseUp &) const = default;
};
struct MouseMoved {
    Point point;
    bool operator==(const MouseMoved &) const = default;
};
struct RightClick {
    Point point;
    bool operator==(const RightClick &) const = default;
};
struct StartArrowMove {
    QUuid arrowId;
    Point startPoint;
    ArrowAnnotation originalState;
    bool operator==(const StartArrowMove &) const = default;
};
struct StartArrowHandleDrag {
    QUuid arrowId;
    ArrowHandlePosition handle = ArrowHandlePosition::start;
    Point startPoint;
    ArrowAnnotation originalState;
    bool operator==(const StartArrowHandleDrag &) const = default;
};
struct UpdateArrowPreview {
    std::optional<ArrowAnnotation> arrow;
    bool operator==(const UpdateArrowPreview &) const = default;
};
struct StartShapeMove {
    QUuid shapeId;
    Point startPoint;
    ShapeAnnotation originalState;
    bool operator==(const StartShapeMove &) const = default;
};
struct StartShapeResize {
    QUuid shapeId;
    HandlePosition handle = HandlePosition::topLeft;
    Point startPoint;
    Rect originalRect;
    ShapeAnnotation originalState;
    bool operator==(const StartShapeResize &) const = default;
};
struct UpdateShapePreview {
    std::optional<ShapeAnnotation> shape;
    bool operator==(const UpdateShapePreview &) const = default;
};
struct StartCounterMove {
    QUuid counterId;
    Point startPoint;
    CounterAnnotation originalState;
    bool operator==(const StartCounterMove &) const = default;
};
struct SelectText {
    QUuid id;
    bool operator==(const SelectText &) const = default;
};
struct StartTextMove {
    QUuid textId;
    Point startPoint;
    TextAnnotation originalState;
    bool operator==(const StartTextMove &) const = default;
};
struct TextUpdateContent {
    QUuid id;
    QString text;
    bool operator==(const TextUpdateContent &) const = default;
};
struct TextUpdateStyle {
    QUuid id;
    TextStyleProperties style;
    bool operator==(const TextUpdateStyle &) const = default;
};
struct TextCommitEdit {
    QUuid id;
    bool operator==(const TextCommitEdit &) const = default;
};
struct TextCancelEdit {
    QUuid id;
    bool operator==(const TextCancelEdit &) const = default;
};
struct TextEnterEdit {
    QUuid id;
    bool operator==(const TextEnterEdit &) const = default;
};
struct UpdateAvailableSize {
    Size size;
    double devicePixelRatio = 1.0;
    bool operator==(const UpdateAvailableSize &) const = default;
};
struct SetHoverHandle {
    std::optional<HandlePosition> handle;
    bool operator==(const SetHoverHandle &) const = default;
};
struct SetHoverArrowHandle {
    std::optional<ArrowHandlePosition> handle;
    bool operator==(const SetHoverArrowHandle &) const = default;
};
// A key's characters; one of the tools' letters switches to that tool.
struct ToolShortcut {
    QString characters;
    bool operator==(const ToolShortcut &) const = default;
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
struct FinishInteraction {
    bool operator==(const FinishInteraction &) const = default;
};
struct ToggleSidePanel {
    bool operator==(const ToggleSidePanel &) const = default;
};
struct DeleteSelected {
    bool operator==(const DeleteSelected &) const = default;
};
struct SetCursor {
    bool operator==(const SetCursor &) const = default;
};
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
    EditorActions::SetShapeType, EditorActions::UpdateStyle, EditorActions::SelectArrow, EditorActions::SelectShape,
    EditorActions::SelectCounter, EditorActions::SelectEffect, EditorActions::MouseDown, EditorActions::MouseDrag,
    EditorActions::MouseUp, EditorActions::MouseMoved, EditorActions::RightClick, EditorActions::StartArrowMove,
    EditorActions::StartArrowHandleDrag, EditorActions::UpdateArrowPreview, EditorActions::StartShapeMove,
    EditorActions::StartShapeResize, EditorActions::UpdateShapePreview, EditorActions::StartCounterMove,
    EditorActions::SelectText, EditorActions::StartTextMove, EditorActions::TextUpdateContent,
    EditorActions::TextUpdateStyle, EditorActions::TextCommitEdit, EditorActions::TextCancelEdit,
    EditorActions::TextEnterEdit, EditorActions::UpdateAvailableSize, EditorActions::SetHoverHandle,
    EditorActions::SetHoverArrowHandle, EditorActions::ToolShortcut, EditorActions::SetZoomLevel,
    EditorActions::AutoRedactCompleted, EditorActions::AutoRedactFailed, EditorActions::ClearSelection,
    EditorActions::FinishInteraction, EditorActions::ToggleSidePanel, EditorActions::DeleteSelected,
    EditorActions::SetCursor, EditorActions::CancelOperation, EditorActions::ZoomIn, EditorActions::ZoomOut,
    EditorActions::ZoomToFit, EditorActions::ZoomToActualSize, EditorActions::AutoRedactPii>;

// The action as text for the render trace: the case's name, then its
// payload in parentheses ("setZoomLevel(2)", "zoomIn").
QString describe(const EditorAction &action);

} // namespace framelark
