/*
 * Checks PluginToolAdapter, which drives a coordinator on the shared registry and turns finished
 * drawings into committed arrow, shape and counter values. It also writes the editor's arrow,
 * shape and counter styles into the active tool's property bag. A commit takes the existing list
 * and returns it either with the new annotation appended or unchanged when the drawing is too
 * small. In both cases the coordinator's model is removed and the drawing state is cleared. Static
 * helpers number new counters and renumber existing ones by creation time.
 */
#include "editor/plugins/PluginToolAdapter.h"
#include "editor/plugins/PropertyKeys.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

struct Fixture {
    PluginRegistry registry;
    PluginToolAdapter adapter {registry};

    // The order matters. The bag must exist before arrowStyleBag can write the adapter's arrow
    // style into it, and the start point and shape id are set before the drawing begins so that
    // the commit can clear them.
    void startArrow(Point from)
    {
        registry.activate(QStringLiteral("arrow"));
        adapter.coordinator().resetCurrentStyle();
        adapter.arrowStyleBag();
        adapter.setDrawingStartPoint(from);
        adapter.setCurrentShapeId(QUuid::createUuid());
        adapter.coordinator().beginDrawing(from);
    }

    // Returns the given arrows, plus the new one if it is long enough.
    QList<ArrowAnnotation> drawArrow(Point from, Point to, const QList<ArrowAnnotation> &arrows = {})
    {
        startArrow(from);
        adapter.coordinator().updateDrawing(to);
        return adapter.commitArrow(arrows);
    }
};

CounterAnnotation counter(qint64 number, qint64 createdAtSeconds)
{
    CounterAnnotation c;
    c.number = number;
    // Times are whole seconds in UTC, so counters compare by the seconds given here and nothing
    // else.
    c.createdAt = QDateTime::fromSecsSinceEpoch(createdAtSeconds, QTimeZone::utc());
    return c;
}

} // namespace

// Widths up to 20 pass through unchanged with their heads. Fancy turns 20 and 80 into 30 and 104.
// A width of 25 falls back to the tool's 3 and 20.
TEST(PluginToolAdapterTest, ACommittedArrowCarriesTheStyleWrittenIntoItsBag)
{
    // The palette's four widths and the heads that come with them, and the
    // default style (15 / 60).
    const struct {
        ArrowVariant variant;
        double lineWidth;
        double headSize;
        double committedWidth;
        double committedHead;
    } cases[] = {
        {ArrowVariant::standard, 5, 20, 5, 20},
        {ArrowVariant::standard, 10, 40, 10, 40},
        {ArrowVariant::standard, 15, 60, 15, 60},
        {ArrowVariant::standard, 20, 80, 20, 80},
        {ArrowVariant::doubleHeaded, 20, 80, 20, 80},
        // Fancy arrows are drawn larger than the palette says.
        {ArrowVariant::fancy, 20, 80, 30, 104},
        // Beyond what the palette offers the tool's own values apply.
        {ArrowVariant::standard, 25, 90, 3, 20},
    };
    for (const auto &c : cases) {
        Fixture f;
        ArrowStyleProperties style = ArrowStyleProperties::defaultStyle();
        style.color = Color::systemBlue();
        style.lineWidth = c.lineWidth;
        style.headSize = c.headSize;
        style.opacity = 0.8;
        // Only stored here; startArrow's call to arrowStyleBag is what writes it into the new bag.
        f.adapter.setArrowStyle(style);
        f.adapter.setArrowVariant(c.variant);
        const auto arrows = f.drawArrow({10, 10}, {200, 120});
        ASSERT_EQ(arrows.size(), 1) << c.lineWidth;
        EXPECT_EQ(arrows[0].variant, c.variant);
        EXPECT_EQ(arrows[0].style.lineWidth, c.committedWidth) << c.lineWidth;
        EXPECT_EQ(arrows[0].style.headSize, c.committedHead) << c.lineWidth;
        EXPECT_EQ(arrows[0].style.opacity, 0.8);
        EXPECT_EQ(arrows[0].style.color, Color::systemBlue());
        // The drawing is over and its model gone.
        EXPECT_TRUE(f.adapter.coordinator().annotations().annotations().isEmpty());
        // The commit cleared the start point and shape id that startArrow set.
        EXPECT_FALSE(f.adapter.drawingStartPoint());
        EXPECT_FALSE(f.adapter.currentShapeId());
    }
}

// An arrow is kept when its length from start to end is at least 5. From (10,10), (14.99,10) is
// 4.99 long and dropped, while (15,10) is exactly 5 and kept. (13,14) is also 5, from the sides 3
// and 4. The counts include the one existing arrow.
TEST(PluginToolAdapterTest, ArrowsShorterThanFivePointsAreDropped)
{
    const ArrowAnnotation existing;
    const struct {
        Point to;
        qsizetype count;
    } cases[] = {
        {{10, 10}, 1}, // a click
        {{14.99, 10}, 1},
        {{15, 10}, 2},
        {{13, 14}, 2}, // 3-4-5
    };
    for (const auto &c : cases) {
        Fixture f;
        EXPECT_EQ(f.drawArrow({10, 10}, c.to, {existing}).size(), c.count) << c.to.x << "," << c.to.y;
        // Kept by the coordinator or not, the model never stays behind.
        EXPECT_TRUE(f.adapter.coordinator().annotations().annotations().isEmpty());
    }
}

