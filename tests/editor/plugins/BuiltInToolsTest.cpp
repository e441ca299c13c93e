/*
 * Checks the built-in annotation tools both through PluginRegistry and by calling each tool plugin
 * directly. Registration is checked for its tool count, ids, names and palette order, and for one
 * logged refusal per tool when it is repeated. Each tool's property descriptors are flattened by
 * summary into one line apiece and compared as ordered lists. The other tests call
 * createAnnotation with no bag, with a default bag, or with a bag from bagOf that holds chosen and
 * often wrong-typed values. They then check which values reach the geometry and which fall back to
 * defaults.
 */
#include "editor/plugins/ArrowToolPlugin.h"
#include "editor/plugins/CounterToolPlugin.h"
#include "editor/plugins/HighlightToolPlugin.h"
#include "editor/plugins/ObfuscateToolPlugin.h"
#include "editor/plugins/PluginRegistry.h"
#include "editor/plugins/PropertyKeys.h"
#include "editor/plugins/RectangleToolPlugin.h"
#include "editor/plugins/SpotlightToolPlugin.h"
#include "platform/QtPrinters.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace framelark;
using framelark::test::LogRecorder;

namespace {

// In the order of the tool palette.
const QStringList builtInIds {"obfuscate", "highlight", "spotlight", "arrow", "rectangle", "ellipse", "line",
    "counter", "text"};

// One descriptor as a line: key, label, description, and the control with
// its range or options and default.
QString summary(const PropertyDescriptor &d)
{
    // control stays empty for any other descriptor kind, so the line then ends in a space.
    // Example: the arrow's width slider becomes strokeWidth "Width" "-" slider 1-20/1=3, with "-"
    // printed where there is no description.
    QString control;
    // Each as<T>() test is falsy for other kinds, so the chain takes the first kind that matches.
    if (const auto *s = d.as<SliderPropertyDescriptor>())
        control = QStringLiteral("slider %1-%2/%3=%4").arg(s->min).arg(s->max).arg(s->step).arg(s->typedDefaultValue);
    else if (const auto *c = d.as<ColorPropertyDescriptor>())
        control = QStringLiteral("color=%1%2").arg(c->typedDefaultValue.hexString(), c->allowsAlpha ? "+a" : "");
    else if (const auto *o = d.as<DropdownPropertyDescriptor>()) {
        // Each option is written as id/label and joined with '|', giving
        // standard/Standard|fancy/Fancy|... for the arrow. The default printed after '=' is an
        // option id.
        QStringList options;
        for (const DropdownOption &option : o->options)
            options << option.id + u'/' + option.label;
        control = QStringLiteral("dropdown [%1]=%2").arg(options.join(u'|'), o->typedDefaultValue);
    }
    return QStringLiteral("%1 \"%2\" \"%3\" %4")
        .arg(d.key(), d.displayName(), d.description().value_or(QStringLiteral("-")), control);
}

// Starts from the tool's own descriptors, so keys that are not given keep the tool's defaults. The
// given keys are then inserted over them, which lets tests put wrong-typed or out-of-range values
// in front of a plugin.
std::shared_ptr<PropertyBag> bagOf(const AnnotationToolPlugin &tool, const QVariantMap &values)
{
    auto bag = std::make_shared<PropertyBag>(tool.propertyDescriptors());
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        bag->insertValue(value.key(), value.value());
    return bag;
}

} // namespace

