/*
 * Golden-picture tests of the side panel and the floating annotation toolbar, run once with the
 * light and once with the dark desktop look. The test fills the panel's document and wallpaper
 * folder, waits for the blurred previews, and compares grabs of the panel at the top, at the
 * bottom and with a blurred background, then grabs the toolbar for several tools and its colour
 * popover. Every golden name carries the look, so the two runs compare against separate pictures.
 */
#include "PanelFixture.h"

#include "support/GoldenPicture.h"
#include "support/WindowWaits.h"

#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/model/BackgroundPreset.h"
#include "editor/panel/BlurThumbnail.h"
#include "editor/panel/BlurredBackgroundsView.h"
#include "editor/panel/ColorDropdownButton.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/panel/SliderDropdownButton.h"

namespace framelark::test {
namespace {

// Pictures of the panel and the palette on a light and a dark desktop,
// against golden pictures (FRAMELARK_UPDATE_GOLDEN=1 writes them afresh).
class ScreenshotTest : public PanelFixture, public ::testing::WithParamInterface<bool>
{
};

// Text is laid out by the machine's fonts: a few pixels of glyph edges may
// differ.
void expectGolden(QWidget &widget, const QString &name)
{
    EXPECT_TRUE(matchesGolden(widget.grab().toImage(), QStringLiteral(FRAMELARK_GOLDEN_DIR), name, 2, 400))
        << name.toStdString();
}

TEST_P(ScreenshotTest, SidePanelAndPalette)
{
    const bool dark = GetParam();
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Applied after the fixture's constructor, which has already set the light look.
    useDesktopLook(dark);
    QDir().mkpath(wallpaperFolder);
    QImage wallpaper = samplePicture({640, 400});
    // Saved before openPanel so the section's first listing shows it as a tile.
    ASSERT_TRUE(wallpaper.save(QDir(wallpaperFolder).filePath(QStringLiteral("A1.png"))));
    openPanel();
    store.setBackground(BackgroundPreset::presets(PresetCategory::gradient, std::nullopt)[1].style);
    store.update(document().withBorderWidth(4));
    // The grabs must not depend on whether the third blurred thumbnail has its preview yet, so the
    // test waits for it and fails if it never comes.
    ASSERT_TRUE(waitUntil([&] { return !panel->blurredSection()->thumbnails()[2]->preview().isNull(); }, 20000));
    expectGolden(*panel, QStringLiteral("panel-%1-gradient").arg(look));
    // Scrolled to the end to show the lower controls, then back to the top for the blurred
    // background.
    panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
    expectGolden(*panel, QStringLiteral("panel-%1-controls").arg(look));
    store.setBackground(BackgroundStyle::blurred(BlurIntensity::medium));
    panel->verticalScrollBar()->setValue(0);
    expectGolden(*panel, QStringLiteral("panel-%1-blurred").arg(look));

    AnnotationStyleManager styles;
    FloatingAnnotationToolbar toolbar(styles);
    toolbar.setHasSelection(true);
    toolbar.setAutoRedactAvailable(true);
    toolbar.show();
    ASSERT_TRUE(windowExposed(&toolbar));
    for (ToolType tool : {ToolType::select, ToolType::arrow, ToolType::obfuscate, ToolType::counter, ToolType::text,
             ToolType::spotlight}) {
        styles.setActiveToolType(tool);
        // The toolbar's size follows the chosen tool's style row, so it is resized before each
        // grab.
        toolbar.adjustSize();
        expectGolden(toolbar, QStringLiteral("palette-%1-%2").arg(look, rawValue(tool)));
    }
    styles.setActiveToolType(ToolType::highlight);
    // For the highlight tool the first style dropdown is the colour one; the cast gives null if
    // the row holds another kind there.
    auto *color = dynamic_cast<ColorDropdownButton *>(toolbar.styleDropdowns()[0]);
    ASSERT_NE(color, nullptr);
    color->click();
    ASSERT_TRUE(windowExposed(color->popover()));
    expectGolden(*color->popover(), QStringLiteral("palette-%1-color-popover").arg(look));
    color->popover()->close();
}

// Runs the test twice, with GetParam() false for light and true for dark.
INSTANTIATE_TEST_SUITE_P(Desktops, ScreenshotTest, ::testing::Values(false, true));

} // namespace
} // namespace framelark::test
