// The palette's and the side panel's buttons as a keyboard user meets them:
// Tab reaches each in the order they stand, a ring shows where the focus
// is, and Space, Return and Enter press the focused one as a click does.

#include "EditorWindowFixture.h"

#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/panel/AlignmentButton.h"
#include "editor/panel/AlignmentGridView.h"
#include "editor/panel/BackgroundSectionView.h"
#include "editor/panel/BlurThumbnail.h"
#include "editor/panel/BlurredBackgroundsView.h"
#include "editor/panel/CanvasControlsView.h"
#include "editor/panel/ColorDropdownButton.h"
#include "editor/panel/EditorSidePanelView.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/panel/MenuDropdownButton.h"
#include "editor/panel/SliderDropdownButton.h"
#include "editor/panel/ToolButton.h"
#include "editor/panel/WallpapersSectionView.h"
#include "editor/window/CanvasView.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "settings/BackgroundTiles.h"
#include "settings/ColorCircleButton.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace framelark;
using namespace framelark::test;

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The widget Tab comes from to reach `target`.
QWidget *tabStopBefore(QWidget *target)
{
    for (QWidget *w = target->previousInFocusChain(); w && w != target; w = w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

// How many pixels of a widget show the desktop's highlight colour.
int highlightPixels(QWidget &widget)
{
    const QColor ring = widget.palette().color(QPalette::Highlight);
    const QImage picture = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) + std::abs(c.blue() - ring.blue()) < 24)
                ++count;
        }
    }
    return count;
}

// Puts the focus on the stop before `target`, then Tabs to it through the
// X server; the target shows a ring it did not show before.
void tabTo(SyntheticInput &input, QWidget &target)
{
    QWidget *before = tabStopBefore(&target);
    ASSERT_TRUE(before) << target.metaObject()->className();
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return focused() == before; }));
    const int unfocused = highlightPixels(target);
    input.tap(SyntheticInput::tab);
    ASSERT_TRUE(waitUntil([&] { return focused() == &target; }))
        << target.metaObject()->className() << " " << (focused() ? focused()->metaObject()->className() : "none");
    EXPECT_GT(highlightPixels(target), unfocused + 20) << target.metaObject()->className();
}

template<typename T> T *firstOf(const QList<StyleDropdownButton *> &dropdowns)
{
    for (StyleDropdownButton *dropdown : dropdowns) {
        if (auto *found = qobject_cast<T *>(dropdown))
            return found;
    }
    return nullptr;
}

struct Harness {
    Fixture f;
    SyntheticInput input;
    EditorView *view = nullptr;

    // Opens the editor on a picture, its palette and side panel shown; a
    // test stops here where they never show. Called first in every test.
    void open()
    {
        ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({800, 500})));
        view = f.editor.view();
        ASSERT_TRUE(view);
        // Away from the canvas, where Space would pan.
        input.moveTo(QPoint(1910, 1070));
        ASSERT_TRUE(waitUntil([&] { return view->palette().isVisible() && view->sidePanel().isVisible(); }, 20000));
    }
    // A click on the picture at `at` (image points) through the X server,
    // once the canvas stands still there; the pointer then goes back out of
    // the way.
    void clickOnPicture(QPointF at)
    {
        input.moveTo(settledScreenPoint(view->canvasContainer().canvas(), at));
        input.buttonDown();
        input.buttonUp();
        input.moveTo(QPoint(1910, 1070));
    }
    AnnotationStyleManager &styles() const { return view->styleManager(); }
    EditorStateManager &store() const { return *f.editor.store(); }
    FloatingAnnotationToolbar &palette() const { return view->palette(); }
    EditorSidePanelView &side() const { return view->sidePanel(); }
    // The style dropdowns the palette shows for a tool.
    QList<StyleDropdownButton *> dropdownsOf(ToolType tool) const
    {
        styles().setActiveToolType(tool);
        waitUntil([&] {
            const QList<StyleDropdownButton *> shown = palette().styleDropdowns();
            return palette().shownGroup() == ToolbarGridView::groupFor(tool) && !shown.isEmpty()
                && shown.last()->isVisible();
        });
        return palette().styleDropdowns();
    }
};

// One kind of button: how to find it (setting up what shows it), whether
// its press took effect, and how to go back to before.
struct Kind {
    const char *name;
    std::function<QAbstractButton *(Harness &)> find;
    std::function<bool(Harness &)> pressed;
    std::function<void(Harness &)> undo;
};