TEST(BuiltInToolsTest, RegisterOnceIntoAnEmptyRegistryAndRefuseEveryToolTheSecondTime)
{
    PluginRegistry registry;
    {
        // The recorder lives only inside this block, so it sees just the first registration, which
        // must log nothing.
        LogRecorder log;
        registry.registerBuiltInTools();
        EXPECT_TRUE(log.lines.isEmpty()) << log.messages().join(u'\n').toStdString();
    }
    // Nine keys, together with the nine ids found below, mean the registry holds nothing beyond
    // the built-in tools.
    EXPECT_EQ(registry.plugins().keys().size(), 9);
    QStringList names;
    for (const QString &id : builtInIds) {
        ASSERT_TRUE(registry.plugins().contains(id)) << id.toStdString();
        EXPECT_EQ(registry.state(id), PluginState::initialized) << id.toStdString();
        EXPECT_EQ(registry.plugins().value(id)->toolID(), id);
        names << registry.plugins().value(id)->toolName();
    }
    EXPECT_EQ(names,
        (QStringList {"Obfuscate", "Highlight", "Spotlight", "Arrow", "Rectangle", "Ellipse", "Line", "Counter", "Text"}));
    // Registering tools does not pick an active tool.
    EXPECT_FALSE(registry.activeToolID());

    // A fresh recorder for the second pass, whose output alone is compared below.
    LogRecorder log;
    registry.registerBuiltInTools();
    QStringList expected;
    for (const QString &id : builtInIds)
        expected << QStringLiteral("Failed to register plugin %1: Plugin with ID '%1' is already registered").arg(id);
    // One refusal per tool, in palette order, shows that the second pass tries every tool rather
    // than stopping at the first duplicate.
    EXPECT_EQ(log.messages(QStringLiteral("framelark.pluginregistry")), expected);
}

TEST(BuiltInToolsTest, EachToolDeclaresItsProperties)
{
    PluginRegistry registry;
    registry.registerBuiltInTools();
    // The red default is read from Color::systemRed, so the expected strings follow that color's
    // hex form.
    const QString red = Color::systemRed().hexString();
    const struct {
        const char *tool;
        ToolCategory category;
        QStringList descriptors;
    } cases[] = {
        {"arrow", ToolCategory::arrow,
            {"arrowVariant \"Style\" \"-\" dropdown [standard/Standard|fancy/Fancy|curved/Curved|double/Double]=standard",
                "strokeColor \"Color\" \"-\" color=" + red, "strokeWidth \"Width\" \"-\" slider 1-20/1=3",
                // Up to the palette's largest head, 80.
                "headSize \"Head Size\" \"-\" slider 10-80/2=20", "opacity \"Opacity\" \"-\" slider 0.1-1/0.1=1"}},
        {"rectangle", ToolCategory::shape,
            {"strokeColor \"Color\" \"-\" color=" + red, "strokeWidth \"Width\" \"-\" slider 1-20/1=3",
                "opacity \"Opacity\" \"-\" slider 0.1-1/0.1=1"}},
        {"ellipse", ToolCategory::shape,
            {"strokeColor \"Color\" \"-\" color=" + red, "strokeWidth \"Width\" \"-\" slider 1-20/1=3",
                "opacity \"Opacity\" \"-\" slider 0.1-1/0.1=1"}},
        {"line", ToolCategory::shape,
            {"strokeColor \"Color\" \"-\" color=" + red, "strokeWidth \"Width\" \"-\" slider 1-20/1=3",
                "opacity \"Opacity\" \"-\" slider 0.1-1/0.1=1"}},
        {"counter", ToolCategory::counter,
            {"counterFormat \"Format\" \"-\" dropdown [arabic/1, 2, 3|upperLetter/A, B, C|roman/I, II, III|lowerLetter/a, b, c]=arabic",
                "counterColor \"Color\" \"-\" color=" + red, "counterTextColor \"Text Color\" \"-\" color=#FFFFFF",
                "counterSize \"Size\" \"-\" slider 30-60/5=45"}},
        {"highlight", ToolCategory::effect,
            {"highlightColor \"Color\" \"Highlight color\" color=" + Color::systemYellow().hexString(),
                "highlightOpacity \"Opacity\" \"Highlight opacity\" slider 0.1-1/0.05=0.35"}},
        {"obfuscate", ToolCategory::effect,
            {"effectMode \"Mode\" \"-\" dropdown [Blur (Smooth)/Smooth|Blur (Secure)/Secure|Pixelate/Pixelate|Blackout/Blackout]=Blur (Smooth)",
                "intensity \"Intensity\" \"Blur radius or pixel size\" slider 5-50/1=10"}},
        {"spotlight", ToolCategory::effect,
            {"dimmingOpacity \"Dimming\" \"Opacity of dimmed areas\" slider 0.5-0.9/0.05=0.7",
                "cornerRadius \"Corner Radius\" \"Spotlight corner rounding\" slider 0-30/1=8"}},
        {"text", ToolCategory::text,
            {"fontSize \"Font Size\" \"-\" slider 12-72/2=20", "textColor \"Color\" \"-\" color=#000000",
                "textAlignment \"Alignment\" \"-\" dropdown [left/Left|center/Center|right/Right]=center"}},
    };
    // Tools are looked up by id; the ASSERT ends the test before a missing tool would be
    // dereferenced.
    for (const auto &c : cases) {
        const auto tool = registry.plugins().value(QString::fromLatin1(c.tool));
        ASSERT_TRUE(tool) << c.tool;
        EXPECT_EQ(tool->category(), c.category) << c.tool;
        QStringList lines;
        for (const PropertyDescriptor &d : tool->propertyDescriptors())
            lines << summary(d);
        // The whole list is compared, so the number and order of descriptors matter as well as
        // their text.
        EXPECT_EQ(lines, c.descriptors) << c.tool;
    }
}

