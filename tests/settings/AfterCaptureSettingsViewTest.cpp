/*
 * Checks the after-capture settings page: the text a delay reads as, that its switches and slider
 * write their settings the moment they change and follow changes made elsewhere, and that the
 * delay's label stays wide enough for every delay at every font size without taking width from the
 * slider.
 */
#include "PreferencesFixture.h"

#include "settings/AfterCaptureSettingsView.h"
#include "settings/SteppedSlider.h"
#include "support/FontSizes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

TEST(AfterCaptureSettingsView, TheDelayReadsNeverOrWholeSeconds)
{
    const struct {
        double delay;
        const char *text;
    } cases[] = {{0, "Never"}, {1, "1s"}, {5, "5s"}, {5.9, "5s"}, {30, "30s"}, {0.5, "0s"}};
    for (const auto &c : cases)
        EXPECT_EQ(AfterCaptureSettingsView::autoDismissLabel(c.delay), c.text) << c.delay;
}

TEST(AfterCaptureSettingsView, ControlsWriteTheirSettingsAtOnce)
{
    PreferencesFixture f;
    AfterCaptureSettingsView page(*f.settings);
    page.show();
    EXPECT_FALSE(page.autoCopySwitch()->isChecked());
    EXPECT_TRUE(page.floatingThumbnailSwitch()->isChecked());
    EXPECT_EQ(page.autoDismissValue()->text(), "Never");

    QList<double> seconds;
    for (int s = 0; s <= 30; ++s)
        seconds << s;
    EXPECT_EQ(page.autoDismissSlider()->offeredValues(), seconds);

    page.autoCopySwitch()->click();
    EXPECT_TRUE(f.settings->autoCopyToClipboard());
    page.floatingThumbnailSwitch()->click();
    EXPECT_FALSE(f.settings->showFloatingThumbnail());
    // The delay stays usable without the thumbnail.
    EXPECT_TRUE(page.autoDismissSlider()->isVisibleTo(&page));
    EXPECT_TRUE(page.autoDismissSlider()->isEnabled());

    // The slider takes a step index; its steps are 0 to 30 seconds, so index 7 is 7 seconds.
    page.autoDismissSlider()->setValue(7);
    EXPECT_EQ(f.settings->autoDismissDelay(), 7);
    EXPECT_EQ(f.file.stored("exportAutoDismissDelay").toDouble(), 7);
    EXPECT_EQ(page.autoDismissValue()->text(), "7s");

    // A delay set elsewhere, between steps, updates the label ("12s") and is kept as set, not
    // moved to a step.
    f.settings->setAutoDismissDelay(12.5);
    EXPECT_EQ(page.autoDismissValue()->text(), "12s");
    EXPECT_EQ(f.settings->autoDismissDelay(), 12.5);
}

// Every delay, "Never" the longest, reads whole beside the slider at the
// user's font size, large ones included.
TEST(AfterCaptureSettingsView, EveryDelayShowsWholeInALargeFont)
{
    forEachFontSize([&](double) {
        PreferencesFixture f;
        AfterCaptureSettingsView page(*f.settings);
        page.show();
        QLabel *value = page.autoDismissValue();
        const int sliderWidth = page.autoDismissSlider()->width();
        for (double delay : page.autoDismissSlider()->offeredValues()) {
            f.settings->setAutoDismissDelay(delay);
            // Posted layout requests are delivered so the label has its size for the new text
            // before it is measured.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            EXPECT_GE(value->contentsRect().width(), value->fontMetrics().horizontalAdvance(value->text()))
                << value->text().toStdString();
            EXPECT_EQ(page.autoDismissSlider()->width(), sliderWidth) << value->text().toStdString();
        }
    });
}
