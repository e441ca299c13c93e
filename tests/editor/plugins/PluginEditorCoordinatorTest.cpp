/*
 * Checks how the editor coordinator turns pointer events into annotation models for whichever tool
 * the shared registry has active, and how the render service maps effect models to effect
 * annotations. A drawing runs as resetCurrentStyle, beginDrawing, updateDrawing and finishDrawing.
 * Each event builds a fresh model from the current style bag. Finishing either keeps the model in
 * the collection as the only selection or drops it for being too small, and in every case here it
 * clears the start point and the model in progress. Conversion methods then read kept models as
 * arrows, shapes or effects, and give nothing when the tool id and the geometry do not match.
 */
#include "editor/plugins/ArrowGeometry.h"
#include "editor/plugins/CounterGeometry.h"
#include "editor/plugins/EllipseGeometry.h"
#include "editor/plugins/HighlightGeometry.h"
#include "editor/plugins/ObfuscateGeometry.h"
#include "editor/plugins/PluginEditorCoordinator.h"
#include "editor/plugins/PluginRenderService.h"
#include "editor/plugins/PropertyKeys.h"
#include "editor/plugins/RectangleGeometry.h"
#include "editor/plugins/SpotlightGeometry.h"
#include "platform/QtPrinters.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace framelark;

namespace {

// Holds one registry and a coordinator bound to it; building the coordinator is what fills the
// registry with its tools.
struct Fixture {
    PluginRegistry registry;
    PluginEditorCoordinator coordinator {registry};

    // A whole drawing with `tool` from `from` to `to`; the model kept, if
    // any.
    PluginAnnotationModelPtr draw(const QString &tool, Point from, Point to)
    {
        registry.activate(tool);
        // The bag is rebuilt after the tool changes so its descriptors are the new tool's; a bag
        // left from the previous tool would describe other keys.
        coordinator.resetCurrentStyle();
        coordinator.beginDrawing(from);
        coordinator.updateDrawing(to);
        // finishDrawing keeps a model by adding it to the collection. A longer list afterwards
        // means the last entry is the drawing just made, and an unchanged length means it was
        // dropped.
        const auto before = coordinator.annotations().annotations().size();
        coordinator.finishDrawing();
        const auto &kept = coordinator.annotations().annotations();
        return kept.size() > before ? kept.last() : nullptr;
    }
};

} // namespace

TEST(PluginEditorCoordinatorTest, TheFirstCoordinatorRegistersTheToolsOnce)
{
    PluginRegistry registry;
    PluginEditorCoordinator first(registry);
    // The count is taken right after the first coordinator is built; the second must neither add
    // tools nor reset their states.
    EXPECT_EQ(registry.plugins().size(), 9);
    registry.activate(QStringLiteral("arrow"));
    PluginEditorCoordinator second(registry);
    EXPECT_EQ(registry.plugins().size(), 9);
    // Nothing was registered again: the arrow is still the active tool.
    EXPECT_EQ(registry.state(QStringLiteral("arrow")), PluginState::active);
}

// A drawing is kept when its box is more than 5 wide or tall. For example, from (10,10) to (16,11)
// is 6 wide and kept, while to (15,15) is exactly 5 by 5 and dropped. Corners given in reverse
// order give the same box. For a line from (0,0) to (4,0), the width of 4 grows by 1 on each side
// to 6, so the line is kept.
TEST(PluginEditorCoordinatorTest, ADrawingIsKeptWhenWiderOrTallerThanFivePoints)
{
    const struct {
        const char *tool;
        Point from;
        Point to;
        bool kept;
    } cases[] = {
        {"rectangle", {10, 10}, {14, 13}, false},
        {"rectangle", {10, 10}, {15, 15}, false},
        {"rectangle", {10, 10}, {16, 11}, true},
        {"rectangle", {16, 11}, {10, 10}, true},
        // A line's box is grown by 1 on every side.
        {"line", {0, 0}, {3, 0}, false},
        {"line", {0, 0}, {4, 0}, true},
        // The head's strokes make even a click big enough.
        {"arrow", {50, 50}, {50, 50}, true},
        {"counter", {50, 50}, {50, 50}, true},
        {"obfuscate", {0, 0}, {3, 3}, false},
        {"spotlight", {0, 0}, {0, 6}, true},
        // The text tool draws nothing.
        {"text", {0, 0}, {100, 100}, false},
    };
    // Each case gets its own fixture so models and counters kept by earlier cases cannot change
    // the result.
    for (const auto &c : cases) {
        Fixture f;
        const auto kept = f.draw(QString::fromLatin1(c.tool), c.from, c.to);
        EXPECT_EQ(bool(kept), c.kept) << c.tool << " to " << c.to.x << "," << c.to.y;
        if (kept) {
            // A kept drawing becomes the only selected annotation.
            EXPECT_EQ(f.coordinator.annotations().selectedIDs(), (QSet<QUuid> {kept->id()}));
        }
        // Whether kept or dropped, nothing of the drawing in progress is left behind.
        EXPECT_FALSE(f.coordinator.drawingAnnotation());
        EXPECT_FALSE(f.coordinator.drawingStartPoint());
    }
}