TEST(BuiltInToolsTest, ShapesTakeTheNormalisedDragAndTheVeryBagTheyAreGiven)
{
    const RectangleToolPlugin rectangle;
    auto style = std::make_shared<PropertyBag>(rectangle.propertyDescriptors());
    // A drag from (50, 80) to (10, 20) gives the rect x 10, y 20, width 40, height 60: it starts
    // at the smaller corner and has a positive size.
    const auto model = rectangle.createAnnotation({50, 80}, {10, 20}, style);
    EXPECT_EQ(model->toolID(), QStringLiteral("rectangle"));
    ASSERT_TRUE(model->geometryAs<RectangleGeometry>());
    EXPECT_EQ(model->geometryAs<RectangleGeometry>()->rect, (Rect {10, 20, 40, 60}));
    // Pointer equality: the model keeps the very bag passed in, so the strokeWidth set on style
    // next shows through the model.
    EXPECT_EQ(model->properties(), style);
    style->setValue(PropertyKeys::strokeWidth, 9.0);
    EXPECT_EQ(model->properties()->number(PropertyKeys::strokeWidth), 9.0);
    // Without a bag each model gets its own, holding the tool's defaults.
    const auto a = rectangle.createAnnotation({0, 0}, {1, 1}, nullptr);
    const auto b = rectangle.createAnnotation({0, 0}, {1, 1}, nullptr);
    EXPECT_NE(a->properties(), b->properties());
    // The model's own bag holds the slider default of 3.
    EXPECT_EQ(a->properties()->number(PropertyKeys::strokeWidth), 3.0);
    EXPECT_NE(a->id(), b->id());
    // Both ids and geometry ids differ per call, even for identical drags.
    EXPECT_NE(geometryId(a->geometry()), geometryId(b->geometry()));
}

