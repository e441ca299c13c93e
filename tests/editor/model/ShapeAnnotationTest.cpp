/*
 * Checks the value semantics of the shape and line model types. Annotations compare field by
 * field, and the related enums convert to and from raw values. The interaction modes compare both
 * by which case they are and by the data each case carries.
 */
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/LineHandlePosition.h"
#include "editor/model/LineInteractionMode.h"
#include "editor/model/ShapeInteractionMode.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(ShapeAnnotationTest, EqualityComparesEveryField)
{
    ShapeAnnotation rect {QUuid::createUuid(), {1, 2, 3, 4}, ShapeType::rectangle, {}};
    // ellipse is a copy of rect that differs only in shapeType, so the inequality shows shapeType
    // takes part in equality.
    ShapeAnnotation ellipse = rect;
    ellipse.shapeType = ShapeType::ellipse;
    EXPECT_NE(rect, ellipse);
    // rect was built with empty braces for its style, and it equals one built with
    // ShapeStyleProperties::defaultStyle(), so a value-initialised style is the default style.
    EXPECT_EQ(
        rect, (ShapeAnnotation {rect.id, {1, 2, 3, 4}, ShapeType::rectangle, ShapeStyleProperties::defaultStyle()}));

    const LineAnnotation line {QUuid::createUuid(), {0, 0}, {10, 5}, {}};
    // This line has the same id and the same two points, swapped. Start and end are compared in
    // order, not as an unordered pair.
    const LineAnnotation reversed {line.id, {10, 5}, {0, 0}, {}};
    EXPECT_NE(line, reversed);
    LineAnnotation thicker = line;
    thicker.style.lineWidth = 4;
    EXPECT_NE(line, thicker);
}

TEST(ShapeAnnotationTest, RawValues)
{
    // Raw value 1 maps to end, while 2 is out of range and gives nullopt rather than a clamped
    // case.
    EXPECT_EQ(fromRawValue<LineHandlePosition>(1), LineHandlePosition::end);
    EXPECT_EQ(fromRawValue<LineHandlePosition>(2), std::nullopt);
    EXPECT_EQ(fromRawValue<ShapeType>(QStringLiteral("ellipse")), ShapeType::ellipse);
    // String parsing is case sensitive: "Rectangle" with a capital does not match.
    EXPECT_EQ(fromRawValue<ShapeType>(QStringLiteral("Rectangle")), std::nullopt);
    EXPECT_EQ(allCases<ShapeType>().front(), ShapeType::rectangle);
}

TEST(ShapeAnnotationTest, DragModesCompareByCaseAndPayload)
{
    const ShapeAnnotation shape {QUuid::createUuid(), {0, 0, 10, 10}, ShapeType::rectangle, {}};
    const auto moving = ShapeInteractionMode::moving(shape.id, {1, 1}, shape);
    const auto resizing
        = ShapeInteractionMode::resizingRect(shape.id, HandlePosition::right, {1, 1}, shape.rect, shape);
    EXPECT_NE(moving, resizing);
    EXPECT_EQ(moving, ShapeInteractionMode::moving(shape.id, {1, 1}, shape));
    ShapeAnnotation moved = shape;
    moved.rect.x = 5;
    // moved differs from shape only in rect.x, so the annotation snapshot carried by a moving mode
    // is part of its comparison.
    EXPECT_NE(moving, ShapeInteractionMode::moving(shape.id, {1, 1}, moved));
    EXPECT_NE(resizing, ShapeInteractionMode::resizingRect(shape.id, HandlePosition::left, {1, 1}, shape.rect, shape));
    // A default-constructed mode equals idle(), as it also does for lines below.
    EXPECT_EQ(ShapeInteractionMode {}, ShapeInteractionMode::idle());

    const LineAnnotation line {QUuid::createUuid(), {0, 0}, {10, 5}, {}};
    EXPECT_NE(LineInteractionMode::resizing(line.id, LineHandlePosition::start, line),
        LineInteractionMode::resizing(line.id, LineHandlePosition::end, line));
    EXPECT_NE(LineInteractionMode::moving(line.id, {0, 0}, line), LineInteractionMode::idle());
    EXPECT_EQ(LineInteractionMode {}, LineInteractionMode::idle());
}
