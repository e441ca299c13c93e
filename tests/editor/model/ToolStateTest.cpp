/*
 * Checks ToolState, a value holding one per-tool state record. Cases without data compare by case
 * alone, while records compare by every field, including optional previews and saved annotations.
 * Fresh records start from each tool's default style, and toolType() maps each state back to its
 * ToolType. The three effect tools share one record type, which is told apart by the ToolType it
 * carries.
 */
#include "editor/model/ToolState.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(ToolStateTest, CasesWithoutStateCompareByCase)
{
    EXPECT_EQ(ToolState::select(), ToolState::select());
    // A default-constructed ToolState is the select case.
    EXPECT_EQ(ToolState {}, ToolState::select());
    EXPECT_NE(ToolState::select(), ToolState(EffectToolState {ToolType::spotlight}));
    // These two EffectToolStates differ only in the tool type they carry, so that type is
    // compared.
    EXPECT_NE(ToolState(EffectToolState {ToolType::obfuscate}), ToolState(EffectToolState {ToolType::highlight}));
    // Empty arrow and line states still differ, so the case held counts and not just the field
    // values.
    EXPECT_NE(ToolState(ArrowToolState {}), ToolState(LineToolState {}));
}

TEST(ToolStateTest, RecordsCompareEveryField)
{
    ShapeToolState ellipse;
    ellipse.shapeType = ShapeType::ellipse;
    EXPECT_NE(ToolState(ShapeToolState {}), ToolState(ellipse));

    ArrowToolState withPreview;
    ArrowAnnotation preview;
    preview.endPoint = {10, 10};
    withPreview.previewArrow = preview;
    EXPECT_NE(ToolState(ArrowToolState {}), ToolState(withPreview));
    ArrowToolState otherEnd = withPreview;
    // A change inside the optional preview makes the states differ, so the preview's contents are
    // compared and not only whether one is present.
    otherEnd.previewArrow->endPoint = {10, 11};
    EXPECT_NE(withPreview, otherEnd);
    ArrowToolState started = withPreview;
    started.dragStartPoint = Point {0, 0};
    EXPECT_NE(withPreview, started);

    TextToolState creating;
    creating.isCreating = true;
    EXPECT_NE(TextToolState {}, creating);

    CounterAnnotation counter;
    CounterToolState first;
    first.originalState = counter;
    CounterToolState second = first;
    // Changing the id inside originalState is enough to make two counter states unequal.
    second.originalState->id = QUuid::createUuid();
    EXPECT_NE(first, second);

    LineToolState line;
    line.style.opacity = 0.5;
    EXPECT_NE(LineToolState {}, line);
}

TEST(ToolStateTest, FreshStatesStartFromTheSharedStyles)
{
    EXPECT_EQ(ArrowToolState {}.style, ArrowStyleProperties::defaultStyle());
    EXPECT_EQ(ArrowToolState {}.variant, ArrowVariant::standard);
    EXPECT_EQ(ShapeToolState {}.style, ShapeStyleProperties::defaultStyle());
    // The line tool starts from the shape style defaults.
    EXPECT_EQ(LineToolState {}.style, ShapeStyleProperties::defaultStyle());
    EXPECT_EQ(CounterToolState {}.style, CounterStyleProperties::defaultStyle());
    EXPECT_EQ(CounterToolState {}.format, CounterFormat::arabic);
    EXPECT_EQ(TextToolState {}.style, TextStyleProperties::defaultStyle());
    EXPECT_FALSE(TextToolState {}.isCreating);
}

TEST(ToolStateTest, ToolTypeOfEachState)
{
    ShapeToolState ellipse;
    ellipse.shapeType = ShapeType::ellipse;
    const struct {
        ToolState state;
        ToolType tool;
    } cases[] = {
        {ToolState(ArrowToolState {}), ToolType::arrow},
        {ToolState(ShapeToolState {}), ToolType::rectangle},
        {ToolState(ellipse), ToolType::ellipse},
        {ToolState(LineToolState {}), ToolType::line},
        {ToolState(CounterToolState {}), ToolType::counter},
        {ToolState(TextToolState {}), ToolType::text},
        {ToolState::select(), ToolType::select},
        {ToolState(EffectToolState {ToolType::obfuscate}), ToolType::obfuscate},
        {ToolState(EffectToolState {ToolType::highlight}), ToolType::highlight},
        {ToolState(EffectToolState {ToolType::spotlight}), ToolType::spotlight},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.state.toolType(), c.tool) << rawValue(c.tool).toStdString();
}