TEST(BuiltInToolsTest, ArrowsTakeTheStyledVariantOrTheToolsOwn)
{
    const ArrowToolPlugin arrow;
    const struct {
        std::optional<QVariant> variant; // none: no bag at all
        ArrowVariant expected;
    } cases[] = {
        {std::nullopt, ArrowVariant::standard},
        {QStringLiteral("curved"), ArrowVariant::curved},
        {QStringLiteral("double"), ArrowVariant::doubleHeaded},
        {QStringLiteral("Double"), ArrowVariant::standard},
        {QStringLiteral("wavy"), ArrowVariant::standard},
        {2.0, ArrowVariant::standard},
    };
    // Matching is exact: "double" maps to doubleHeaded, but "Double" does not. Unknown words,
    // non-strings such as 2.0, and having no bag all give standard.
    for (const auto &c : cases) {
        const auto style
            = c.variant ? bagOf(arrow, {{PropertyKeys::arrowVariant, *c.variant}, {PropertyKeys::headSize, 70.0}})
                        : nullptr;
        const auto model = arrow.createAnnotation({0, 0}, {100, 0}, style);
        const auto *g = model->geometryAs<ArrowGeometry>();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->variant, c.expected);
        // The geometry's head is fixed; the style's head size travels in the
        // bag.
        EXPECT_EQ(g->headSize, 20);
        EXPECT_EQ(g->headAngle, std::numbers::pi / 6);
        if (c.expected == ArrowVariant::curved) {
            // For this 100-long horizontal drag, the two control points sit at x 33 and x 66, both
            // 30 off the shaft.
            EXPECT_EQ(g->controlPoint, (Point {33, 30}));
            EXPECT_EQ(g->controlPoint2, (Point {66, 30}));
        } else {
            // The other variants leave both control points unset.
            EXPECT_FALSE(g->controlPoint);
            EXPECT_FALSE(g->controlPoint2);
        }
    }
}

TEST(BuiltInToolsTest, EffectsFallBackValueByValue)
{
    const ObfuscateToolPlugin obfuscate;
    const struct {
        std::optional<QVariantMap> style;
        ObfuscateMode mode;
        double intensity;
        bool seeded;
    } obfuscations[] = {
        {std::nullopt, ObfuscateMode::blurSmooth, 10, false},
        {QVariantMap {{"effectMode", "Pixelate"}, {"intensity", 0.0}}, ObfuscateMode::pixelate, 20, true},
        {QVariantMap {{"effectMode", "Blackout"}, {"intensity", 0.0}}, ObfuscateMode::blackout, 1, false},
        {QVariantMap {{"effectMode", "Blur (Secure)"}, {"intensity", 40.0}}, ObfuscateMode::blurSecure, 40, true},
        // Not clamped to the descriptor's range.
        {QVariantMap {{"effectMode", "Blur (Smooth)"}, {"intensity", 70.0}}, ObfuscateMode::blurSmooth, 70, false},
        {QVariantMap {{"effectMode", "pixelate"}, {"intensity", 12}}, ObfuscateMode::blurSmooth, 10, false},
    };
    // A zero intensity falls back per mode: 20 for pixelate and 1 for blackout, while no bag gives
    // 10. Only pixelate and secure blur carry a seed. A lowercase mode with an integer intensity
    // gives the same result as no bag.
    for (const auto &c : obfuscations) {
        const auto model
            = obfuscate.createAnnotation({30, 30}, {0, 0}, c.style ? bagOf(obfuscate, *c.style) : nullptr);
        const auto *g = model->geometryAs<ObfuscateGeometry>();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->rect, (Rect {0, 0, 30, 30}));
        EXPECT_EQ(g->mode, c.mode);
        EXPECT_EQ(g->intensity, c.intensity);
        EXPECT_EQ(g->seed.has_value(), c.seeded);
        if (g->seed) {
            // When a seed is present, it must not be zero.
            EXPECT_NE(*g->seed, 0u);
        }
    }

    const SpotlightToolPlugin spotlight;
    const struct {
        std::optional<QVariantMap> style;
        double dimming;
        double radius;
    } spotlights[] = {
        {std::nullopt, 0.7, 8},
        {QVariantMap {{"dimmingOpacity", 0.6}}, 0.6, 0},
        {QVariantMap {{"cornerRadius", -5.0}}, 0.7, 8},
        {QVariantMap {{"cornerRadius", 12.0}, {"dimmingOpacity", 0.0}}, 0.7, 12},
        {QVariantMap {{"cornerRadius", "12"}}, 0.7, 0},
    };
    // With a bag, a missing radius gives 0 and the string "12" also gives 0, yet a negative radius
    // gives the default 8. A missing or zero dimming gives the default 0.7.
    for (const auto &c : spotlights) {
        // A bag made of the defaults holds a radius; start from one without.
        auto style = c.style ? std::make_shared<PropertyBag>(QList<PropertyDescriptor> {}) : nullptr;
        if (c.style) {
            for (auto v = c.style->cbegin(); v != c.style->cend(); ++v)
                style->insertValue(v.key(), v.value());
        }
        // The model is kept: the geometry lives inside it.
        const auto model = spotlight.createAnnotation({0, 0}, {10, 10}, style);
        const auto *g = model->geometryAs<SpotlightGeometry>();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->dimmingOpacity, c.dimming);
        EXPECT_EQ(g->cornerRadius, c.radius);
    }

    const HighlightToolPlugin highlight;
    const struct {
        std::optional<QVariantMap> style;
        Color color;
        double opacity;
    } highlights[] = {
        {std::nullopt, Color::systemYellow(), 0.35},
        {QVariantMap {{"highlightColor", QVariant::fromValue(Color::systemGreen())}, {"highlightOpacity", 0.5}},
            Color::systemGreen(), 0.5},
        {QVariantMap {{"highlightColor", "green"}, {"highlightOpacity", -1.0}}, Color::systemYellow(), 0.35},
    };
    // A Color value and 0.5 pass through. The string "green" and a negative opacity each fall
    // back, to yellow and 0.35.
    for (const auto &c : highlights) {
        const auto model
            = highlight.createAnnotation({0, 0}, {10, 10}, c.style ? bagOf(highlight, *c.style) : nullptr);
        const auto *g = model->geometryAs<HighlightGeometry>();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->color, c.color);
        EXPECT_EQ(g->opacity, c.opacity);
    }
}

