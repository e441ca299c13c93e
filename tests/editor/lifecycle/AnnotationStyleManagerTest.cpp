/*
 * Checks how AnnotationStyleManager keeps the active tool, the active style, the selection context
 * and the stored per-tool styles in step. Each case builds a fresh manager and drives it through
 * setters, setActiveToolType or select. It then reads the state back through the getters.
 * AllSignals counts every signal, so a test can require that a step sends none. Several cases
 * first put the manager into a starting state and only then attach the spies, so only the step
 * under test is counted.
 */
#include "editor/lifecycle/AnnotationStyleManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace framelark;

namespace {

// The arrow style the manager starts with, both as its active style and as its stored arrow
// default; cases that expect it afterwards show that a step left the active style alone.
const AnnotationStyle defaultArrow = AnnotationStyle::arrow(ArrowStyleProperties::defaultStyle());

AnnotationStyle obfuscation(ObfuscateMode mode, double intensity)
{
    return AnnotationStyle::obfuscate({mode, intensity});
}

// Counts every signal the manager sends.
struct AllSignals {
    // Each spy is created with new on one of the ten signals, and the list owns all of them until
    // the destructor.
    explicit AllSignals(AnnotationStyleManager &m)
        : spies {
            new QSignalSpy(&m, &AnnotationStyleManager::activeStyleChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::arrowVariantChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::activeToolTypeChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::selectionContextChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::counterFormatChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::counterStyleChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::textStyleChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::defaultStylesChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::defaultHighlightColorChanged),
            new QSignalSpy(&m, &AnnotationStyleManager::defaultHighlightOpacityChanged),
        }
    { }
    // Every use declares this after its manager, so the spies are destroyed before the object they
    // watch.
    ~AllSignals() { qDeleteAll(spies); }
    // Sums the counts of all spies, so one comparison with zero covers every signal without naming
    // them.
    int total() const
    {
        int n = 0;
        for (const QSignalSpy *spy : spies)
            n += spy->count();
        return n;
    }
    QList<QSignalSpy *> spies;
};

// A kind the palette has no case for, whose style is a row of the styles
// table.
struct Marker {
    // A fresh id per instance, so the expected SelectionContext::of(marker.id, ...) can only match
    // this marker.
    QUuid id = QUuid::createUuid();
    // Selecting a Marker is expected to give the highlight tool with AnnotationStyle::highlight of
    // this value.
    HighlightStyleProperties style;
};

} // namespace

TEST(AnnotationStyleManagerTest, StartsFromThePaletteDefaults)
{
    AnnotationStyleManager m;
    EXPECT_EQ(m.activeStyle(), defaultArrow);
    EXPECT_EQ(m.activeToolType(), ToolType::select);
    EXPECT_EQ(m.selectionContext(), SelectionContext::none());
    // Exactly four entries, with no shape tools; the shape-style test shows that rectangle,
    // ellipse and line entries appear only after setShapeStyle.
    EXPECT_EQ(m.defaultStyles(),
        (AnnotationStyleManager::DefaultStyles {
            {ToolType::arrow, defaultArrow},
            {ToolType::obfuscate, obfuscation(ObfuscateMode::blurSmooth, 10)},
            {ToolType::highlight, AnnotationStyle::highlight(HighlightStyleProperties::defaultStyle())},
            {ToolType::counter, AnnotationStyle::counter(CounterStyleProperties::defaultStyle())},
        }));
    // With no shape style stored, the shape getter falls back to the shape defaults.
    EXPECT_EQ(m.shapeStyle(), ShapeStyleProperties::defaultStyle());
    EXPECT_EQ(m.defaultSpotlightDimmingOpacity(), 0.7);
    EXPECT_EQ(m.defaultSpotlightCornerRadius(), 8.0);
}

