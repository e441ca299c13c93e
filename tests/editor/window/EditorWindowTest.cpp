#include "core/CaseList.h"
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/CanvasControlsView.h"
#include "editor/panel/EditorSidePanelView.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/panel/StyleDropdownButton.h"
#include "editor/panel/ToolButton.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/EditorZoom.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "settings/ExportSettings.h"
#include "support/LogRecorder.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include "EditorWindowFixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

TEST(EditorPanel, KeyTableMatchesExactModifiers)
{
    using C = EditorPanel::Command;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<C> command;
    } cases[] = {
        {Qt::Key_S, ctrl, C::save},
        {Qt::Key_S, ctrl | shift, C::saveAs},
        {Qt::Key_S, ctrl | alt, std::nullopt},
        {Qt::Key_S, Qt::NoModifier, std::nullopt},
        {Qt::Key_Z, ctrl, C::undo},
        {Qt::Key_Z, ctrl | shift, C::redo},
        {Qt::Key_Z, ctrl | Qt::MetaModifier, std::nullopt},
        {Qt::Key_C, ctrl, C::copy},
        {Qt::Key_W, ctrl, C::close},
        {Qt::Key_Return, ctrl, C::done},
        {Qt::Key_Return, Qt::NoModifier, std::nullopt},
        {Qt::Key_Escape, Qt::NoModifier, C::close},
        {Qt::Key_Escape, shift, std::nullopt},
        {Qt::Key_Equal, ctrl, C::zoomIn},
        {Qt::Key_Plus, ctrl | shift, C::zoomIn},
        {Qt::Key_Minus, ctrl, C::zoomOut},
        {Qt::Key_0, ctrl | alt, C::zoomToFit},
        {Qt::Key_1, ctrl, C::zoomToActualSize},
        {Qt::Key_Q, ctrl, std::nullopt},
        {Qt::Key_V, ctrl, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditorPanel::commandFor(c.key, c.modifiers), c.command) << c.key << " " << c.modifiers.toInt();
}

TEST(EditorZoomTest, FitLimitsAndPercentages)
{
    EXPECT_DOUBLE_EQ(EditorZoom::fitScale({1000, 500}, {2000, 500}), 0.5);
    EXPECT_DOUBLE_EQ(EditorZoom::fitScale({1000, 500}, {400, 300}), 1.0); // never enlarged
    EXPECT_DOUBLE_EQ(EditorZoom::fitScale({500, 500}, {1000, 2500}), 0.5); // a tall page fits its width
    EXPECT_DOUBLE_EQ(EditorZoom::fitScale({0, 500}, {1000, 500}), 1.0);
    // On a 2x screen a canvas that fits is shown at one pixel per device
    // pixel, not enlarged to one per point.
    EXPECT_DOUBLE_EQ(EditorZoom::fitScale({1000, 500}, {400, 300}, 2.0), 0.5);
    EXPECT_DOUBLE_EQ(EditorZoom::fitScale({1000, 500}, {4000, 500}, 2.0), 0.25);
    EXPECT_DOUBLE_EQ(EditorZoom::fitScale({0, 500}, {1000, 500}, 2.0), 0.5);

    // The highest zoom reaches at least four device pixels per canvas pixel,
    // and four times the fit where that is more.
    const struct {
        double fit, ratio, maximum;
    } limits[] = {{1.0, 1.0, 4.0}, {0.5, 1.0, 8.0}, {0.1, 1.0, 40.0}, {0.5, 2.0, 4.0}, {0.125, 2.0, 16.0}};
    for (const auto &[fit, ratio, maximum] : limits) {
        EXPECT_DOUBLE_EQ(EditorZoomRules::maximumLevel(fit, ratio), maximum) << fit << " " << ratio;
        EXPECT_GE(fit * EditorZoomRules::maximumLevel(fit, ratio) * ratio, 4.0);
    }
    EXPECT_DOUBLE_EQ(EditorZoomRules::actualSizeLevel(0.25, 2.0), 2.0);

    const std::pair<double, const char *> percentages[] = {{0.29, "29%"}, {0.57, "57%"}, {0.1, "10%"}, {4.0, "400%"},
        {0.512, "51%"}, {1.25, "125%"}, {0.99999999999, "100%"}, {0.996, "99%"}};
    for (const auto &[level, text] : percentages)
        EXPECT_EQ(EditorZoom::percentText(level), QString::fromLatin1(text)) << level;
}