TEST(PluginEditorCoordinatorTest, EveryPointerEventBuildsANewModelWithTheCurrentStyle)
{
    Fixture f;
    f.registry.activate(QStringLiteral("rectangle"));
    f.coordinator.resetCurrentStyle();
    const auto style = f.coordinator.currentStyle();
    ASSERT_TRUE(style);
    f.coordinator.beginDrawing({10, 10});
    const auto first = f.coordinator.drawingAnnotation();
    f.coordinator.updateDrawing({40, 30});
    const auto second = f.coordinator.drawingAnnotation();
    ASSERT_TRUE(first && second);
    // The update built a new model rather than changing the first one, so the ids differ.
    EXPECT_NE(first->id(), second->id());
    // The box runs from the start point (10,10) to the latest point (40,30), giving width 30 and
    // height 20.
    EXPECT_EQ(second->geometryAs<RectangleGeometry>()->rect, (Rect {10, 10, 30, 20}));
    EXPECT_EQ(second->properties(), style);

    // Counters are numbered above the ones the collection keeps.
    f.draw(QStringLiteral("counter"), {5, 5}, {5, 5});
    // The click at (5,5) was kept as counter 1, so this one gets 2. Its centre is the start point
    // (50,5), not the end point (60,5).
    const auto next = f.draw(QStringLiteral("counter"), {50, 5}, {60, 5});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->properties()->value(PropertyKeys::counterNumber), QVariant(qint64(2)));
    EXPECT_EQ(next->geometryAs<CounterGeometry>()->center, (Point {50, 5}));
}

// With no active tool, resetCurrentStyle leaves no bag, and the pointer events that follow only
// track the start point.
TEST(PluginEditorCoordinatorTest, WithoutAnActiveToolOnlyTheStartPointIsKept)
{
    Fixture f;
    f.coordinator.resetCurrentStyle();
    EXPECT_FALSE(f.coordinator.currentStyle());
    // An update before any beginDrawing records no start point.
    f.coordinator.updateDrawing({5, 5});
    EXPECT_FALSE(f.coordinator.drawingStartPoint());
    f.coordinator.beginDrawing({1, 2});
    EXPECT_EQ(f.coordinator.drawingStartPoint(), (Point {1, 2}));
    f.coordinator.updateDrawing({50, 50});
    // Without a tool, the update builds no model even though a start point exists.
    EXPECT_FALSE(f.coordinator.drawingAnnotation());
    f.coordinator.finishDrawing();
    EXPECT_FALSE(f.coordinator.drawingStartPoint());
    EXPECT_TRUE(f.coordinator.annotations().annotations().isEmpty());
}