TEST(AnnotationStyleManagerTest, SwitchingToolsKeepsOnlyAContextThatFits)
{
    const QUuid id = QUuid::createUuid();
    const AnnotationStyle storedShape = AnnotationStyle::shape({Color::systemBlue(), 6, 0.8});
    const struct {
        const char *name;
        SelectionContext context;
        ToolType from;
        ToolType to;
        bool storeShape;
        SelectionContext expectedContext;
        AnnotationStyle expectedStyle;
    } cases[] = {
        {"arrow selected, rectangle tool", SelectionContext::of(id, ToolType::arrow), ToolType::arrow,
            ToolType::rectangle, false, SelectionContext::none(),
            AnnotationStyle::shape(ShapeStyleProperties::defaultStyle())},
        {"arrow selected, ellipse tool with a stored shape style", SelectionContext::of(id, ToolType::arrow),
            ToolType::arrow, ToolType::ellipse, true, SelectionContext::none(), storedShape},
        {"shape selected, line tool", SelectionContext::shape(id, ShapeType::ellipse), ToolType::ellipse,
            ToolType::line, false, SelectionContext::shape(id, ShapeType::ellipse), defaultArrow},
        {"line selected, rectangle tool", SelectionContext::of(id, ToolType::line), ToolType::line, ToolType::rectangle,
            false, SelectionContext::none(), AnnotationStyle::shape(ShapeStyleProperties::defaultStyle())},
        {"nothing selected, text tool", SelectionContext::none(), ToolType::arrow, ToolType::text, false,
            SelectionContext::none(), defaultArrow},
        {"nothing selected, spotlight tool", SelectionContext::none(), ToolType::arrow, ToolType::spotlight, false,
            SelectionContext::none(), defaultArrow},
        {"nothing selected, select tool", SelectionContext::none(), ToolType::counter, ToolType::select, false,
            SelectionContext::none(), defaultArrow},
        {"nothing selected, obfuscate tool", SelectionContext::none(), ToolType::select, ToolType::obfuscate, false,
            SelectionContext::none(), obfuscation(ObfuscateMode::blurSmooth, 10)},
        {"counter selected, counter tool again", SelectionContext::of(id, ToolType::counter), ToolType::counter,
            ToolType::counter, false, SelectionContext::of(id, ToolType::counter), defaultArrow},
    };
    for (const auto &c : cases) {
        AnnotationStyleManager m;
        // Stores blue, width 6 and opacity 0.8 for the shape tools, so switching to ellipse must
        // take that instead of the shape defaults.
        if (c.storeShape)
            m.setShapeStyle(Color::systemBlue(), 6, 0.8);
        m.setActiveStyle(defaultArrow);
        // Straight into the starting position, without the switching rule.
        m.setSelectionContext(SelectionContext::none());
        m.setActiveToolType(c.from);
        // Switching to c.from can replace the active style (ellipse gives a shape style), so it is
        // reset afterwards; an expected defaultArrow then means the switch under test left the
        // style untouched.
        m.setActiveStyle(defaultArrow);
        // Set after the tool so that the switch in the line above cannot drop it.
        m.setSelectionContext(c.context);

        // Attached after the setup, so only the switch to c.to is counted.
        AllSignals signalsSent(m);
        m.setActiveToolType(c.to);
        EXPECT_EQ(m.activeToolType(), c.to) << c.name;
        EXPECT_EQ(m.selectionContext(), c.expectedContext) << c.name;
        EXPECT_EQ(m.activeStyle(), c.expectedStyle) << c.name;
        // Choosing the tool already active must keep everything and send no signal at all.
        if (c.from == c.to) {
            EXPECT_EQ(signalsSent.total(), 0) << c.name;
        }
    }
}

