/*
 * Tests of AnnotationManager, which holds the effect tools' style values, the selection and the
 * current mouse interaction, and turns each mouse call into a new effect list. A test passes the
 * list through handleMouseDown, handleMouseDrag and handleMouseUp in that order and keeps what
 * each returns. Drawing goes through the plug-in registry; the manager pushes its setters' values
 * into the active tool's style bag and logs any value the bag refuses. Moving, scaling, resizing,
 * cancelling, restyling and loading a style are each checked against worked rectangles and values.
 */
#include "editor/plugins/AnnotationManager.h"
#include "editor/plugins/PropertyKeys.h"
#include "platform/QtPrinters.h"
#include "support/LogRecorder.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace framelark;
using framelark::test::LogRecorder;

namespace {

EffectAnnotation region(Rect rect, EffectType type = EffectType::obfuscate)
{
    EffectAnnotation e;
    e.rect = rect;
    e.effectType = type;
    if (type == EffectType::obfuscate) {
        e.style.mode = ObfuscateMode::blurSmooth;
        e.style.intensity = 10;
    }
    return e;
}

struct Fixture {
    // Declared before the manager, which is built from it.
    PluginRegistry registry;
    AnnotationManager manager {registry};

    // A press, drags through `path`, and the release; the list the release
    // returns.
    QList<EffectAnnotation> gesture(QList<EffectAnnotation> effects, Point press, const QList<Point> &path,
        Qt::KeyboardModifiers modifiers = {})
    {
        // The list returned by each step feeds the next; every step gets the same modifiers.
        effects = manager.handleMouseDown(press, effects, modifiers);
        for (Point p : path)
            effects = manager.handleMouseDrag(p, effects, modifiers);
        return manager.handleMouseUp(effects);
    }
};

} // namespace

TEST(AnnotationManagerTest, StartsIdleWithTheToolsDefaults)
{
    Fixture f;
    const AnnotationManager &m = f.manager;
    EXPECT_EQ(m.obfuscateMode(), ObfuscateMode::blurSmooth);
    EXPECT_EQ(m.obfuscateIntensity(), 10);
    EXPECT_EQ(m.highlightColor(), Color::systemYellow());
    EXPECT_EQ(m.highlightOpacity(), 0.35);
    EXPECT_EQ(m.spotlightDimmingOpacity(), 0.7);
    EXPECT_EQ(m.spotlightCornerRadius(), 8);
    EXPECT_EQ(m.selectedToolType(), ToolType::select);
    EXPECT_FALSE(m.selectedEffectId());
    // Idle, with no preview and no drag start: a drag or release now changes nothing, as the last
    // test checks.
    EXPECT_EQ(m.interactionMode(), InteractionMode::idle());
    EXPECT_FALSE(m.previewEffect());
    EXPECT_FALSE(m.dragStartPoint());
}