TEST(EditorWindow, SizesFromTheAvailableArea)
{
    EXPECT_EQ(EditorWindowCoordinator::windowSize({0, 0, 1920, 1080}), QSize(1280, 720));
    EXPECT_EQ(EditorWindowCoordinator::minimumWindowSize({0, 0, 1920, 1080}), QSize(560, 400));
    EXPECT_EQ(EditorWindowCoordinator::minimumWindowSize({0, 0, 500, 300}), QSize(500, 300));
    EXPECT_EQ(EditorWindowCoordinator::windowSize({}), QSize(960, 600));

    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    EXPECT_EQ(f.editor.panel()->size(), QSize(960, 600));
    // The window can be made smaller than it opens.
    EXPECT_EQ(f.editor.panel()->minimumSize(), QSize(560, 400));
    EXPECT_EQ(f.editor.panel()->pos(), QPoint(240, 150)); // centred
}

// A card kept above every window (a floating thumbnail in the screen's
// corner) never covers the new editor's controls: the window opens beside
// it where the screen has room.
TEST(EditorWindow, ANewWindowOpensBesideAWindowKeptAboveIt)
{
    const QRect small(0, 0, 1024, 768);
    EXPECT_EQ(EditorWindowCoordinator::windowPlace(small), QRect(112, 84, 800, 600));
    EXPECT_EQ(EditorWindowCoordinator::windowPlace(small, QRect(20, 623, 200, 125)), QRect(228, 84, 796, 600));
    EXPECT_EQ(EditorWindowCoordinator::windowPlace(small, QRect(804, 623, 200, 125)), QRect(0, 84, 796, 600));
    // Clear of it anyway on a large screen; too little room beside it: centred.
    EXPECT_EQ(EditorWindowCoordinator::windowPlace({0, 0, 1920, 1080}, QRect(20, 935, 200, 125)),
        QRect(320, 180, 1280, 720));
    EXPECT_EQ(EditorWindowCoordinator::windowPlace(small, QRect(0, 0, 600, 100)), QRect(112, 84, 800, 600));

    QWidget card(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    card.setGeometry(20, 623, 200, 125);
    card.show();
    ASSERT_TRUE(waitUntil([&] { return card.isVisible() && card.windowHandle() && card.windowHandle()->isExposed(); }));
    Fixture f;
    f.area = small;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
    EditorPanel &panel = *f.editor.panel();
    QToolButton *zoomOut = nullptr;
    for (QToolButton *button : f.editor.view()->toolbar().findChildren<QToolButton *>())
        if (button->toolTip().startsWith(QStringLiteral("Zoom Out")))
            zoomOut = button;
    ASSERT_TRUE(zoomOut);
    ASSERT_TRUE(waitUntil([&] { return zoomOut->isVisible(); }));
    EXPECT_FALSE(QRect(zoomOut->mapToGlobal(QPoint(0, 0)), zoomOut->size()).intersects(card.frameGeometry()));
    EXPECT_FALSE(panel.frameGeometry().intersects(card.frameGeometry()));
    EXPECT_TRUE(small.contains(panel.frameGeometry()));
}

// On a 1024 x 768 screen the palette and the side panel are whole in the
// window as it opens; F9 and the toolbar's button hide and show the panel,
// and the canvas takes the room.
TEST(EditorWindow, ASmallScreenHoldsThePaletteAndTheSidePanelWhichCanBeHidden)
{
    Fixture f;
    f.area = QRect(0, 0, 1024, 768);
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
    EditorPanel &panel = *f.editor.panel();
    EditorView &view = *f.editor.view();
    const auto wholeInWindow = [&](const QWidget &widget) {
        const QRect inWindow(widget.mapTo(&panel, QPoint(0, 0)), widget.size());
        return panel.rect().contains(inWindow) && widget.width() >= widget.minimumSizeHint().width();
    };
    ASSERT_TRUE(waitUntil([&] { return view.sidePanel().isVisible() && view.palette().isVisible(); }));
    EXPECT_LE(panel.width(), 1024);
    EXPECT_TRUE(wholeInWindow(view.palette())) << view.palette().width() << " " << panel.width();
    EXPECT_TRUE(wholeInWindow(view.sidePanel()));
    EXPECT_TRUE(wholeInWindow(view.toolbar()));
    EXPECT_EQ(view.toolbar().documentInfo(), QStringLiteral("1600 × 1000 · PNG"));
    shootWindow(panel, QStringLiteral("editor-1024x768"));

    const int canvasWidth = view.canvasContainer().width();
    SyntheticInput input;
    input.tap(SyntheticInput::f9);
    ASSERT_TRUE(waitUntil([&] { return !view.sidePanel().isVisible(); }));
    EXPECT_FALSE(view.toolbar().sidePanelButton()->isChecked());
    EXPECT_TRUE(waitUntil([&] { return view.canvasContainer().width() > canvasWidth; }));
    shootWindow(panel, QStringLiteral("editor-1024x768-no-side-panel"));
    // After the key, the button still works.
    view.toolbar().sidePanelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return view.sidePanel().isVisible(); }));
    EXPECT_TRUE(view.toolbar().sidePanelButton()->isChecked());
}