TEST(AnnotationStyleManagerTest, SelectingAnAnnotationTakesItsToolAndStyle)
{
    ArrowAnnotation arrow;
    arrow.variant = ArrowVariant::curved;
    // Opacity 0.5 here, yet the expected active style has 1.0: selecting an arrow takes its
    // colour, sizes and angle but not its opacity.
    arrow.style = {Color::systemBlue(), 0.5, 10, 40, 0.4};
    CounterAnnotation counter;
    counter.format = CounterFormat::roman;
    counter.style = {Color::systemGreen(), Color::black(), 60, 3};
    EffectAnnotation blur;
    blur.style.mode = ObfuscateMode::pixelate;
    blur.style.intensity = 30;
    EffectAnnotation highlight;
    highlight.effectType = EffectType::highlight;
    highlight.style.highlightColor = Color::systemPink();
    highlight.style.highlightOpacity = 0.5;
    // A spotlight records its opacity and radius only in the selection context; the active style
    // stays defaultArrow.
    EffectAnnotation spotlight;
    spotlight.effectType = EffectType::spotlight;
    spotlight.style.dimmingOpacity = 0.6;
    spotlight.style.cornerRadius = 4;
    Marker marker;
    marker.style = {Color::systemYellow(), 0.3};

    const struct {
        const char *name;
        // A std::function per case, so each lambda can call the select overload for its own
        // annotation type.
        std::function<void(AnnotationStyleManager &)> select;
        ToolType tool;
        SelectionContext context;
        AnnotationStyle style;
    } cases[] = {
        {"arrow, at full opacity", [&](auto &m) { m.select(arrow); }, ToolType::arrow,
            SelectionContext::of(arrow.id, ToolType::arrow),
            AnnotationStyle::arrow({Color::systemBlue(), 1.0, 10, 40, 0.4})},
        {"counter", [&](auto &m) { m.select(counter); }, ToolType::counter,
            SelectionContext::of(counter.id, ToolType::counter), AnnotationStyle::counter(counter.style)},
        {"obfuscation", [&](auto &m) { m.select(blur); }, ToolType::obfuscate,
            SelectionContext::obfuscate(blur.id, ObfuscateMode::pixelate), obfuscation(ObfuscateMode::pixelate, 30)},
        {"highlight", [&](auto &m) { m.select(highlight); }, ToolType::highlight,
            SelectionContext::highlight(highlight.id, Color::systemPink(), 0.5),
            AnnotationStyle::highlight({Color::systemPink(), 0.5})},
        {"spotlight keeps the active style", [&](auto &m) { m.select(spotlight); }, ToolType::spotlight,
            SelectionContext::spotlight(spotlight.id, 0.6, 4), defaultArrow},
        {"a kind with no case of its own, by its style's row", [&](auto &m) { m.select(marker); },
            ToolType::highlight, SelectionContext::of(marker.id, ToolType::highlight),
            AnnotationStyle::highlight(marker.style)},
    };
    for (const auto &c : cases) {
        AnnotationStyleManager m;
        c.select(m);
        EXPECT_EQ(m.activeToolType(), c.tool) << c.name;
        EXPECT_EQ(m.selectionContext(), c.context) << c.name;
        EXPECT_EQ(m.activeStyle(), c.style) << c.name;
    }

    // select also carries the arrow variant and the counter format and style, which activeStyle
    // does not hold.
    AnnotationStyleManager m;
    m.select(arrow);
    EXPECT_EQ(m.arrowVariant(), ArrowVariant::curved);
    m.select(counter);
    EXPECT_EQ(m.counterStyle(), counter.style);
    EXPECT_EQ(m.counterFormat(), CounterFormat::roman);
}

TEST(AnnotationStyleManagerTest, AnEffectWithoutItsSettingsSelectsNothing)
{
    // Each effect lacks one setting its kind needs: intensity, highlight opacity or corner radius.
    // Selecting it must send nothing and keep the select tool.
    EffectAnnotation noIntensity;
    noIntensity.style.mode = ObfuscateMode::blurSecure;
    EffectAnnotation noOpacity;
    noOpacity.effectType = EffectType::highlight;
    noOpacity.style.highlightColor = Color::systemYellow();
    EffectAnnotation noRadius;
    noRadius.effectType = EffectType::spotlight;
    noRadius.style.dimmingOpacity = 0.5;
    for (const EffectAnnotation &effect : {noIntensity, noOpacity, noRadius}) {
        AnnotationStyleManager m;
        AllSignals signalsSent(m);
        m.select(effect);
        EXPECT_EQ(signalsSent.total(), 0);
        EXPECT_EQ(m.activeToolType(), ToolType::select);
    }
}

