/*
 * Checks three things about plugin annotations: the box that boundingRect gives for each geometry
 * kind, model equality by id alone, and how PluginAnnotationCollection numbers, selects and
 * removes models. The model and arrow helpers build fresh values. Each model gets a new id and an
 * empty property bag.
 */
#include "editor/plugins/AnnotationGeometry.h"
#include "editor/plugins/ArrowGeometry.h"
#include "editor/plugins/CounterGeometry.h"
#include "editor/plugins/EllipseGeometry.h"
#include "editor/plugins/HighlightGeometry.h"
#include "editor/plugins/LineGeometry.h"
#include "editor/plugins/ObfuscateGeometry.h"
#include "editor/plugins/PluginAnnotationCollection.h"
#include "editor/plugins/RectangleGeometry.h"
#include "editor/plugins/SpotlightGeometry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <numbers>

using namespace framelark;

namespace {

// Two calls give models that compare unequal, because each call makes a new id.
PluginAnnotationModelPtr model(AnnotationGeometry geometry = RectangleGeometry {})
{
    return std::make_shared<PluginAnnotationModel>(
        QStringLiteral("rectangle"), std::move(geometry), std::make_shared<PropertyBag>(QList<PropertyDescriptor> {}));
}

ArrowGeometry arrow(Point from, Point to, ArrowVariant variant = ArrowVariant::standard)
{
    // A head of 20 and an angle of pi/6 match what the arrow tool gives its geometry.
    return {.startPoint = from, .endPoint = to, .headSize = 20, .headAngle = std::numbers::pi / 6, .variant = variant};
}

} // namespace

TEST(PluginAnnotationModelTest, EveryGeometryEnclosesWhatItDraws)
{
    ArrowGeometry bent = arrow({0, 0}, {100, 0});
    // Control points at y 30 push the box down to 30, so its height runs 40 from -10.
    bent.controlPoint = Point {33, 30};
    bent.controlPoint2 = Point {66, 30};
    const struct {
        const char *what;
        AnnotationGeometry geometry;
        Rect expected;
    } cases[] = {
        {"line without length", LineGeometry {.startPoint = {10, 10}, .endPoint = {10, 10}}, {9, 9, 2, 2}},
        {"line drawn backwards", LineGeometry {.startPoint = {30, 40}, .endPoint = {10, 10}}, {9, 9, 22, 32}},
        {"counter", CounterGeometry {.center = {50, 50}, .radius = 22.5}, {27.5, 27.5, 45, 45}},
        // The head's strokes reach 10 either side of the tip.
        {"arrow", arrow({0, 0}, {100, 0}), {0, -10, 100, 20}},
        {"double arrow", arrow({0, 0}, {100, 0}, ArrowVariant::doubleHeaded), {0, -10, 100, 20}},
        // The strokes run back along the shaft: only their spread shows.
        {"double arrow upwards", arrow({0, 100}, {0, 0}, ArrowVariant::doubleHeaded), {-10, 0, 20, 100}},
        {"arrow without length", arrow({50, 50}, {50, 50}), {50 - 20 * std::cos(std::numbers::pi / 6), 40,
                                                                 20 * std::cos(std::numbers::pi / 6), 20}},
        {"arrow with control points", bent, {0, -10, 100, 40}},
        // Rectangles come back as stored, not normalised.
        {"rectangle", RectangleGeometry {.rect = {10, 10, -30, 20}}, {10, 10, -30, 20}},
        {"ellipse", EllipseGeometry {.rect = {1, 2, 3, 4}}, {1, 2, 3, 4}},
        {"highlight", HighlightGeometry {.rect = {1, 2, 3, 4}}, {1, 2, 3, 4}},
        {"obfuscation", ObfuscateGeometry {.rect = {1, 2, 3, 4}}, {1, 2, 3, 4}},
        {"spotlight", SpotlightGeometry {.rect = {1, 2, 3, 4}}, {1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        // Lines gain 1 on each side after normalising, so 30,40 to 10,10 gives 9, 9, 22, 32. A
        // zero-length arrow spreads 20·cos(pi/6) behind the tip and 10 either side, hence the
        // near-comparisons.
        const Rect r = boundingRect(c.geometry);
        EXPECT_NEAR(r.x, c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.what;
        EXPECT_NEAR(r.width, c.expected.width, 1e-9) << c.what;
        EXPECT_NEAR(r.height, c.expected.height, 1e-9) << c.what;
    }
}

TEST(PluginAnnotationModelTest, ModelsAreTheSameByIdAlone)
{
    const auto a = model(RectangleGeometry {.rect = {0, 0, 10, 10}});
    PluginAnnotationModel copy = *a;
    copy.setGeometry(LineGeometry {});
    // The geometry differs, yet the copy equals the original, because equality compares ids only.
    EXPECT_EQ(copy, *a);
    EXPECT_NE(*model(), *a);
    EXPECT_FALSE(a->isLocked());
    // New models start unlocked at z 0.
    EXPECT_EQ(a->zIndex(), 0);
}

TEST(PluginAnnotationModelTest, TheCollectionNumbersItsModelsAndSelectsOnlyWhatItHolds)
{
    PluginAnnotationCollection collection;
    const auto a = model();
    const auto b = model();
    const auto c = model();
    for (const auto &m : {a, b, c})
        collection.add(m);
    // add numbers models by insertion order, starting from 0.
    EXPECT_EQ(a->zIndex(), 0);
    EXPECT_EQ(b->zIndex(), 1);
    EXPECT_EQ(c->zIndex(), 2);

    collection.select(b->id());
    collection.addToSelection(c->id());
    // addToSelection ignores an id the collection does not hold.
    collection.addToSelection(QUuid::createUuid());
    EXPECT_EQ(collection.selectedIDs(), (QSet<QUuid> {b->id(), c->id()}));

    // Removing b renumbers c from 2 to 1 and drops b from the selection.
    collection.remove(b->id());
    EXPECT_EQ(collection.annotations(), (QList<PluginAnnotationModelPtr> {a, c}));
    EXPECT_EQ(a->zIndex(), 0);
    EXPECT_EQ(c->zIndex(), 1);
    EXPECT_EQ(collection.selectedIDs(), (QSet<QUuid> {c->id()}));

    // Selecting what the collection does not hold leaves nothing selected.
    QSignalSpy selectionChanged(&collection, &PluginAnnotationCollection::selectedIDsChanged);
    collection.select(b->id());
    EXPECT_TRUE(collection.selectedIDs().isEmpty());
    collection.select(b->id());
    // The repeated select changes nothing and emits no signal, so only one emission is counted.
    EXPECT_EQ(selectionChanged.count(), 1);

    // Removing an unknown id removes nothing.
    QSignalSpy annotationsChanged(&collection, &PluginAnnotationCollection::annotationsChanged);
    collection.remove(QUuid::createUuid());
    EXPECT_EQ(collection.annotations().size(), 2);
    // An unknown id changes nothing and emits no annotationsChanged.
    EXPECT_EQ(annotationsChanged.count(), 0);
}