TEST(AnnotationManagerTest, StyleValuesStayWithinTheirRanges)
{
    Fixture f;
    AnnotationManager &m = f.manager;
    const struct {
        const char *what;
        std::function<void()> set;
        std::function<double()> get;
        double expected;
    } steps[] = {
        {"pixelate brings 20", [&] { m.setObfuscateMode(ObfuscateMode::pixelate); }, [&] { return m.obfuscateIntensity(); }, 20},
        {"60 is beyond pixelate's 50", [&] { m.setObfuscateIntensity(60); }, [&] { return m.obfuscateIntensity(); }, 50},
        {"3 is below pixelate's 8", [&] { m.setObfuscateIntensity(3); }, [&] { return m.obfuscateIntensity(); }, 8},
        {"not a number", [&] { m.setObfuscateIntensity(std::nan("")); }, [&] { return m.obfuscateIntensity(); }, 8},
        {"blackout brings 1", [&] { m.setObfuscateMode(ObfuscateMode::blackout); }, [&] { return m.obfuscateIntensity(); }, 1},
        {"blackout stays 1", [&] { m.setObfuscateIntensity(10); }, [&] { return m.obfuscateIntensity(); }, 1},
        {"secure blur brings 25", [&] { m.setObfuscateMode(ObfuscateMode::blurSecure); }, [&] { return m.obfuscateIntensity(); }, 25},
        {"opacity 0", [&] { m.setHighlightOpacity(0); }, [&] { return m.highlightOpacity(); }, 0.1},
        {"opacity 2", [&] { m.setHighlightOpacity(2); }, [&] { return m.highlightOpacity(); }, 1},
        {"dimming 0.95", [&] { m.setSpotlightDimmingOpacity(0.95); }, [&] { return m.spotlightDimmingOpacity(); }, 0.9},
        {"dimming 0.2", [&] { m.setSpotlightDimmingOpacity(0.2); }, [&] { return m.spotlightDimmingOpacity(); }, 0.5},
        {"radius -5", [&] { m.setSpotlightCornerRadius(-5); }, [&] { return m.spotlightCornerRadius(); }, 0},
        {"radius 45", [&] { m.setSpotlightCornerRadius(45); }, [&] { return m.spotlightCornerRadius(); }, 30},
    };
    // Steps run in order on one manager, so each depends on the mode left by the step before: 60
    // and 3 are held to pixelate's 50 and 8, and not a number leaves 8, which is both the last
    // value and the floor.
    for (const auto &s : steps) {
        s.set();
        EXPECT_EQ(s.get(), s.expected) << s.what;
    }
}

TEST(AnnotationManagerTest, StyleValuesReachTheActiveToolsBagAndRefusalsAreLogged)
{
    // Refusals are routine, so they are debug lines.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.annotationmanager.debug=true"));
    // The guard resets the rules even when an assert leaves the test early.
    const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    Fixture f;
    {
        // Before any effect was drawn there is no bag and nothing to say.
        LogRecorder log;
        // Both setters change only the manager's own values here: there is no bag to sync yet.
        f.manager.setObfuscateMode(ObfuscateMode::pixelate);
        f.manager.setSpotlightCornerRadius(3);
        EXPECT_TRUE(log.lines.isEmpty());
    }
    f.manager.setSelectedToolType(ToolType::obfuscate);
    f.gesture({}, {0, 0}, {{40, 40}});
    const auto bag = f.manager.coordinator().currentStyle();
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->text(PropertyKeys::effectMode), QStringLiteral("Pixelate"));
    EXPECT_EQ(bag->number(PropertyKeys::intensity), 20.0);

    LogRecorder log;
    f.manager.setObfuscateMode(ObfuscateMode::blackout);
    f.manager.setSpotlightCornerRadius(4);
    // The mode reaches the bag; the intensity does not.
    EXPECT_EQ(bag->text(PropertyKeys::effectMode), QStringLiteral("Blackout"));
    // Blackout's 1 lies below the tool's 5...50: the bag keeps 20.
    EXPECT_EQ(bag->number(PropertyKeys::intensity), 20.0);
    EXPECT_EQ(log.messages(QStringLiteral("framelark.annotationmanager")),
        (QStringList {
            "[AnnotationManager] Property sync failed for key 'intensity': Validation failed for 'intensity': 1.0",
            "[AnnotationManager] Property sync failed for key 'cornerRadius': Unknown property: cornerRadius",
        }));
}