TEST(AnnotationStyleManagerTest, PaletteWritesChangeTheActiveAndTheStoredStyle)
{
    const struct {
        const char *name;
        AnnotationStyle active;
        std::function<void(AnnotationStyleManager &)> write;
        AnnotationStyle expected;
        // Names the stored default that must equal the result; nullopt means the write must leave
        // every stored style as it was.
        std::optional<ToolType> storedFor;
    } cases[] = {
        {"line width 10 takes head 40", defaultArrow, [](auto &m) { m.setArrowLineWidth(10); },
            AnnotationStyle::arrow({Color::systemRed(), 1, 10, 40, ArrowStyleProperties::defaultStyle().headAngle}),
            ToolType::arrow},
        {"line width 12 keeps the head", defaultArrow, [](auto &m) { m.setArrowLineWidth(12); },
            AnnotationStyle::arrow({Color::systemRed(), 1, 12, 60, ArrowStyleProperties::defaultStyle().headAngle}),
            ToolType::arrow},
        {"arrow colour", defaultArrow, [](auto &m) { m.setArrowColor(Color::systemGreen()); },
            AnnotationStyle::arrow({Color::systemGreen(), 1, 15, 60, ArrowStyleProperties::defaultStyle().headAngle}),
            ToolType::arrow},
        {"arrow colour on a counter style does nothing",
            AnnotationStyle::counter(CounterStyleProperties::defaultStyle()),
            [](auto &m) { m.setArrowColor(Color::systemGreen()); },
            AnnotationStyle::counter(CounterStyleProperties::defaultStyle()), std::nullopt},
        {"pixelate intensity 3 rises to 8", obfuscation(ObfuscateMode::pixelate, 20),
            [](auto &m) { m.setObfuscateIntensity(3); }, obfuscation(ObfuscateMode::pixelate, 8), ToolType::obfuscate},
        {"pixelate intensity 70 falls to 50", obfuscation(ObfuscateMode::pixelate, 20),
            [](auto &m) { m.setObfuscateIntensity(70); }, obfuscation(ObfuscateMode::pixelate, 50),
            ToolType::obfuscate},
        {"blackout intensity is always 1", obfuscation(ObfuscateMode::blackout, 1),
            [](auto &m) { m.setObfuscateIntensity(17); }, obfuscation(ObfuscateMode::blackout, 1), ToolType::obfuscate},
        {"intensity on an arrow style does nothing", defaultArrow, [](auto &m) { m.setObfuscateIntensity(17); },
            defaultArrow, std::nullopt},
        {"obfuscation mode brings its default intensity", defaultArrow,
            [](auto &m) { m.setObfuscateMode(ObfuscateMode::blurSecure); }, obfuscation(ObfuscateMode::blurSecure, 25),
            ToolType::obfuscate},
        {"counter colour on an arrow style", defaultArrow, [](auto &m) { m.setCounterColor(Color::systemBlue()); },
            AnnotationStyle::counter({Color::systemBlue(), Color::white(), 45, 2}), ToolType::counter},
        {"counter size", defaultArrow, [](auto &m) { m.setCounterSize(60); },
            AnnotationStyle::counter({Color::systemRed(), Color::white(), 60, 2}), ToolType::counter},
        {"highlight colour keeps the default opacity", defaultArrow,
            [](auto &m) { m.setHighlightColor(Color::systemGreen()); },
            AnnotationStyle::highlight({Color::systemGreen(), 0.35}), ToolType::highlight},
        {"highlight opacity keeps the active colour", AnnotationStyle::highlight({Color::systemPink(), 0.2}),
            [](auto &m) { m.setHighlightOpacity(0.6); }, AnnotationStyle::highlight({Color::systemPink(), 0.6}),
            ToolType::highlight},
    };
    // A write for another kind either does nothing (arrow colour on a counter style, intensity on
    // an arrow style) or turns the active style into that kind from its defaults (counter colour
    // or size on an arrow style gives red or blue with white, size 45 or 60, and 2).
    for (const auto &c : cases) {
        AnnotationStyleManager m;
        // Set before the snapshot, so the snapshot already holds whatever this stores.
        m.setActiveStyle(c.active);
        const auto storedBefore = m.defaultStyles();
        c.write(m);
        EXPECT_EQ(m.activeStyle(), c.expected) << c.name;
        if (c.storedFor) {
            EXPECT_EQ(m.defaultStyles().at(*c.storedFor), c.expected) << c.name;
        } else {
            EXPECT_EQ(m.defaultStyles(), storedBefore) << c.name;
        }
    }
}