const Color red = Color::fromHex(QStringLiteral("EF4444"));

std::vector<Kind> kinds()
{
    const auto resetBackground = [](Harness &h) { h.store().setBackground(BackgroundStyle::solid(Color::white())); };
    const auto closePopup = [](Harness &h) {
        // Escape with nothing open would close the editor.
        if (!QApplication::activePopupWidget())
            return;
        h.input.tap(SyntheticInput::escape);
        waitUntil([] { return !QApplication::activePopupWidget(); });
    };
    return {
        {"tool", [](Harness &h) -> QAbstractButton * { return h.palette().toolButton(ToolType::rectangle); },
            [](Harness &h) { return h.styles().activeToolType() == ToolType::rectangle; },
            [](Harness &h) { h.styles().setActiveToolType(ToolType::select); }},
        {"delete",
            [](Harness &h) -> QAbstractButton * {
                ArrowAnnotation arrow;
                arrow.startPoint = {40, 300};
                arrow.endPoint = {300, 80};
                h.store().updateArrows({arrow});
                // Selected as a user does: a click on its shaft.
                h.clickOnPicture({170, 190});
                waitUntil([&] { return h.palette().deleteButton()->isVisible(); });
                return h.palette().deleteButton();
            },
            [](Harness &h) { return h.store().state().list<ArrowAnnotation>().isEmpty(); },
            [](Harness &h) { h.store().updateArrows({ArrowAnnotation {}}); }},
        {"menu dropdown",
            [](Harness &h) -> QAbstractButton * { return firstOf<MenuDropdownButton>(h.dropdownsOf(ToolType::arrow)); },
            [](Harness &h) {
                auto *dropdown = firstOf<MenuDropdownButton>(h.palette().styleDropdowns());
                return dropdown && dropdown->menu()->isVisible();
            },
            closePopup},
        {"slider dropdown",
            [](Harness &h) -> QAbstractButton * {
                return firstOf<SliderDropdownButton>(h.dropdownsOf(ToolType::highlight));
            },
            [](Harness &h) {
                auto *dropdown = firstOf<SliderDropdownButton>(h.palette().styleDropdowns());
                return dropdown && dropdown->isPopoverOpen();
            },
            closePopup},
        {"colour dropdown",
            [](Harness &h) -> QAbstractButton * {
                return firstOf<ColorDropdownButton>(h.dropdownsOf(ToolType::highlight));
            },
            [](Harness &h) {
                auto *dropdown = firstOf<ColorDropdownButton>(h.palette().styleDropdowns());
                return dropdown && dropdown->isPopoverOpen();
            },
            closePopup},
        {"alignment",
            [](Harness &h) -> QAbstractButton * {
                return h.side().canvasControls()->alignmentGrid()->cells().last(); // bottom trailing
            },
            [](Harness &h) { return h.store().state().canvas.alignment == ImageAlignment::bottomTrailing; },
            [](Harness &h) { h.store().setAlignment(ImageAlignment::center); }},
        {"blur", [](Harness &h) -> QAbstractButton * { return h.side().blurredSection()->thumbnails().last(); },
            [](Harness &h) {
                return h.store().state().canvas.background == BackgroundStyle::blurred(BlurIntensity::heavy);
            },
            resetBackground},
        {"gradient",
            [](Harness &h) -> QAbstractButton * { return h.side().backgroundSection()->gradientButtons().first(); },
            [](Harness &h) {
                return h.store().state().canvas.background
                    == h.side().backgroundSection()->gradientButtons().first()->preset().style;
            },
            resetBackground},
        {"none", [](Harness &h) -> QAbstractButton * { return h.side().backgroundSection()->noneButton(); },
            [](Harness &h) { return h.store().state().canvas.background == BackgroundStyle::transparent(); },
            resetBackground},
        {"colour swatch",
            [](Harness &h) -> QAbstractButton * {
                for (ColorCircleButton *swatch : h.side().backgroundSection()->colorButtons()) {
                    if (swatch->color() == red)
                        return swatch;
                }
                return nullptr;
            },
            [](Harness &h) { return h.store().state().canvas.background == BackgroundStyle::solid(red); },
            resetBackground},
        {"show more", [](Harness &h) -> QAbstractButton * { return h.side().backgroundSection()->showMoreButton(); },
            [](Harness &h) { return h.side().backgroundSection()->showAllGradients(); },
            [](Harness &h) {
                // Shows fewer again by the same key, which keeps the focus.
                h.input.tap(SyntheticInput::space);
                waitUntil([&] { return !h.side().backgroundSection()->showAllGradients(); });
            }},
    };
}

} // namespace