// On a 1024 x 768 screen every control of the palette and of the side panel
// stays in the window whatever tool is chosen and whether something is
// selected, light and dark: the palette puts its style controls on a second
// row where one row would push the side panel out. The pictures are written
// for a person to check.
TEST(EditorWindow, OnASmallScreenEveryPaletteAndPanelControlStaysInTheWindow)
{
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        dark ? Theme::dark() : Theme::light();
        Fixture f;
        f.area = QRect(0, 0, 1024, 768);
        ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
        EditorPanel &panel = *f.editor.panel();
        EditorView &view = *f.editor.view();
        EditorStateManager &store = *f.editor.store();
        ArrowAnnotation arrow;
        arrow.startPoint = {100, 100};
        arrow.endPoint = {600, 400};
        store.updateArrows({arrow});
        ASSERT_TRUE(waitUntil([&] { return view.sidePanel().isVisible() && view.palette().isVisible(); }));
        QScrollArea &side = view.sidePanel();
        // Each shown control of the palette lies whole in the window; each of
        // the side panel lies across the panel's view, which scrolls down.
        const auto allShown = [&](const QString &state) {
            const QRect window = panel.rect();
            for (QWidget *control : view.palette().findChildren<QWidget *>()) {
                if (!control->isVisible())
                    continue;
                const QRect at(control->mapTo(&panel, QPoint(0, 0)), control->size());
                EXPECT_TRUE(window.contains(at)) << qPrintable(state) << " palette " << control->metaObject()->className();
            }
            const QRect sideView(side.viewport()->mapTo(&panel, QPoint(0, 0)), side.viewport()->size());
            EXPECT_TRUE(window.contains(sideView)) << qPrintable(state);
            EXPECT_LE(side.widget()->width(), side.viewport()->width()) << qPrintable(state);
            for (QAbstractButton *control : side.widget()->findChildren<QAbstractButton *>()) {
                if (!control->isVisible())
                    continue;
                const QRect at(control->mapTo(&panel, QPoint(0, 0)), control->size());
                EXPECT_GE(at.left(), sideView.left()) << qPrintable(state) << " panel " << control->metaObject()->className();
                EXPECT_LE(at.right(), sideView.right()) << qPrintable(state) << " panel " << control->metaObject()->className();
            }
        };
        // The chosen tool's style dropdowns, once they show.
        const auto stylesShown = [&] {
            const QList<StyleDropdownButton *> shown = view.palette().styleDropdowns();
            return shown.isEmpty() || shown.last()->isVisible();
        };
        const QString theme = QLatin1String(dark ? "dark" : "light");
        for (ToolType tool : allCases<ToolType>()) {
            view.styleManager().setActiveToolType(tool);
            ASSERT_TRUE(waitUntil(stylesShown));
            allShown(rawValue(tool));
        }
        // The arrow selected: the palette shows the delete button too.
        // The canvas moves up once the palette is one row again.
        view.styleManager().setActiveToolType(ToolType::select);
        ASSERT_TRUE(waitUntil([&] { return !view.palette().isWrapped(); }));
        SyntheticInput input;
        CanvasView &canvas = view.canvasContainer().canvas();
        // The click goes where the arrow is once the window is laid out
        // again: the same place over a few turns of the event loop.
        QPoint at;
        int same = 0;
        ASSERT_TRUE(waitUntil([&] {
            const QPoint now = screenPoint(canvas, canvas.viewPointAt({350, 250}));
            same = now == at ? same + 1 : 0;
            at = now;
            return same >= 3;
        }));
        input.moveTo(at);
        input.buttonDown();
        input.buttonUp();
        ASSERT_TRUE(waitUntil([&] {
            return view.viewModel().viewState().selectionState.idOf<ArrowSelection>()
                && view.palette().deleteButton()->isVisible();
        }));
        ASSERT_TRUE(waitUntil([&] { return !view.palette().styleDropdowns().isEmpty() && stylesShown(); }));
        allShown(QStringLiteral("arrow selected"));
        shootWindow(panel, QStringLiteral("editor-1024x768-%1-arrow-selected").arg(theme));
        view.styleManager().setActiveToolType(ToolType::counter);
        ASSERT_TRUE(waitUntil(stylesShown));
        allShown(QStringLiteral("counter"));
        shootWindow(panel, QStringLiteral("editor-1024x768-%1-counter").arg(theme));
        // The window as large as the screen: one row again.
        panel.resize(1024, 740);
        ASSERT_TRUE(waitUntil([&] { return panel.width() == 1024; }));
        allShown(QStringLiteral("wide"));
        shootWindow(panel, QStringLiteral("editor-1024x768-%1-wide").arg(theme));
    }
    QApplication::setPalette(original);
}

// The toolbar says the format Save writes and counts effects in English.
TEST(EditorWindow, TheToolbarTellsTheSaveFormatAndTheEffects)
{
    Fixture f;
    f.settings.setDefaultFormat(ImageFormat::jpeg);
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    EditorToolbar &toolbar = f.editor.view()->toolbar();
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("640 × 400 · JPEG"));
    EffectAnnotation effect;
    effect.id = QUuid::createUuid();
    effect.rect = {10, 10, 50, 50};
    f.editor.store()->updateEffects({effect});
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("640 × 400 · JPEG · 1 effect"));
    EffectAnnotation second = effect;
    second.id = QUuid::createUuid();
    f.editor.store()->updateEffects({effect, second});
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("640 × 400 · JPEG · 2 effects"));
}

// With a padding of a fraction of a pixel the toolbar tells the size of the
// picture written, not one a pixel smaller.
TEST(EditorWindow, TheToolbarTellsTheSizeOfThePictureWritten)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    EditorToolbar &toolbar = f.editor.view()->toolbar();
    f.editor.store()->setPadding(20.25);
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("681 × 441 · PNG"));
    toolbar.button(QStringLiteral("Done"))->click();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.returned.size(), QSize(681, 441));
}
