/*
 * Behaviour tests of the floating annotation toolbar over a live AnnotationStyleManager: the tool
 * strip, the separators, the delete and auto-redact buttons, the style row each tool shows, and
 * the menu, slider and colour dropdowns in it. Each test clicks or triggers widgets and then reads
 * the manager, so what is checked is the path from a widget to the stored style and back to the
 * chip or checked row. The fixture shows the toolbar first; dropdowns are looked up again after
 * every tool change, since the row's widgets go when the tool changes.
 */
#include "PanelFixture.h"

#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/panel/ColorChooser.h"
#include "editor/panel/ColorDropdownButton.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/panel/MenuDropdownButton.h"
#include "editor/panel/SliderDropdownButton.h"
#include "editor/panel/StyleDropdowns.h"
#include "editor/panel/ToolButton.h"
#include "support/WindowWaits.h"

#include <QMenu>
#include <QSignalSpy>

namespace framelark::test {
namespace {

class PaletteTest : public ::testing::Test
{
protected:
    // styles is declared before toolbar, so it exists when the toolbar is built from it.
    PaletteTest()
        : toolbar(styles)
    {
        useDesktopLook(false);
        toolbar.show();
        // EXPECT rather than ASSERT, as gtest's fatal asserts cannot be used in a constructor.
        EXPECT_TRUE(windowExposed(&toolbar));
    }

    // Goes through the button's click, as a user would, rather than setting the tool on styles
    // directly.
    void choose(ToolType tool) { toolbar.toolButton(tool)->click(); }

    template<typename T> T *dropdown(int index) const
    {
        const auto shown = toolbar.styleDropdowns();
        // Null when the row has fewer dropdowns or the one at index is of another kind, so callers
        // ASSERT_NE on it before use.
        return index < shown.size() ? dynamic_cast<T *>(shown[index]) : nullptr;
    }

    QStringList helpTags() const
    {
        QStringList tags;
        // The tooltips in row order; tests compare the list as a whole.
        for (StyleDropdownButton *d : toolbar.styleDropdowns())
            tags << d->toolTip();
        return tags;
    }