TEST(BuiltInToolsTest, CountersAreSizedFromTheStyleAndNumberedAboveTheLargest)
{
    const CounterToolPlugin counter;
    const struct {
        std::optional<QVariant> size;
        double radius;
    } cases[] = {
        {std::nullopt, 22.5},
        {50.0, 25},
        {0.0, 22.5},
        {QStringLiteral("50"), 22.5},
    };
    // The radius is half the counterSize, so 50 gives 25. No bag, zero, or the string "50" fall
    // back to the default 45, giving 22.5.
    for (const auto &c : cases) {
        const auto style = c.size ? bagOf(counter, {{PropertyKeys::counterSize, *c.size}}) : nullptr;
        // createAnnotation takes the counter number first and then the click point, which becomes
        // the center unchanged.
        const auto model = counter.createAnnotation(3, {50, 50}, style);
        EXPECT_EQ(model->geometryAs<CounterGeometry>()->radius, c.radius);
        EXPECT_EQ(model->geometryAs<CounterGeometry>()->center, (Point {50, 50}));
        // The number is stored in the model's bag as a qint64.
        EXPECT_EQ(model->properties()->value(PropertyKeys::counterNumber), QVariant(qint64(3)));
    }

    const RectangleToolPlugin rectangle;
    // With no counters, including a list holding only a rectangle, numbering starts at 1.
    EXPECT_EQ(CounterToolPlugin::nextCounterNumber({}), 1);
    EXPECT_EQ(CounterToolPlugin::nextCounterNumber({rectangle.createAnnotation({0, 0}, {9, 9}, nullptr)}), 1);
    auto numberless = counter.createAnnotation(9, {0, 0}, nullptr);
    // The number is replaced by a string, so this counter no longer counts toward the next number.
    numberless->properties()->insertValue(PropertyKeys::counterNumber, QStringLiteral("9"));
    // The largest numeric counter is 4, since the string "9" and the rectangle are skipped, so the
    // next number is 5.
    EXPECT_EQ(CounterToolPlugin::nextCounterNumber({counter.createAnnotation(1, {0, 0}, nullptr),
                  counter.createAnnotation(4, {0, 0}, nullptr), numberless,
                  rectangle.createAnnotation({0, 0}, {9, 9}, nullptr)}),
        5);
}