TEST(AnnotationManagerTest, DrawingARegionPreviewsItAndCommitsItOnRelease)
{
    Fixture f;
    f.manager.setSelectedToolType(ToolType::highlight);
    f.manager.setHighlightOpacity(0.5);
    const EffectAnnotation existing = region({500, 500, 10, 10});
    QList<EffectAnnotation> effects {existing};

    // The press makes highlight the registry's active tool.
    effects = f.manager.handleMouseDown({150, 120}, effects, {});
    EXPECT_EQ(f.registry.activeToolID(), QStringLiteral("highlight"));
    effects = f.manager.handleMouseDrag({100, 100}, effects, {});
    effects = f.manager.handleMouseDrag({50, 50}, effects, {});
    // While dragging the list stays as it was; the shape so far is only the preview.
    EXPECT_EQ(effects, QList<EffectAnnotation> {existing});
    const auto preview = f.manager.previewEffect();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->effectType, EffectType::highlight);
    // The rect is the box between press and pointer: x = min(150, 50) = 50, width = 150 - 50 =
    // 100, height = 120 - 50 = 70.
    EXPECT_EQ(preview->rect, (Rect {50, 50, 100, 70}));
    EXPECT_EQ(preview->style.highlightOpacity, 0.5);

    effects = f.manager.handleMouseUp(effects);
    ASSERT_EQ(effects.size(), 2);
    // Release appends the preview at the end of the list and clears preview and drag start.
    EXPECT_EQ(effects[1], *preview);
    EXPECT_FALSE(f.manager.previewEffect());
    EXPECT_FALSE(f.manager.dragStartPoint());
    // The new region is not selected, and the plug-in keeps nothing.
    EXPECT_FALSE(f.manager.selectedEffectId());
    EXPECT_TRUE(f.manager.coordinator().annotations().annotations().isEmpty());

    // Too small to keep: the list comes back as given.
    EXPECT_EQ(f.gesture(effects, {300, 300}, {{303, 303}}), effects);
}

TEST(AnnotationManagerTest, ADeletedRegionStaysDeleted)
{
    Fixture f;
    f.manager.setSelectedToolType(ToolType::spotlight);
    QList<EffectAnnotation> effects = f.gesture({}, {0, 0}, {{100, 100}});
    ASSERT_EQ(effects.size(), 1);
    // A point inside the region selects it through selectEffect.
    f.manager.selectEffect({50, 50}, effects);
    EXPECT_EQ(f.manager.selectedEffectId(), effects[0].id);
    effects = f.manager.deleteSelectedEffect(effects);
    EXPECT_TRUE(effects.isEmpty());
    EXPECT_FALSE(f.manager.selectedEffectId());
    // Drawing again gives a list of one: the deleted region does not return.
    effects = f.gesture(effects, {200, 200}, {{300, 300}});
    ASSERT_EQ(effects.size(), 1);
    EXPECT_EQ(effects[0].rect, (Rect {200, 200, 100, 100}));
    // The new region takes the manager's spotlight values, 0.7 and 8, and nothing else in its
    // style is set.
    EXPECT_EQ(effects[0].style, (EffectStyleProperties {.dimmingOpacity = 0.7, .cornerRadius = 8}));
}

TEST(AnnotationManagerTest, APressOnARegionMovesItWhateverTheTool)
{
    // Run with select and with a drawing tool: a press on a region moves it in both cases.
    for (ToolType tool : {ToolType::select, ToolType::obfuscate}) {
        Fixture f;
        f.manager.setSelectedToolType(tool);
        const EffectAnnotation below = region({0, 0, 100, 100});
        const EffectAnnotation above = region({50, 50, 100, 100});
        QList<EffectAnnotation> effects {below, above};
        effects = f.manager.handleMouseDown({60, 60}, effects, {});
        // The later region lies on top.
        EXPECT_EQ(f.manager.selectedEffectId(), above.id);
        EXPECT_EQ(f.manager.interactionMode(),
            (InteractionMode {InteractionMode::Moving {above.id, {60, 60}, above.rect}}));
        effects = f.manager.handleMouseDrag({70, 100}, effects, {});
        effects = f.manager.handleMouseDrag({80, 65}, effects, {});
        // The move is measured from the press, not from the last drag: (80 - 60, 65 - 60) = (20,
        // 5), giving (70, 55).
        EXPECT_EQ(effects[1].rect, (Rect {70, 55, 100, 100}));
        EXPECT_EQ(effects[0], below);
        effects = f.manager.handleMouseUp(effects);
        EXPECT_EQ(effects.size(), 2);
        EXPECT_EQ(f.manager.interactionMode(), InteractionMode::idle());
        // Release clears the geometries kept for the move.
        EXPECT_TRUE(f.manager.originalGeometries().isEmpty());
        // Nothing was drawn.
        EXPECT_TRUE(f.manager.coordinator().annotations().annotations().isEmpty());
    }
}