    AnnotationStyleManager styles;
    FloatingAnnotationToolbar toolbar;
};

TEST_F(PaletteTest, ToolsAreChosenFromTheStripAndNamedWithTheirKeys)
{
    QStringList tags;
    for (ToolButton *button : toolbar.toolButtons()) {
        tags << button->toolTip();
        EXPECT_EQ(button->size(), QSize(28, 28));
    }
    EXPECT_EQ(tags, (QStringList {"Select (V)", "Obfuscate (O)", "Highlight (H)", "Spotlight (S)", "Arrow (A)",
                        "Rectangle (R)", "Ellipse (E)", "Line (L)", "Counter (N)", "Text (T)"}));
    // After each choice exactly one button is selected: the one whose tool was chosen.
    for (ToolType tool : allCases<ToolType>()) {
        choose(tool);
        EXPECT_EQ(styles.activeToolType(), tool);
        for (ToolButton *button : toolbar.toolButtons())
            EXPECT_EQ(button->isSelected(), button->tool() == tool);
    }
    // A change made elsewhere shows at once.
    styles.setActiveToolType(ToolType::line);
    EXPECT_TRUE(toolbar.toolButton(ToolType::line)->isSelected());
}

TEST_F(PaletteTest, SeparatorsDeleteAndRedactButtonsFollowSelectionAndTool)
{
    choose(ToolType::select);
    // Four between the tool groups; no delete, no style row.
    EXPECT_EQ(toolbar.visibleSeparators().size(), 4);
    EXPECT_TRUE(toolbar.styleDropdowns().isEmpty());
    EXPECT_FALSE(toolbar.deleteButton()->isVisible());

    toolbar.setHasSelection(true);
    EXPECT_TRUE(toolbar.deleteButton()->isVisible());
    EXPECT_EQ(toolbar.deleteButton()->toolTip(), QStringLiteral("Delete (⌫)"));
    // Each shown item brings one more separator: 4 with the select tool, 5 with the delete button,
    // 6 with auto-redact, 7 once a tool with a style row is chosen.
    EXPECT_EQ(toolbar.visibleSeparators().size(), 5);
    QSignalSpy deleted(&toolbar, &ToolbarGridView::deleteSelectedRequested);
    toolbar.deleteButton()->click();
    EXPECT_EQ(deleted.size(), 1);

    toolbar.setAutoRedactAvailable(true);
    EXPECT_EQ(toolbar.visibleSeparators().size(), 6);
    toolbar.setAutoRedacting(true);
    // While redacting the button is disabled; after setAutoRedacting(false) one click emits
    // exactly one request.
    EXPECT_FALSE(toolbar.autoRedactButton()->isEnabled());
    EXPECT_EQ(toolbar.autoRedactButton()->toolTip(), QStringLiteral("Auto-detect and redact sensitive information"));
    toolbar.setAutoRedacting(false);
    QSignalSpy redact(&toolbar, &ToolbarGridView::autoRedactRequested);
    toolbar.autoRedactButton()->click();
    EXPECT_EQ(redact.size(), 1);

    choose(ToolType::arrow);
    EXPECT_EQ(toolbar.visibleSeparators().size(), 7);
}

TEST_F(PaletteTest, EachToolShowsItsStyleGroup)
{
    const std::pair<ToolType, QStringList> groups[] = {
        {ToolType::arrow, {"Color", "Thickness", "Arrow Style"}},
        {ToolType::obfuscate, {"Smooth", "Intensity"}},
        {ToolType::highlight, {"Color", "Opacity"}},
        {ToolType::rectangle, {"Color", "Stroke Width"}},
        {ToolType::ellipse, {"Color", "Stroke Width"}},
        {ToolType::line, {"Color", "Stroke Width"}},
        {ToolType::counter, {"Color", "Format", "Size"}},
        {ToolType::text, {"Text Color", "Font Size"}},
        {ToolType::spotlight, {"Dimming", "Corner Radius"}},
    };
    for (const auto &[tool, tags] : groups) {
        // Names the tool in any failure, since every row runs in this one test.
        SCOPED_TRACE(qPrintable(displayName(tool)));
        choose(tool);
        // The select tool has no row at all, which the previous test checks.
        EXPECT_EQ(helpTags(), tags);
    }
}

TEST_F(PaletteTest, MenusCheckTheBoundValueExactlyAndWriteTheirRow)
{
    choose(ToolType::counter);
    auto *size = dropdown<MenuDropdownButton>(2);
    ASSERT_NE(size, nullptr);
    // 45 is not one of the size rows, so no row is checked: the match must be exact.
    styles.setCounterSize(45);
    EXPECT_EQ(size->checkedRow(), -1);
    // Triggering row 2 writes 50, which then shows as both the checked row and the checked action.
    size->menu()->actions()[2]->trigger();
    EXPECT_EQ(styles.counterSize(), 50);
    EXPECT_EQ(size->checkedRow(), 2);
    EXPECT_TRUE(size->menu()->actions()[2]->isChecked());
    // Only the symbol and the chevron on the chip, no number.
    EXPECT_TRUE(size->chip().valueText.isEmpty());

    choose(ToolType::arrow);
    auto *thickness = dropdown<MenuDropdownButton>(1);
    ASSERT_NE(thickness, nullptr);
    styles.setArrowLineWidth(15);
    // For arrow thickness row 2 is 15; 12 lies between rows and checks none.
    EXPECT_EQ(thickness->checkedRow(), 2);
    styles.setArrowLineWidth(12);
    EXPECT_EQ(thickness->checkedRow(), -1);

    choose(ToolType::text);
    auto *fontSize = dropdown<MenuDropdownButton>(1);
    ASSERT_NE(fontSize, nullptr);
    EXPECT_EQ(fontSize->rows().size(), 12);
    EXPECT_EQ(fontSize->rows().first().text, QStringLiteral("12pt"));
    EXPECT_EQ(fontSize->rows().last().text, QStringLiteral("72pt"));
    // Before any change the checked row is 20pt, the text style's starting font size.
    EXPECT_EQ(fontSize->rows()[fontSize->checkedRow()].text, QStringLiteral("20pt"));
    const TextStyleProperties before = styles.textStyle();
    // Row 9 of 12pt to 72pt is 48pt; only fontSize changes in the text style, and the chip shows
    // the bare number.
    fontSize->menu()->actions()[9]->trigger();
    TextStyleProperties expected = before;
    expected.fontSize = 48;
    EXPECT_EQ(styles.textStyle(), expected);
    EXPECT_EQ(fontSize->chip().valueText, QStringLiteral("48"));
}

TEST_F(PaletteTest, ObfuscationIntensityFollowsTheMode)
{
    choose(ToolType::obfuscate);
    auto *mode = dropdown<MenuDropdownButton>(0);
    ASSERT_NE(mode, nullptr);
    // With blackout the row keeps only the mode dropdown, whose tooltip names the mode.
    mode->menu()->actions()[3]->trigger(); // blackout
    EXPECT_EQ(helpTags(), (QStringList {"Blackout"}));
    // Fetched again after the change instead of reusing the earlier pointer.
    mode = dropdown<MenuDropdownButton>(0);
    mode->menu()->actions()[2]->trigger(); // pixelate
    auto *intensity = dropdown<SliderDropdownButton>(1);
    ASSERT_NE(intensity, nullptr);
    // Pixelate brings the range 8 to 50 with 20 on the chip, the same values the manager's
    // pixelate mode sets.
    EXPECT_EQ(intensity->range().minimum, 8);
    EXPECT_EQ(intensity->range().maximum, 50);
    EXPECT_EQ(intensity->chip().valueText, QStringLiteral("20"));

    // The slider writes every value and its popover stays open.
    intensity->click();
    ASSERT_TRUE(intensity->isPopoverOpen());
    // Setting the slider writes each value through at once; no release or confirm is needed.
    intensity->slider()->setValue(intensity->slider()->maximum());
    EXPECT_EQ(styles.obfuscateIntensity(), 50);
    EXPECT_EQ(intensity->popoverLabel()->text(), QStringLiteral("50"));
    EXPECT_TRUE(intensity->isPopoverOpen());
    // Switching tools closes it.
    QPointer<QFrame> popover = intensity->popover();
    choose(ToolType::arrow);
    // The QPointer turning null shows the popover was deleted, not just hidden.
    EXPECT_TRUE(popover.isNull());
}

TEST_F(PaletteTest, SliderTextsAreCutTowardZero)
{
    EXPECT_EQ(percentText(0.35), QStringLiteral("35%"));
    // 0.29 is stored in binary just below 0.29, so times 100 it falls short of 29 and cutting
    // gives 28, where rounding would give 29.
    EXPECT_EQ(percentText(0.29), QStringLiteral("28%"));
    EXPECT_EQ(percentText(1.0), QStringLiteral("100%"));
    choose(ToolType::spotlight);
    auto *radius = dropdown<SliderDropdownButton>(1);
    ASSERT_NE(radius, nullptr);
    // The chip shows the bare number; the popover label adds px.
    EXPECT_EQ(radius->chip().valueText, QStringLiteral("8"));
    radius->click();
    EXPECT_EQ(radius->popoverLabel()->text(), QStringLiteral("8px"));
    radius->slider()->setValue(30);
    EXPECT_EQ(styles.defaultSpotlightCornerRadius(), 30);
}

TEST_F(PaletteTest, ColourPopoversOfferTheirPresetsAndOutlineTheNearOne)
{
    choose(ToolType::arrow);
    auto *color = dropdown<ColorDropdownButton>(0);
    ASSERT_NE(color, nullptr);
    color->click();
    ASSERT_TRUE(color->isPopoverOpen());
    // Arrow offers 8 preset swatches plus a button for the full colour dialog; highlight, further
    // down, offers 5.
    EXPECT_EQ(color->swatchButtons().size(), 8);
    EXPECT_NE(color->paletteButton(), nullptr);
    // Swatch 4 is system blue: choosing it writes the arrow colour and closes the popover.
    color->swatchButtons()[4]->click();
    EXPECT_EQ(styles.arrowColor(), Color::systemBlue());
    EXPECT_FALSE(color->isPopoverOpen());
    EXPECT_EQ(color->matchingPreset(), 4);
    EXPECT_EQ(*color->chip().swatch, Color::systemBlue());

    // Alpha is not compared; a component off by 0.01 or more is no match.
    const struct {
        Color bound;
        bool matches;
    } cases[] = {
        {Color::rgb(0, 122 / 255.0, 1, 0.3), true},
        {Color::rgb(0.009, 122 / 255.0, 1), true},
        {Color::rgb(0.01, 122 / 255.0, 1), false},
        {Color::rgb(0, 122 / 255.0 + 0.02, 1), false},
    };
    // Each row is checked against system blue, (0, 122/255, 1), with one component or the alpha
    // changed.
    for (const auto &c : cases)
        EXPECT_EQ(colorsMatch(c.bound, Color::systemBlue()), c.matches);

    choose(ToolType::highlight);
    color = dropdown<ColorDropdownButton>(0);
    ASSERT_NE(color, nullptr);
    color->click();
    EXPECT_EQ(color->swatchButtons().size(), 5);
}

TEST_F(PaletteTest, TheColourDialogWritesEveryColourAndGoesWithItsDropdown)
{
    choose(ToolType::text);
    auto *color = dropdown<ColorDropdownButton>(0);
    ASSERT_NE(color, nullptr);
    const TextStyleProperties before = styles.textStyle();
    color->click();
    // The palette button closes the popover and opens the chooser's dialog, set to the current
    // text colour.
    color->paletteButton()->click();
    EXPECT_FALSE(color->isPopoverOpen());
    QPointer<QColorDialog> dialog = color->chooser()->dialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(Color::fromQColor(dialog->currentColor()), before.textColor);
    // Each colour set in the dialog is written at once, before any accept, and touches only the
    // text colour.
    dialog->setCurrentColor(QColor(0, 200, 0));
    EXPECT_EQ(styles.textStyle().textColor, Color::fromQColor(QColor(0, 200, 0)));
    EXPECT_EQ(styles.textStyle().fontSize, before.fontSize);
    // Rejecting puts the whole text style back to what it was when the dialog opened.
    dialog->reject();
    EXPECT_EQ(styles.textStyle(), before);

    // A dialog left open when its dropdown goes is closed with it, and
    // nothing it could still send reaches the palette.
    color = dropdown<ColorDropdownButton>(0);
    // The same tool is still chosen, and the dialog opens again at the restored colour.
    color->click();
    color->paletteButton()->click();
    dialog = color->chooser()->dialog();
    ASSERT_FALSE(dialog.isNull());
    choose(ToolType::arrow);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(styles.textStyle(), before);
}

} // namespace
} // namespace framelark::test