// Each kind of button: Tab reaches it and rings it; Space, Return and the
// keypad's Enter each press it as a click does, and the keyboard goes on
// working after (the popup closes with Escape, Tab moves on).
TEST(EditorKeyboard, SpaceReturnAndEnterPressTheButtonTabReached)
{
    Harness h;
    ASSERT_NO_FATAL_FAILURE(h.open());
    for (const Kind &kind : kinds()) {
        for (const quint32 key : {SyntheticInput::space, SyntheticInput::returnKey, SyntheticInput::keypadEnter}) {
            SCOPED_TRACE(testing::Message() << kind.name << " key " << std::hex << key);
            QAbstractButton *button = kind.find(h);
            ASSERT_TRUE(button);
            tabTo(h.input, *button);
            ASSERT_FALSE(kind.pressed(h));
            h.input.tap(key);
            EXPECT_TRUE(waitUntil([&] { return kind.pressed(h); }));
            kind.undo(h);
            ASSERT_TRUE(waitUntil([&] { return !kind.pressed(h); }));
            // The keys still work: the focus is back on the button (unless
            // the press hid it, as Delete's does) and Tab moves it on.
            if (button->isVisible()) {
                ASSERT_TRUE(waitUntil([&] { return focused() == button; }));
            }
            QWidget *from = focused();
            ASSERT_TRUE(from);
            h.input.tap(SyntheticInput::tab);
            EXPECT_TRUE(waitUntil([&] { return focused() && focused() != from; }));
        }
    }
}

// The ratio chip's menu runs while its key is down: the keys that open it
// also choose in it.
TEST(EditorKeyboard, TheRatioChipOpensItsMenuByKeyAndAChoiceIsKept)
{
    Harness h;
    ASSERT_NO_FATAL_FAILURE(h.open());
    QToolButton *chip = h.side().canvasControls()->ratioButton();
    QMenu *menu = chip->menu();
    for (const quint32 key : {SyntheticInput::space, SyntheticInput::returnKey}) {
        SCOPED_TRACE(key);
        h.store().setAspectRatio(AspectRatio::automatic);
        tabTo(h.input, *chip);
        QString chosen;
        SyntheticInput chooser;
        QTimer watch;
        watch.setInterval(10);
        int ticks = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A menu left open would hold the test in its loop for good.
            if (++ticks > 500)
                menu->hide();
            if (!menu->isVisible() || !chosen.isEmpty())
                return;
            // Each press is seen by the menu (its active item moves) before
            // the next, and before the item is read.
            for (int press = 0; press < 2; ++press) {
                QAction *before = menu->activeAction();
                chooser.tap(SyntheticInput::down);
                waitUntil([&] { return menu->activeAction() != before; });
            }
            chosen = menu->activeAction() ? menu->activeAction()->text() : QStringLiteral("?");
            // Not Return, which may still be held from opening the menu.
            chooser.tap(SyntheticInput::keypadEnter);
        });
        watch.start();
        h.input.tap(key);
        ASSERT_TRUE(waitUntil([&] { return !chosen.isEmpty() && !menu->isVisible(); }));
        watch.stop();
        EXPECT_EQ(rawValue(h.store().state().canvas.aspectRatio), chosen);
        EXPECT_NE(h.store().state().canvas.aspectRatio, AspectRatio::automatic);
        EXPECT_EQ(chip->text(), chosen);
    }
}

// In a colour dropdown's popover Tab reaches the swatches and Return
// chooses one: the colour is written and the popover closes.
TEST(EditorKeyboard, APopoverSwatchIsChosenByTheKeyboard)
{
    Harness h;
    ASSERT_NO_FATAL_FAILURE(h.open());
    auto *dropdown = firstOf<ColorDropdownButton>(h.dropdownsOf(ToolType::highlight));
    ASSERT_TRUE(dropdown);
    tabTo(h.input, *dropdown);
    h.input.tap(SyntheticInput::returnKey);
    ASSERT_TRUE(waitUntil([&] { return dropdown->isPopoverOpen(); }));
    QList<QAbstractButton *> swatches = dropdown->swatchButtons();
    ASSERT_GE(swatches.size(), 2);
    for (int i = 0; i < 2; ++i)
        h.input.tap(SyntheticInput::tab);
    ASSERT_TRUE(waitUntil([&] { return focused() == swatches[1]; }))
        << (focused() ? focused()->metaObject()->className() : "none");
    h.input.tap(SyntheticInput::returnKey);
    ASSERT_TRUE(waitUntil([&] { return !dropdown->isPopoverOpen(); }));
    ASSERT_TRUE(dropdown->chip().swatch);
    EXPECT_TRUE(colorsMatch(*dropdown->chip().swatch, dropdown->presets()[1]));
    EXPECT_FALSE(colorsMatch(*dropdown->chip().swatch, dropdown->presets()[0]));
}