TEST(AnnotationManagerTest, OnlyTheSelectedRegionsHandlesAreFound)
{
    Fixture f;
    const EffectAnnotation below = region({0, 0, 100, 100});
    const EffectAnnotation above = region({50, 50, 100, 100});
    const QList<EffectAnnotation> effects {below, above};
    // (95, 95) is near the lower region's bottom-right corner but inside the
    // upper one.
    EXPECT_EQ(f.manager.hitTest({95, 95}, effects, 12), HitTestResult::body(above.id));
    f.manager.setSelectedEffectId(below.id);
    // With the lower region selected, its corner handle at (100, 100), 5 away on each axis and
    // within the 12 passed, wins over the upper region's body.
    EXPECT_EQ(f.manager.hitTest({95, 95}, effects, 12), HitTestResult::handle(below.id, HandlePosition::bottomRight));
    EXPECT_EQ(f.manager.hitTest({300, 300}, effects, 12), HitTestResult::none());
    // A secondary click on nothing keeps the selection.
    f.manager.selectEffect({300, 300}, effects);
    EXPECT_EQ(f.manager.selectedEffectId(), below.id);
    // (140, 140) lies only in the upper region, so the selection moves there.
    f.manager.selectEffect({140, 140}, effects);
    EXPECT_EQ(f.manager.selectedEffectId(), above.id);
}

TEST(AnnotationManagerTest, ScalingFollowsTheHorizontalMovementAboutTheCentre)
{
    const struct {
        double dx;
        Rect expected;
    } cases[] = {
        {50, {-25, -10, 150, 60}},
        {-50, {25, 10, 50, 20}},
        // The factor stops at 0.1 and the sides at 20.
        {-200, {40, 10, 20, 20}},
    };
    for (const auto &c : cases) {
        Fixture f;
        const EffectAnnotation e = region({0, 0, 100, 40});
        // Control on a press at the centre (50, 20) of a 100 x 40 region starts scaling.
        QList<EffectAnnotation> effects = f.manager.handleMouseDown({50, 20}, {e}, Qt::ControlModifier);
        ASSERT_TRUE(f.manager.interactionMode().is<InteractionMode::Scaling>());
        effects = f.manager.handleMouseDrag({50 + c.dx, 90}, effects, Qt::ControlModifier);
        // The rows fit a factor of 1 + dx / 100 applied about the centre: dx 50 gives 1.5, so 150
        // x 60 at (-25, -10); dx -200 gives -1, held at 0.1, so 10 x 4, then raised to 20 x 20
        // about (50, 20), at (40, 10). The drag's y of 90 plays no part.
        EXPECT_EQ(effects[0].rect, c.expected) << c.dx;
    }
}