TEST(AnnotationStyleManagerTest, PaletteReadsFallBackWhenTheActiveStyleIsOfAnotherKind)
{
    AnnotationStyleManager m;
    m.setActiveStyle(obfuscation(ObfuscateMode::pixelate, 30));
    EXPECT_EQ(m.arrowColor(), Color::systemRed());
    EXPECT_EQ(m.arrowLineWidth(), 15.0);
    EXPECT_EQ(m.obfuscateMode(), ObfuscateMode::pixelate);
    EXPECT_EQ(m.obfuscateIntensity(), 30);
    EXPECT_EQ(m.highlightColor(), m.defaultHighlightColor());

    m.setActiveStyle(AnnotationStyle::shape({Color::systemBlue(), 4, 1}));
    EXPECT_EQ(m.arrowColor(), Color::systemBlue());
    EXPECT_EQ(m.obfuscateMode(), ObfuscateMode::blurSmooth);
    EXPECT_EQ(m.obfuscateIntensity(), 10.0);
    EXPECT_EQ(m.highlightOpacity(), 0.35);
}

TEST(AnnotationStyleManagerTest, ShapeStyleFollowsTheSelectionThenTheStoredStyle)
{
    AnnotationStyleManager m;
    EXPECT_EQ(m.shapeStyle(), ShapeStyleProperties::defaultStyle());

    // One write stores the same style for all three shape tools.
    m.setShapeStyle(Color::systemOrange(), 5, 0.5);
    const ShapeStyleProperties stored {Color::systemOrange(), 5, 0.5};
    for (ToolType tool : {ToolType::rectangle, ToolType::ellipse, ToolType::line})
        EXPECT_EQ(m.defaultStyles().at(tool), AnnotationStyle::shape(stored));
    EXPECT_EQ(m.shapeStyle(), stored);

    const ShapeStyleProperties selected {Color::systemGreen(), 2, 1};
    // A shape active style alone does not count; shapeStyle follows it only once a shape is in the
    // selection context.
    m.setActiveStyle(AnnotationStyle::shape(selected));
    EXPECT_EQ(m.shapeStyle(), stored) << "no shape selected";
    m.setSelectionContext(SelectionContext::shape(QUuid::createUuid(), ShapeType::rectangle));
    EXPECT_EQ(m.shapeStyle(), selected);
}

TEST(AnnotationStyleManagerTest, WritingTheCurrentValueSignalsNothing)
{
    AnnotationStyleManager m;
    // Moves to a non-default tool and colour first, so the repeated writes below are not also the
    // starting values.
    m.setActiveToolType(ToolType::highlight);
    m.setHighlightColor(Color::systemGreen());
    AllSignals signalsSent(m);
    m.setActiveStyle(m.activeStyle());
    m.setActiveToolType(ToolType::highlight);
    m.setHighlightColor(Color::systemGreen());
    // No signal may follow, so arabic and the default text style must already be the manager's
    // starting values.
    m.setCounterFormat(CounterFormat::arabic);
    m.setTextStyle(TextStyleProperties::defaultStyle());
    m.setSelectionContext(SelectionContext::none());
    EXPECT_EQ(signalsSent.total(), 0);
}