// An added wallpaper's delete badge shows while the keyboard is on its
// tile, Tab goes on to it, and Return deletes the picture; the keys go on
// from the tile now in its place.
TEST(EditorKeyboard, AnAddedWallpaperIsDeletedFromTheKeyboard)
{
    const QDir wallpapers(WallpapersSectionView::defaultFolder());
    QDir().mkpath(wallpapers.path());
    for (const char *name : {"Dunes.png", "Lake.png"}) {
        QImage picture(32, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(wallpapers.filePath(QLatin1String(name))));
    }
    Harness h;
    ASSERT_NO_FATAL_FAILURE(h.open());
    WallpapersSectionView &section = *h.side().wallpapersSection();
    ASSERT_TRUE(waitUntil([&] { return section.tiles().size() == 2; }));
    WallpaperThumbnail *dunes = section.tiles()[0];
    QAbstractButton *badge = dunes->deleteBadge();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isVisible());

    tabTo(h.input, *dunes);
    ASSERT_TRUE(waitUntil([&] { return badge->isVisible(); }));
    const int unfocused = highlightPixels(*badge);
    h.input.tap(SyntheticInput::tab);
    ASSERT_TRUE(waitUntil([&] { return focused() == badge; }));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_GT(highlightPixels(*badge), unfocused + 10);

    h.input.tap(SyntheticInput::returnKey);
    ASSERT_TRUE(waitUntil([&] { return section.tiles().size() == 1; }));
    EXPECT_FALSE(wallpapers.exists(QStringLiteral("Dunes.png")));
    EXPECT_TRUE(wallpapers.exists(QStringLiteral("Lake.png")));
    WallpaperThumbnail *lake = section.tiles()[0];
    ASSERT_TRUE(waitUntil([&] { return focused() == lake; }));
    // The next tile's badge is next for Tab, then the tile that adds one.
    h.input.tap(SyntheticInput::tab);
    ASSERT_TRUE(waitUntil([&] { return focused() == lake->deleteBadge(); }));
    h.input.tap(SyntheticInput::tab);
    EXPECT_TRUE(waitUntil([&] { return focused() == section.addTile(); }));
}

// Tab goes along the palette left to right, the dropdowns of the chosen
// tool included, and down the side panel, tiles made after the window
// (wallpapers listed on show, gradients shown by "Show more") in place.
TEST(EditorKeyboard, TabFollowsThePaletteAndThenTheSidePanelInOrder)
{
    const QString wallpapers = WallpapersSectionView::defaultFolder();
    QDir().mkpath(wallpapers);
    for (const char *name : {"Dunes.png", "Lake.png"}) {
        QImage picture(32, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QDir(wallpapers).filePath(QLatin1String(name))));
    }
    Harness h;
    ASSERT_NO_FATAL_FAILURE(h.open());
    h.dropdownsOf(ToolType::arrow);
    BackgroundSectionView &background = *h.side().backgroundSection();
    background.showMoreButton()->click();
    ASSERT_TRUE(waitUntil([&] { return background.showAllGradients(); }));
    ASSERT_TRUE(waitUntil([&] { return h.side().wallpapersSection()->tiles().size() == 2; }));

    QList<QWidget *> expected;
    for (ToolButton *tool : h.palette().toolButtons())
        expected << tool;
    expected << h.palette().autoRedactButton();
    for (StyleDropdownButton *dropdown : h.palette().styleDropdowns())
        expected << dropdown;
    expected << background.noneButton() << background.showMoreButton();
    for (QWidget *tile : background.gradientButtons())
        expected << tile;
    for (QWidget *swatch : background.colorButtons())
        expected << swatch;
    expected << background.colorWell();
    for (QWidget *tile : h.side().wallpapersSection()->tiles())
        expected << tile;
    expected << h.side().wallpapersSection()->addTile();
    for (QWidget *thumbnail : h.side().blurredSection()->thumbnails())
        expected << thumbnail;
    for (QWidget *cell : h.side().canvasControls()->alignmentGrid()->cells())
        expected << cell;
    expected << h.side().canvasControls()->ratioButton();
    expected.removeIf([](QWidget *w) { return !w->isVisible(); });

    QWidget *start = h.palette().toolButtons().first();
    start->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return focused() == start; }));
    QList<QWidget *> visited {start};
    for (int i = 0; i < 200; ++i) {
        // Each Tab is read once the focus has left where it was: under load
        // the window may take longer than the tap's settle to handle it.
        QWidget *from = focused();
        h.input.tap(SyntheticInput::tab);
        if (!waitUntil([&] { return focused() != from; }))
            break;
        if (focused() == start)
            break;
        if (expected.contains(focused()))
            visited << focused();
    }
    const auto names = [](const QList<QWidget *> &widgets) {
        QStringList out;
        for (QWidget *w : widgets)
            out << QString::fromLatin1(w->metaObject()->className()).remove(QStringLiteral("framelark::"))
                    + QLatin1Char(':') + w->accessibleName();
        return out.join(QStringLiteral(", ")).toStdString();
    };
    EXPECT_EQ(names(visited), names(expected));
}