TEST(AnnotationManagerTest, ResizingKeepsTheOppositeSideTheProportionsAndTheMinimum)
{
    // A 100 x 50 region at the origin; top is the edge at y = 0.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const struct {
        const char *what;
        HandlePosition handle;
        Point to;
        Qt::KeyboardModifiers modifiers;
        Rect expected;
    } cases[] = {
        {"free corner", HandlePosition::bottomRight, {150, 150}, none, {0, 0, 150, 150}},
        {"too tall, top edge stays", HandlePosition::bottomRight, {150, 150}, shift, {0, 0, 150, 75}},
        {"too tall, bottom edge stays", HandlePosition::topLeft, {-50, -100}, shift, {-50, -25, 150, 75}},
        {"too wide, left edge stays", HandlePosition::bottomRight, {300, 60}, shift, {0, 0, 120, 60}},
        {"too wide, right edge stays", HandlePosition::topLeft, {-200, -10}, shift, {-20, -10, 120, 60}},
        {"proportions about the centre", HandlePosition::bottomRight, {150, 150}, shift | alt, {-50, -25, 200, 100}},
        {"edges ignore the proportions", HandlePosition::right, {150, 999}, shift, {0, 0, 150, 50}},
        {"about the centre", HandlePosition::right, {130, 0}, alt, {-30, 0, 160, 50}},
        {"narrow from the left", HandlePosition::left, {95, 25}, none, {80, 0, 20, 50}},
        {"narrow about the centre", HandlePosition::left, {45, 25}, alt, {40, 0, 20, 50}},
        {"short from the top", HandlePosition::top, {50, 45}, none, {0, 30, 100, 20}},
        {"short from the bottom", HandlePosition::bottom, {50, 5}, none, {0, 0, 100, 20}},
        {"past the opposite edge", HandlePosition::right, {-50, 25}, none, {-50, 0, 50, 50}},
    };
    for (const auto &c : cases) {
        Fixture f;
        const EffectAnnotation e = region({0, 0, 100, 50});
        f.manager.setSelectedEffectId(e.id);
        // The press is at the handle's own point, so the selected region starts resizing rather
        // than moving.
        QList<EffectAnnotation> effects = f.manager.handleMouseDown(handlePoint(e.rect, c.handle), {e}, {});
        ASSERT_EQ(f.manager.interactionMode(),
            (InteractionMode {InteractionMode::Resizing {e.id, c.handle, handlePoint(e.rect, c.handle), e.rect}}))
            << c.what;
        effects = f.manager.handleMouseDrag(c.to, effects, c.modifiers);
        // Shift keeps 2:1 using the smaller of the two scales: to (150, 150) width scales 1.5 and
        // height 3, so 150 x 75; to (300, 60) they are 3 and 1.2, so 120 x 60. Alt mirrors about
        // the centre (50, 25): a right edge at 130 puts the left at -30. Sides stop at 20 against
        // the fixed edge, and dragging past the opposite edge flips the rect.
        EXPECT_EQ(effects[0].rect, c.expected) << c.what;
        EXPECT_EQ(effects[0].id, e.id);
        // Resizing changes only the rect; id and style come through unchanged.
        EXPECT_EQ(effects[0].style, e.style);
    }
}

TEST(AnnotationManagerTest, EscapePutsTheRegionBackAndKeepsItSelected)
{
    Fixture f;
    const EffectAnnotation e = region({0, 0, 100, 50});
    const QList<EffectAnnotation> start {e};
    // Cancelling while idle returns the list as given.
    EXPECT_EQ(f.manager.cancelInteraction(start), start);

    // The default select tool and a press inside the region start a move.
    QList<EffectAnnotation> effects = f.manager.handleMouseDown({10, 10}, start, {});
    effects = f.manager.handleMouseDrag({200, 210}, effects, {});
    ASSERT_NE(effects, start);
    effects = f.manager.cancelInteraction(effects);
    // Cancel puts back the rect from before the press.
    EXPECT_EQ(effects, start);
    EXPECT_EQ(f.manager.selectedEffectId(), e.id);
    EXPECT_EQ(f.manager.interactionMode(), InteractionMode::idle());
    EXPECT_FALSE(f.manager.dragStartPoint());
    // A drag after it changes nothing.
    EXPECT_EQ(f.manager.handleMouseDrag({300, 300}, effects, {}), start);
}

