/*
 * Checks the editor-defaults page: the steps each slider offers and how values read, the starting
 * values with the shadow rows shown only while the shadow is on, the opacity the shadow gets when
 * switched on, that a stored value between steps is shown but left as stored, and that dragging a
 * slider goes on while the settings file is locked.
 */
#include "PreferencesFixture.h"

#include "settings/EditorDefaultsSettingsView.h"
#include "settings/SliderGroup.h"
#include "settings/SteppedSlider.h"
#include "support/WindowWaits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLockFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

QStringList shownValues(const SliderGroup *group, const std::function<QString(double)> &format)
{
    QStringList texts;
    for (double value : group->slider()->offeredValues())
        texts << format(value);
    return texts;
}

// Texts from first to last by step with the unit added: series(0, 50, 2, "px") gives the 26 texts
// "0px" to "50px".
QStringList series(int first, int last, int step, const char *unit)
{
    QStringList texts;
    for (int v = first; v <= last; v += step)
        texts << QString::number(v) + unit;
    return texts;
}

} // namespace

TEST(EditorDefaultsSettingsView, SlidersOfferTheirStepsAndReadExactly)
{
    PreferencesFixture f;
    EditorDefaultsSettingsView page(*f.settings);
    using V = EditorDefaultsSettingsView;
    EXPECT_EQ(shownValues(page.paddingGroup(), V::pixelText), series(0, 300, 10, "px"));
    EXPECT_EQ(shownValues(page.cornerRadiusGroup(), V::pixelText), series(0, 50, 2, "px"));
    EXPECT_EQ(shownValues(page.shadowBlurGroup(), V::pixelText), series(0, 50, 2, "px"));
    EXPECT_EQ(shownValues(page.shadowOpacityGroup(), [](double v) { return V::opacityText(float(v)); }),
        series(0, 100, 5, "%"));

    const struct {
        double value;
        const char *text;
    } pixels[] = {{40, "40px"}, {12.7, "12px"}, {0, "0px"}, {299.99, "299px"}};
    for (const auto &c : pixels)
        EXPECT_EQ(V::pixelText(c.value), c.text) << c.value;
    EXPECT_EQ(V::opacityText(0.35f), "35%");
}

TEST(EditorDefaultsSettingsView, StartsFromTheDefaultsAndShowsShadowRowsOnlyWithShadow)
{
    PreferencesFixture f;
    EditorDefaultsSettingsView page(*f.settings);
    page.show();
    EXPECT_EQ(page.paddingGroup()->valueLabel()->text(), "0px");
    EXPECT_FALSE(page.autoBalanceSwitch()->isChecked());
    EXPECT_EQ(page.cornerRadiusGroup()->valueLabel()->text(), "0px");
    EXPECT_FALSE(page.shadowSwitch()->isChecked());
    EXPECT_FALSE(page.shadowBlurGroup()->isVisible());
    EXPECT_FALSE(page.shadowOpacityGroup()->isVisible());

    page.shadowSwitch()->click();
    EXPECT_TRUE(f.settings->defaultShadowEnabled());
    EXPECT_TRUE(page.shadowBlurGroup()->isVisible());
    EXPECT_TRUE(page.shadowOpacityGroup()->isVisible());

    page.shadowBlurGroup()->slider()->setValue(5); // the sixth step: 10
    page.shadowOpacityGroup()->slider()->setValue(7); // 0.35
    EXPECT_EQ(f.settings->defaultShadowBlur(), 10);
    EXPECT_EQ(f.settings->defaultShadowOpacity(), 0.35f);
    EXPECT_EQ(page.shadowOpacityGroup()->valueLabel()->text(), "35%");

    // Off and on again: the same values come back.
    page.shadowSwitch()->click();
    EXPECT_FALSE(page.shadowBlurGroup()->isVisible());
    page.shadowSwitch()->click();
    EXPECT_EQ(page.shadowBlurGroup()->valueLabel()->text(), "10px");
    EXPECT_EQ(page.shadowOpacityGroup()->valueLabel()->text(), "35%");
    EXPECT_EQ(f.settings->defaultShadowBlur(), 10);

    // Step indexes: padding steps by 10, so index 4 is 40; corner radius steps by 2, so index 25
    // is its last step, 50.
    page.paddingGroup()->slider()->setValue(4);
    page.cornerRadiusGroup()->slider()->setValue(25);
    page.autoBalanceSwitch()->click();
    const DocumentDefaults defaults = f.settings->documentDefaults();
    EXPECT_EQ(defaults.padding, 40);
    EXPECT_EQ(defaults.cornerRadius, 50);
    EXPECT_TRUE(defaults.autoBalance);
    EXPECT_EQ(f.file.stored("defaultPadding").toDouble(), 40);
}