// The bag's stroke width is 4 in every case, yet the fancy variant converts to 6 and 26 while the
// others give 4 and 20. Only the curved variant gets control points, here (33,30) and (66,30) for
// a line from (0,0) to (100,0).
TEST(PluginEditorCoordinatorTest, ArrowModelsBecomeArrowsWithTheirVariantsSizes)
{
    const struct {
        ArrowVariant variant;
        double lineWidth;
        double headSize;
        std::optional<Point> cp1;
        std::optional<Point> cp2;
    } cases[] = {
        {ArrowVariant::standard, 4, 20, std::nullopt, std::nullopt},
        {ArrowVariant::fancy, 6, 26, std::nullopt, std::nullopt},
        {ArrowVariant::curved, 4, 20, Point {33, 30}, Point {66, 30}},
        {ArrowVariant::doubleHeaded, 4, 20, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.registry.activate(QStringLiteral("arrow"));
        f.coordinator.resetCurrentStyle();
        // The bag is written through the reference, so the drawing that follows reads these
        // values.
        auto &style = *f.coordinator.currentStyle();
        style.setValue(PropertyKeys::arrowVariant, rawValue(c.variant));
        style.setValue(PropertyKeys::strokeWidth, 4.0);
        style.setValue(PropertyKeys::opacity, 0.5);
        style.setValue(PropertyKeys::strokeColor, QVariant::fromValue(Color::systemBlue()));
        f.coordinator.beginDrawing({0, 0});
        f.coordinator.updateDrawing({100, 0});
        const auto model = f.coordinator.drawingAnnotation();
        const auto arrow = f.coordinator.arrowAnnotation(*model);
        ASSERT_TRUE(arrow) << rawValue(c.variant).toStdString();
        EXPECT_EQ(arrow->variant, c.variant);
        EXPECT_EQ(arrow->startPoint, (Point {0, 0}));
        EXPECT_EQ(arrow->endPoint, (Point {100, 0}));
        EXPECT_EQ(arrow->cp1, c.cp1);
        EXPECT_EQ(arrow->cp2, c.cp2);
        EXPECT_EQ(arrow->style, (ArrowStyleProperties {Color::systemBlue(), 0.5, c.lineWidth, c.headSize,
                                    std::numbers::pi / 6}));
        // A fresh id on every conversion.
        EXPECT_NE(arrow->id, model->id());
        // Each call makes a new id, so a converted arrow can never be matched to its model by id.
        EXPECT_NE(arrow->id, f.coordinator.arrowAnnotation(*model)->id);
    }
}

// Only rectangle and ellipse models convert to shapes. Arrow conversion refuses a rectangle.
TEST(PluginEditorCoordinatorTest, OnlyRectanglesAndEllipsesBecomeShapes)
{
    Fixture f;
    const auto rectangle = f.draw(QStringLiteral("rectangle"), {10, 10}, {60, 40});
    const auto ellipse = f.draw(QStringLiteral("ellipse"), {60, 40}, {10, 10});
    const auto line = f.draw(QStringLiteral("line"), {0, 0}, {50, 0});
    ASSERT_TRUE(rectangle && ellipse && line);
    const auto shape = f.coordinator.shapeAnnotation(*rectangle);
    ASSERT_TRUE(shape);
    // Unlike arrows, a shape keeps its geometry's id, so repeated conversions give the same id.
    EXPECT_EQ(shape->id, geometryId(rectangle->geometry()));
    // The ellipse is drawn from (60,40) back to (10,10); the rectangle from (10,10) to (60,40)
    // gives x 10, y 10, width 50 and height 30.
    EXPECT_EQ(shape->rect, (Rect {10, 10, 50, 30}));
    EXPECT_EQ(shape->shapeType, ShapeType::rectangle);
    // These are the values of a freshly reset rectangle bag, because draw resets the style before
    // each drawing.
    EXPECT_EQ(shape->style, (ShapeStyleProperties {Color::systemRed(), 3, 1}));
    EXPECT_EQ(f.coordinator.shapeAnnotation(*ellipse)->shapeType, ShapeType::ellipse);
    EXPECT_FALSE(f.coordinator.shapeAnnotation(*line));
    EXPECT_FALSE(f.coordinator.arrowAnnotation(*rectangle));
    // A rectangle model holding another geometry is no shape.
    const PluginAnnotationModel odd(QStringLiteral("rectangle"), EllipseGeometry {}, rectangle->properties());
    // The conversion checks the geometry's type as well as the tool id.
    EXPECT_FALSE(f.coordinator.shapeAnnotation(odd));
}

// The service keeps only effect models, in the order given, and each effect takes its model's id.
// The arrow in the input is skipped without error.
TEST(PluginRenderServiceTest, EffectModelsBecomeEffectsWithTheModelsIds)
{
    const PluginRenderService service;
    const auto bag = std::make_shared<PropertyBag>(QList<PropertyDescriptor> {});
    const auto make = [&](const char *tool, AnnotationGeometry g) {
        return std::make_shared<PluginAnnotationModel>(QString::fromLatin1(tool), std::move(g), bag);
    };
    const auto arrow = make("arrow", ArrowGeometry {});
    const auto highlight
        = make("highlight", HighlightGeometry {.rect = {1, 2, 3, 4}, .color = Color::systemGreen(), .opacity = 0.5});
    const auto spotlight
        = make("spotlight", SpotlightGeometry {.rect = {5, 6, 7, 8}, .dimmingOpacity = 0.6, .cornerRadius = 3});
    const auto seeded = make("obfuscate",
        ObfuscateGeometry {.rect = {0, 0, 9, 9}, .mode = ObfuscateMode::pixelate, .intensity = 0, .seed = 77});
    // No mode is set here, and the effect comes out as blurSmooth with intensity 12.
    const auto plain = make("obfuscate", ObfuscateGeometry {.rect = {0, 0, 9, 9}, .intensity = 12});

    const QList<EffectAnnotation> effects = service.effectAnnotations({arrow, highlight, spotlight});
    ASSERT_EQ(effects.size(), 2);
    EXPECT_EQ(effects[0].id, highlight->id());
    EXPECT_EQ(effects[0].effectType, EffectType::highlight);
    EXPECT_EQ(effects[0].rect, (Rect {1, 2, 3, 4}));
    EXPECT_EQ(effects[0].style, (EffectStyleProperties {.highlightColor = Color::systemGreen(), .highlightOpacity = 0.5}));
    EXPECT_EQ(effects[1].id, spotlight->id());
    EXPECT_EQ(effects[1].style, (EffectStyleProperties {.dimmingOpacity = 0.6, .cornerRadius = 3}));

    // Values pass unchanged: no default for intensity 0, the seed as it is.
    EXPECT_EQ(service.effectAnnotation(*seeded)->style,
        (EffectStyleProperties {.mode = ObfuscateMode::pixelate, .intensity = 0, .seed = 77}));
    EXPECT_EQ(service.effectAnnotation(*plain)->style,
        (EffectStyleProperties {.mode = ObfuscateMode::blurSmooth, .intensity = 12}));

    EXPECT_FALSE(service.effectAnnotation(*make("highlight", ObfuscateGeometry {})));
    EXPECT_FALSE(service.effectAnnotation(*make("Obfuscate", ObfuscateGeometry {})));
    // An empty input gives an empty list.
    EXPECT_TRUE(service.effectAnnotations({}).isEmpty());
}