TEST(AnnotationManagerTest, RestylingChangesOnlyTheSelectedRegionOfItsOwnType)
{
    Fixture f;
    const EffectAnnotation blur = region({0, 0, 10, 10});
    EffectAnnotation spot = region({20, 0, 10, 10}, EffectType::spotlight);
    const QList<EffectAnnotation> effects {blur, spot};
    // With nothing selected no apply call changes the list.
    EXPECT_EQ(f.manager.applyIntensity(30, effects), effects);

    f.manager.setSelectedEffectId(blur.id);
    EXPECT_EQ(f.manager.applyHighlightColor(Color::systemGreen(), effects), effects);
    EXPECT_EQ(f.manager.applyCornerRadius(5, effects), effects);
    // Not the manager's clamp: 70 is stored as given.
    EXPECT_EQ(f.manager.applyIntensity(70, effects)[0].style.intensity, 70);
    // Each apply returns a new list and effects is const, so every call here starts from the same
    // two regions.
    const auto secure = f.manager.applyObfuscateMode(ObfuscateMode::blurSecure, effects)[0];
    EXPECT_EQ(secure.style.mode, ObfuscateMode::blurSecure);
    // Switching to secure blur gives the region a seed.
    EXPECT_TRUE(secure.style.seed);

    f.manager.setSelectedEffectId(spot.id);
    // The region's own builder clamps the dimming.
    EXPECT_EQ(f.manager.applyDimmingOpacity(0.99, effects)[1].style.dimmingOpacity, 0.9);
    // Only the selected spotlight changes; the blur at index 0 is untouched.
    EXPECT_EQ(f.manager.applyDimmingOpacity(0.99, effects)[0], blur);
}

TEST(AnnotationManagerTest, LoadingAStyleTakesOnlyWhatTheRegionHas)
{
    Fixture f;
    f.manager.setSelectedToolType(ToolType::obfuscate);
    f.gesture({}, {0, 0}, {{50, 50}});
    const auto bag = f.manager.coordinator().currentStyle();
    // Set after the bag was made, so the bag still shows smooth blur.
    f.manager.setObfuscateIntensity(17);

    EffectAnnotation pixelated = region({0, 0, 10, 10});
    pixelated.style.mode = ObfuscateMode::pixelate;
    // A region with no intensity of its own.
    pixelated.style.intensity.reset();
    f.manager.setSelectedEffectId(pixelated.id);
    QSignalSpy intensityChanged(&f.manager, &AnnotationManager::obfuscateIntensityChanged);
    // loadStyle reads the selected region from the list it is given.
    f.manager.loadStyle({pixelated});
    EXPECT_EQ(f.manager.obfuscateMode(), ObfuscateMode::pixelate);
    // No reset to the mode's default, and nothing passed to the tool.
    EXPECT_EQ(f.manager.obfuscateIntensity(), 17);
    EXPECT_EQ(intensityChanged.count(), 0);
    EXPECT_EQ(bag->text(PropertyKeys::effectMode), QStringLiteral("Blur (Smooth)"));

    EffectAnnotation tinted = region({0, 0, 10, 10}, EffectType::highlight);
    tinted.style.highlightColor = Color::systemPink();
    tinted.style.highlightOpacity = 0.05; // below the setter's floor, taken as it is
    f.manager.setSelectedEffectId(tinted.id);
    f.manager.loadStyle({tinted});
    EXPECT_EQ(f.manager.highlightColor(), Color::systemPink());
    EXPECT_EQ(f.manager.highlightOpacity(), 0.05);
}

TEST(AnnotationManagerTest, ADragOrReleaseWithoutAPressChangesNoRegion)
{
    Fixture f;
    f.manager.setSelectedToolType(ToolType::obfuscate);
    const QList<EffectAnnotation> effects {region({0, 0, 50, 50})};
    // No press came first, so the drag returns the list unchanged and makes no preview.
    EXPECT_EQ(f.manager.handleMouseDrag({10, 10}, effects, {}), effects);
    EXPECT_FALSE(f.manager.previewEffect());
    EXPECT_EQ(f.manager.handleMouseUp(effects), effects);
}