// The ring where a person looks for it, on a 1024 x 768 screen with the
// side panel shown and hidden, light and dark: on the chosen tool's accent
// fill, on a gradient tile, on the text of "Show more", on an alignment
// cell and on a dropdown of the dark strip. The
// pictures are written for a person to check.
TEST(EditorKeyboard, TheRingShowsOnLightAndDarkDesktops)
{
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        if (dark)
            Theme::dark();
        else
            Theme::light();
        {
            Fixture f;
            f.area = QRect(0, 0, 1024, 768);
            ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
            EditorView &view = *f.editor.view();
            SyntheticInput input;
            input.moveTo(QPoint(1910, 1070));
            const QString theme = QLatin1String(dark ? "dark" : "light");
            const auto shoot = [&](QWidget &target, const QString &name) {
                tabTo(input, target);
                ASSERT_TRUE(waitUntil([&] { return focused() == &target; }));
                shootWindow(*f.editor.panel(), QStringLiteral("editor-ring-%1-%2").arg(theme, name));
            };
            shoot(*view.palette().toolButton(ToolType::select), QStringLiteral("chosen-tool"));
            shoot(*view.sidePanel().backgroundSection()->gradientButtons()[1], QStringLiteral("gradient"));
            shoot(*view.sidePanel().backgroundSection()->showMoreButton(), QStringLiteral("show-more"));
            shoot(*view.sidePanel().canvasControls()->alignmentGrid()->cells()[4], QStringLiteral("alignment"));
            input.tap(SyntheticInput::f9);
            ASSERT_TRUE(waitUntil([&] { return !view.sidePanel().isVisible(); }));
            view.styleManager().setActiveToolType(ToolType::arrow);
            ASSERT_TRUE(waitUntil([&] {
                return !view.palette().styleDropdowns().isEmpty() && view.palette().styleDropdowns()[0]->isVisible();
            }));
            shoot(*view.palette().styleDropdowns()[0], QStringLiteral("dropdown-no-side-panel"));
        }
    }
    QApplication::setPalette(original);
}

// A click gives a tool the focus without a ring, even after the keyboard
// was used; Tab brings the ring back.
TEST(EditorKeyboard, AClickLeavesNoRing)
{
    Harness h;
    ASSERT_NO_FATAL_FAILURE(h.open());
    QAbstractButton *rectangle = h.palette().toolButton(ToolType::rectangle);
    tabTo(h.input, *rectangle);
    QAbstractButton *line = h.palette().toolButton(ToolType::line);
    const int unfocused = highlightPixels(*line);
    h.input.moveTo(line->mapToGlobal(line->rect().center()));
    h.input.buttonDown();
    h.input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return focused() == line && h.styles().activeToolType() == ToolType::line; }));
    EXPECT_LE(highlightPixels(*line), unfocused + 5);
    h.input.moveTo(QPoint(1910, 1070));
    h.input.tap(SyntheticInput::tab);
    QWidget *next = h.palette().toolButtons()[h.palette().toolButtons().indexOf(line) + 1];
    ASSERT_TRUE(waitUntil([&] { return focused() == next; }));
    EXPECT_GT(highlightPixels(*next), 20);
}