TEST(PluginToolAdapterTest, StyleBagsAreWrittenOnlyIntoABagThatExists)
{
    Fixture f;
    // With no active tool there is no bag, and writing the arrow style creates none.
    f.adapter.arrowStyleBag();
    EXPECT_FALSE(f.adapter.coordinator().currentStyle());

    // The shape style is stored first; activating the tool then writes it into the tool's new bag.
    f.adapter.setShapeStyle({Color::systemGreen(), 30, 0.5});
    f.adapter.activateShapeTool(ShapeType::ellipse);
    EXPECT_EQ(f.registry.activeToolID(), QStringLiteral("ellipse"));
    const auto &bag = *f.adapter.coordinator().currentStyle();
    EXPECT_EQ(bag.color(PropertyKeys::strokeColor, Color::black()), Color::systemGreen());
    // 30 lies beyond the tool's 20: the default stays, the rest is written.
    EXPECT_EQ(bag.number(PropertyKeys::strokeWidth), 3.0);
    EXPECT_EQ(bag.number(PropertyKeys::opacity), 0.5);

    f.registry.activate(QStringLiteral("counter"));
    f.adapter.coordinator().resetCurrentStyle();
    // The counter size of 50 is written into the bag.
    f.adapter.setCounterStyle({Color::systemBlue(), Color::black(), 50, 9});
    f.adapter.setCounterFormat(CounterFormat::roman);
    f.adapter.counterStyleBag();
    const auto &counterBag = *f.adapter.coordinator().currentStyle();
    EXPECT_EQ(counterBag.color(PropertyKeys::counterColor, Color::white()), Color::systemBlue());
    EXPECT_EQ(counterBag.color(PropertyKeys::counterTextColor, Color::white()), Color::black());
    EXPECT_EQ(counterBag.number(PropertyKeys::counterSize), 50.0);
    // The format is stored as its text name.
    EXPECT_EQ(counterBag.text(PropertyKeys::counterFormat), QStringLiteral("roman"));
}

// Shapes commit the box as drawn. From (10,10) to (14,13) the box is only 4 by 3 and is dropped;
// to (60,40) it is 50 by 30 and kept.
TEST(PluginToolAdapterTest, ShapesAreCommittedAsDrawnAndTinyOnesDropped)
{
    const struct {
        ShapeType type;
        Point to;
        qsizetype count;
    } cases[] = {
        {ShapeType::rectangle, {14, 13}, 0},
        {ShapeType::rectangle, {60, 40}, 1},
        {ShapeType::ellipse, {60, 40}, 1},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.adapter.activateShapeTool(c.type);
        f.adapter.coordinator().beginDrawing({10, 10});
        f.adapter.coordinator().updateDrawing(c.to);
        const auto shapes = f.adapter.commitShape({});
        ASSERT_EQ(shapes.size(), c.count);
        if (c.count) {
            EXPECT_EQ(shapes[0].shapeType, c.type);
            EXPECT_EQ(shapes[0].rect, (Rect {10, 10, 50, 30}));
        }
        EXPECT_TRUE(f.adapter.coordinator().annotations().annotations().isEmpty());
    }
    // An arrow drawing is no shape: the list stays and so does the model.
    Fixture f;
    f.startArrow({0, 0});
    f.adapter.coordinator().updateDrawing({100, 0});
    // A non-shape drawing returns the list unchanged and leaves its model in the collection,
    // unlike a dropped shape.
    EXPECT_TRUE(f.adapter.commitShape({}).isEmpty());
    EXPECT_EQ(f.adapter.coordinator().annotations().annotations().size(), 1);
}

TEST(PluginToolAdapterTest, CountersAreNumberedAboveTheLargestAndRenumberedByAge)
{
    EXPECT_EQ(PluginToolAdapter::nextCounterNumber({}), 1);
    // The next number is one above the largest, not the count: 1, 7 and 2 give 8. An empty list
    // gives 1.
    EXPECT_EQ(PluginToolAdapter::nextCounterNumber({counter(1, 0), counter(7, 0), counter(2, 0)}), 8);

    const CounterAnnotation third = counter(9, 300);
    const CounterAnnotation first = counter(3, 100);
    const CounterAnnotation second = counter(5, 200);
    const CounterAnnotation secondTwin = counter(4, 200);
    // Counters are sorted by creation time with a stable sort and numbered from 1 in that order.
    const auto renumbered = PluginToolAdapter::renumberCounters({third, first, second, secondTwin});
    ASSERT_EQ(renumbered.size(), 4);
    const QList<QUuid> order {renumbered[0].id, renumbered[1].id, renumbered[2].id, renumbered[3].id};
    // Equal times keep their order.
    EXPECT_EQ(order, (QList<QUuid> {first.id, second.id, secondTwin.id, third.id}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(renumbered[i].number, i + 1);
    CounterAnnotation expected = second;
    expected.number = 2;
    // Only the number changes; every other field of the counter is kept.
    EXPECT_EQ(renumbered[1], expected);
}

// The adapter and a separate coordinator share one registry, so tools are registered once and both
// follow the same active tool.
TEST(PluginToolAdapterTest, ItsToolsAreTheSharedRegistrysTools)
{
    PluginRegistry registry;
    PluginToolAdapter adapter(registry);
    PluginEditorCoordinator effects(registry);
    adapter.activateShapeTool(ShapeType::ellipse);
    EXPECT_EQ(registry.activeToolID(), QStringLiteral("ellipse"));
    effects.resetCurrentStyle();
    // The other coordinator builds its bag for the same active tool.
    ASSERT_TRUE(effects.currentStyle());
    EXPECT_TRUE(effects.currentStyle()->descriptors().contains(PropertyKeys::strokeWidth));
}