// "Enable Shadow" makes a shadow that shows: out of the box, and also where an
// opacity of 0 was kept from an earlier version.
TEST(EditorDefaultsSettingsView, EnablingTheShadowGivesItAnOpacityThatShows)
{
    PreferencesFixture f;
    EXPECT_EQ(f.settings->defaultShadowOpacity(), 0.35f);
    // A stored opacity of 0 is raised to 0.35 when the shadow is switched on.
    f.settings->setDefaultShadowOpacity(0);
    EditorDefaultsSettingsView page(*f.settings);
    page.show();
    page.shadowSwitch()->click();
    EXPECT_TRUE(f.settings->defaultShadowEnabled());
    EXPECT_EQ(f.settings->defaultShadowOpacity(), 0.35f);
    EXPECT_EQ(page.shadowOpacityGroup()->valueLabel()->text(), "35%");

    // A chosen opacity stays what it is when the shadow goes off and on.
    page.shadowOpacityGroup()->slider()->setValue(2); // 0.1
    page.shadowSwitch()->click();
    page.shadowSwitch()->click();
    // A non-zero opacity chosen on the page is kept when the shadow goes off and on.
    EXPECT_EQ(f.settings->defaultShadowOpacity(), 0.1f);
}

TEST(EditorDefaultsSettingsView, AStoredValueBetweenStepsIsShownAsStoredAndNotRewritten)
{
    PreferencesFixture f;
    f.settings->setDefaultPadding(12.7);
    EditorDefaultsSettingsView page(*f.settings);
    EXPECT_EQ(page.paddingGroup()->valueLabel()->text(), "12px");
    // The slider sits on the 10 step while the setting keeps 12.7: showing the page writes nothing
    // back.
    EXPECT_EQ(page.paddingGroup()->slider()->currentValue(), 10);
    EXPECT_EQ(f.settings->defaultPadding(), 12.7);
}

// A slider dragged step by step never waits for the settings file: held by
// another writer (as a disk that does not answer would hold it), the drag
// goes on to its end, and the last value is stored once the file is free.
// Each step used to write and sync the whole file on the main thread.
TEST(EditorDefaultsSettingsView, ADragNeverWaitsForTheSettingsFile)
{
    PreferencesFixture f;
    EditorDefaultsSettingsView page(*f.settings);
    page.resize(600, 500);
    page.show();
    ASSERT_TRUE(windowExposed(&page));
    SteppedSlider *slider = page.paddingGroup()->slider();

    // Another lock is taken on the settings file's lock path and held, as a busy writer would hold
    // it.
    auto held = std::make_unique<QLockFile>(f.file.path + QStringLiteral(".lock"));
    ASSERT_TRUE(held->tryLock(0));
    std::atomic<bool> freed = false;
    // The helper thread sets freed before unlocking, three seconds on, so a drag that waited for
    // the file would find freed true.
    std::thread freeing([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        freed = true;
        held->unlock();
    });
    const int y = slider->height() / 2;
    // Width divided by the number of positions, 31 for padding, with the pointer at each
    // position's centre: on a slider 310 pixels wide the press is at x=5 and the release at x=205,
    // index 20, which is 200px.
    const double step = double(slider->width()) / (slider->maximum() - slider->minimum() + 1);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(int(step / 2), y));
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(slider, QPoint(int(step / 2 + i * step), y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(int(step / 2 + 20 * step), y));
    // Read before the join: true only if the whole drag ended before the lock was let go.
    const bool draggedWhileHeld = !freed;
    freeing.join();

    EXPECT_TRUE(draggedWhileHeld);
    EXPECT_EQ(f.settings->defaultPadding(), 200);
    // The file ends holding the drag's last value once the lock is free.
    EXPECT_EQ(f.file.stored("defaultPadding").toDouble(), 200);
}
