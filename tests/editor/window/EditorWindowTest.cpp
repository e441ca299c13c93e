#include "core/CaseList.h"
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/DocumentResources.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurThumbnail.h"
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
#include "editor/window/InPlaceTextEditor.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "ocr/PiiDetectionService.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeEventSounds.h"
#include "fakes/FakeTextRecognizer.h"
#include "settings/ClipboardExporter.h"
#include "settings/ExportSettings.h"
#include "support/GoldenPicture.h"
#include "support/LogRecorder.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include "EditorWindowFixture.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <set>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

constexpr quint32 keyS = 's', keyA = 'a', keyO = 'o', key1 = '1', keyEqual = '=', keySpace = ' ';

// A document whose redaction cannot be drawn, so it never renders.
void breakRendering(EditorStateManager &store)
{
    EffectAnnotation broken;
    broken.rect = {10, 10, 40, 40};
    broken.style.intensity = 10;
    store.updateEffects({broken});
}

} // namespace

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
    f.openImage();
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
    f.openImage(screenshot({1600, 1000}));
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
    f.openImage(screenshot({1600, 1000}));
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
        f.openImage(screenshot({1600, 1000}));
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
    f.openImage();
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
    f.openImage();
    EditorToolbar &toolbar = f.editor.view()->toolbar();
    f.editor.store()->setPadding(20.25);
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("681 × 441 · PNG"));
    toolbar.button(QStringLiteral("Done"))->click();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.returned.size(), QSize(681, 441));
}

TEST(EditorWindow, ImageDocumentDoneSendsTheRenderedPictureBack)
{
    Fixture f;
    f.openImage();
    EXPECT_EQ(f.editor.panel()->windowTitle(), QStringLiteral("Edit Screenshot[*]"));
    EditorToolbar &toolbar = f.editor.view()->toolbar();
    EXPECT_TRUE(toolbar.button(QStringLiteral("Copy")));
    ASSERT_TRUE(toolbar.button(QStringLiteral("Done")));
    EXPECT_FALSE(toolbar.button(QStringLiteral("Save")));
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("640 × 400 · PNG"));

    f.edit();
    EXPECT_TRUE(toolbar.undoButton()->isEnabled());
    toolbar.button(QStringLiteral("Done"))->click();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.doneCalls, 1);
    EXPECT_EQ(f.cancelCalls, 0);
    ASSERT_EQ(f.returned.size(), QSize(640, 400));
    // The arrow went into the picture.
    EXPECT_NE(f.returned.pixelColor(170, 190), screenshot().pixelColor(170, 190));
}

// A scrolling capture taller than 32,767 rows goes back to its thumbnail
// whole. Where the save format cannot hold it, the toolbar says so while
// the user edits, with the reason in its tooltip.
TEST(EditorWindow, ATallCaptureGoesBackWholeAndTheToolbarTellsWhatJpegCannotHold)
{
    Fixture f;
    f.settings.setDefaultFormat(ImageFormat::jpeg);
    f.openImage(screenshot({120, 70000}));
    EditorToolbar &toolbar = f.editor.view()->toolbar();
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("120 × 70000 · JPEG · too large for JPEG"));
    EXPECT_EQ(toolbar.documentInfoTip(),
        QStringLiteral(
            "This picture is 120 × 70000 pixels, and JPEG holds at most 65,535 pixels a side: save it as PNG."));
    f.settings.setDefaultFormat(ImageFormat::png);
    f.editor.store()->setPadding(2);
    EXPECT_EQ(toolbar.documentInfo(), QStringLiteral("124 × 70004 · PNG"));
    EXPECT_TRUE(toolbar.documentInfoTip().isEmpty());

    toolbar.button(QStringLiteral("Done"))->click();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.doneCalls, 1);
    ASSERT_EQ(f.returned.size(), QSize(124, 70004));
    EXPECT_EQ(f.returned.pixel(62, 69990), screenshot({120, 70000}).pixel(60, 69988));
}

TEST(EditorWindow, ClosingAnUnchangedPictureCancelsWithoutAsking)
{
    Fixture f;
    f.openImage();
    SyntheticInput input;
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.cancelCalls, 1);
    EXPECT_EQ(f.doneCalls, 0);
    EXPECT_EQ(f.clipboard.changes, 0);
    EXPECT_TRUE(f.sounds.played.isEmpty());
}

TEST(EditorWindow, DiscardSheetKeepsOrDropsTheEdits)
{
    Fixture f;
    f.openImage();
    f.edit();
    f.editor.panel()->close(); // the close button
    ASSERT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
    EXPECT_EQ(f.editor.sheet()->text(), QStringLiteral("Discard Changes?"));
    f.sheetButton(QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(waitUntil([&] { return !f.editor.sheet(); }));
    EXPECT_TRUE(f.editor.isEditorVisible());
    EXPECT_EQ(f.cancelCalls, 0);

    f.editor.requestClose();
    ASSERT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
    f.sheetButton(QStringLiteral("Discard"))->click();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.cancelCalls, 1);
    EXPECT_EQ(f.doneCalls, 0);
}

TEST(EditorWindow, FileDocumentCloseCopiesTheRenderedPicture)
{
    Fixture f;
    f.openFile();
    EXPECT_EQ(f.editor.panel()->windowTitle(), QStringLiteral("Picture.png[*]"));
    EditorToolbar &toolbar = f.editor.view()->toolbar();
    EXPECT_FALSE(toolbar.button(QStringLiteral("Done")));
    EXPECT_TRUE(toolbar.button(QStringLiteral("Save")));
    EXPECT_TRUE(toolbar.button(QStringLiteral("Save As")));
    f.edit();
    f.editor.closeEditor();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.clipboard.changes, 1);
    EXPECT_EQ(f.clipboard.image.size(), QSize(640, 400));
    EXPECT_EQ(f.copiesTold, 1);
    EXPECT_TRUE(f.sounds.played.isEmpty());
}

// Closing a file's editor copies the picture it shows only when that adds
// something to the file: what the user had on the clipboard stays when the
// editor shows the file just as it is, and a copy made is told.
TEST(EditorWindow, ClosingAFileCopiesOnlyAPictureThatDiffersFromIt)
{
    const struct {
        const char *name;
        double padding; // a new document's frame
        bool edit, undo, save;
        QSize copied; // none: the clipboard keeps what it held
    } cases[] = {
        {"as opened", 0, false, false, false, {}},
        {"edited, then undone", 0, true, true, false, {}},
        {"edited and saved", 0, true, false, true, {640, 400}},
        {"framed by the defaults", 20, false, false, false, {680, 440}},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.defaults.padding = c.padding;
        f.openFile();
        SyntheticInput input;
        if (c.edit)
            f.edit();
        if (c.undo)
            f.editor.store()->undo();
        if (c.save) {
            input.chord({SyntheticInput::controlL, 's'});
            ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1; })) << c.name;
            ASSERT_TRUE(waitUntil([&] { return !f.editor.panel()->isWindowModified(); })) << c.name;
        }
        input.tap(SyntheticInput::escape);
        ASSERT_TRUE(f.waitClosed()) << c.name;
        EXPECT_FALSE(f.editor.sheet()) << c.name;
        EXPECT_EQ(f.clipboard.changes, c.copied.isEmpty() ? 0 : 1) << c.name;
        if (!c.copied.isEmpty()) {
            EXPECT_EQ(f.clipboard.image.size(), c.copied) << c.name;
        }
        EXPECT_EQ(f.copiesTold, f.clipboard.changes) << c.name;
    }
}

TEST(EditorWindow, DontSaveStillCopiesAndSaveWritesThenCloses)
{
    {
        Fixture f;
        f.openFile();
        f.edit();
        f.editor.requestClose();
        ASSERT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
        EXPECT_EQ(f.editor.sheet()->text(), QStringLiteral("Unsaved Changes"));
        f.sheetButton(QStringLiteral("Don't Save"))->click();
        ASSERT_TRUE(f.waitClosed());
        EXPECT_EQ(f.clipboard.changes, 1);
        EXPECT_TRUE(f.savedFiles().isEmpty());
    }
    {
        Fixture f;
        f.openFile();
        f.edit();
        f.editor.requestClose();
        ASSERT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
        f.sheetButton(QStringLiteral("Save"))->click();
        ASSERT_TRUE(f.waitClosed());
        EXPECT_EQ(f.savedFiles().size(), 1);
        EXPECT_EQ(f.sounds.played.size(), 1); // the save's; the copy on close plays none
        EXPECT_EQ(f.clipboard.changes, 1);
    }
}

TEST(EditorWindow, FailedSaveKeepsTheWindowAndTheEditsAndPlaysNothing)
{
    Fixture f;
    f.openFile();
    f.edit();
    // A save folder that cannot be made: a file stands where it would go.
    QFile blocker(f.saveFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSignalSpy failures(&f.editor, &EditorWindowCoordinator::flowFailed);
    f.editor.view()->toolbar().button(QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 1; }));
    f.editor.requestClose();
    ASSERT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
    f.sheetButton(QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 2; }));

    EXPECT_TRUE(f.editor.isEditorVisible());
    EXPECT_TRUE(f.editor.store()->canUndo());
    EXPECT_FALSE(f.editor.view()->errorText().isEmpty());
    EXPECT_TRUE(f.sounds.played.isEmpty());
    EXPECT_EQ(f.clipboard.changes, 0);
}

TEST(EditorWindow, FailedDoneRenderKeepsTheWindowAndTellsTheThumbnailNothing)
{
    Fixture f;
    f.openImage();
    breakRendering(*f.editor.store());
    QSignalSpy failures(&f.editor, &EditorWindowCoordinator::flowFailed);
    f.editor.done();
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 1; }));
    EXPECT_TRUE(f.editor.isEditorVisible());
    EXPECT_EQ(f.doneCalls, 0);
    EXPECT_EQ(f.cancelCalls, 0);
    EXPECT_TRUE(f.editor.store()->canUndo());
    EXPECT_TRUE(f.sounds.played.isEmpty());

    // Mended, Done goes through.
    f.editor.store()->undo();
    f.editor.done();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.doneCalls, 1);
}

TEST(EditorWindow, OpeningWhileOneWithChangesIsOpenNeverOrphansIt)
{
    Fixture f;
    f.openImage();
    f.edit();
    EditorPanel *first = f.editor.panel();
    int secondDone = 0, secondCancel = 0;
    f.editor.openEditor(screenshot({300, 200}), [&](const QImage &) { ++secondDone; }, [&] { ++secondCancel; });
    // The new picture is handed back at once and the open editor says why,
    // without asking anything.
    EXPECT_EQ(f.editor.panel(), first);
    EXPECT_EQ(secondCancel, 1);
    EXPECT_FALSE(f.editor.sheet());
    EXPECT_FALSE(f.editor.view()->noticeText().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return first->isActiveWindow(); }));
    // Opening a file is refused the same way.
    const QString other = f.dir.filePath(QStringLiteral("Other.png"));
    ASSERT_TRUE(screenshot({200, 100}).save(other));
    EXPECT_FALSE(runTask(f.editor.openEditor(QUrl::fromLocalFile(other))));
    EXPECT_EQ(f.editor.panel(), first);

    // The first window's Done still reaches its own thumbnail.
    f.editor.done();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.doneCalls, 1);
    EXPECT_EQ(f.returned.size(), QSize(640, 400));
    EXPECT_EQ(secondDone, 0);
}

// An editor with nothing to lose gives way: its thumbnail gets its picture
// back and the picture asked for opens, from a card or from a file.
TEST(EditorWindow, AnUnchangedEditorGivesWayToTheNextPicture)
{
    Fixture f;
    f.openImage();
    int secondDone = 0, secondCancel = 0;
    f.editor.openEditor(screenshot({300, 200}), [&](const QImage &) { ++secondDone; }, [&] { ++secondCancel; });
    ASSERT_TRUE(waitUntil([&] {
        return f.editor.store() && f.editor.store()->state().image.image.size() == QSize(300, 200);
    }));
    EXPECT_EQ(f.cancelCalls, 1);
    ASSERT_TRUE(f.editor.panel());
    ASSERT_TRUE(waitUntil([&] { return f.editor.panel()->isVisible() && f.editor.panel()->isActiveWindow(); }));

    const QString path = f.dir.filePath(QStringLiteral("Other.png"));
    ASSERT_TRUE(screenshot({200, 100}).save(path));
    EXPECT_FALSE(runTask(f.editor.openEditor(QUrl::fromLocalFile(path))));
    EXPECT_EQ(secondCancel, 1);
    ASSERT_TRUE(f.editor.panel());
    EXPECT_EQ(f.editor.store()->state().sourceURL, QUrl::fromLocalFile(path));
    EXPECT_TRUE(waitUntil([&] { return f.editor.panel()->isVisible() && f.editor.panel()->isActiveWindow(); }));
    EXPECT_EQ(secondDone, 0);
    EXPECT_EQ(f.doneCalls, 0);
}

// A card's picture is made ready as a file's is, away from the main thread:
// its inset colour is worked out on another thread (which may be done
// before the call returns, on a busy machine), and the window comes with
// the inset colour and the preview a store made on the spot has.
TEST(EditorWindow, ACardsPictureIsMadeReadyAwayFromTheMainThread)
{
    Fixture f;
    const QImage picture = screenshot({1600, 1000});
    QList<LogRecorder::Line> analysis;
    {
        LogRecorder log(QStringLiteral("framelark.coloranalyzer"));
        f.editor.openEditor(picture, [&](const QImage &) { ++f.doneCalls; }, [&] { ++f.cancelCalls; });
        ASSERT_TRUE(waitUntil([&] { return f.editor.panel() && f.editor.panel()->isVisible(); }));
        analysis = log.lines;
    }
    const auto done = [](const LogRecorder::Line &line) { return line.message.contains(u"Extraction DONE"); };
    EXPECT_EQ(std::count_if(analysis.begin(), analysis.end(), done), 1);
    EXPECT_TRUE(std::none_of(analysis.begin(), analysis.end(), [](const auto &line) { return line.mainThread; }));

    const EditorStateManager &store = *f.editor.store();
    const EditorStateManager plain(EditorState::fromImage(picture, {}));
    ASSERT_TRUE(store.state().canvas.inset.colorContext.has_value());
    EXPECT_EQ(store.state().canvas.inset.colorContext, plain.state().canvas.inset.colorContext);
    PreviewRenderer shown(std::nullopt, plain.resources().wallpapers, plain.resources().trace);
    shown.setDevicePixelRatio(store.renderer().devicePixelRatio());
    shown.render(plain.state(), store.renderer().scaleFactor());
    EXPECT_EQ(store.renderer().screenshotLayer(), shown.screenshotLayer());

    f.editor.closeEditor();
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.cancelCalls, 1);
    EXPECT_EQ(f.doneCalls, 0);
}

namespace {

// The paint events each widget gets while it lives.
class PaintCount : public QObject
{
public:
    PaintCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int of(const QObject *widget) const { return m_paints.value(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints[watched];
        return false;
    }

private:
    QHash<const QObject *, int> m_paints;
};

} // namespace

// An opening editor draws its window in one go: the bar under the canvas,
// which nothing of the opening changes once it is drawn, is drawn once, not
// again right after the window comes up. (The side panel's blurred
// previews may come after the first frame, and the badge fades.)
TEST(EditorWindow, AnOpeningEditorDrawsItsWindowOnce)
{
    for (const bool file : {false, true}) {
        Fixture f;
        PaintCount paints;
        file ? void(f.openFile(screenshot({1600, 1000}))) : f.openImage(screenshot({1600, 1000}));
        const EditorView &view = *f.editor.view();
        std::vector<const QWidget *> widgets {&view.toolbar(), view.toolbar().zoomPercentButton()};
        for (const QPushButton *button : view.toolbar().findChildren<QPushButton *>())
            widgets.push_back(button);
        ASSERT_TRUE(waitUntil([&] { return paints.of(&view.toolbar()) > 0; })) << file;
        // What the opening still has coming.
        waitUntil([] { return false; }, 300);
        for (const QWidget *widget : widgets)
            EXPECT_EQ(paints.of(widget), 1) << file << widget->metaObject()->className();
    }
}

// The first frame the screen shows of an opening editor is the whole
// window, light and dark: what the X server holds once the window is first
// drawn is what its widgets draw, the picture and every control in it.
TEST(EditorWindow, TheFirstFrameOnScreenIsTheWholeWindow)
{
    for (const bool dark : {false, true}) {
        dark ? Theme::dark() : Theme::light();
        Fixture f;
        PaintCount paints;
        f.editor.openEditor(screenshot({1600, 1000}), {}, {});
        ASSERT_TRUE(waitUntil([&] { return f.editor.view() && paints.of(&f.editor.view()->toolbar()) > 0; }));
        EditorPanel &panel = *f.editor.panel();
        const QImage shown = panel.screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString theme = QLatin1String(dark ? "dark" : "light");
        shown.save(shotPath(QStringLiteral("editor-first-frame-%1.png").arg(theme)));
        ASSERT_EQ(shown.size(), drawn.size()) << dark;
        // The zoom badge fades in meanwhile, and the blurred backgrounds'
        // previews, made on a worker, may come in the same turn of the event
        // loop as the first frame, after it: the widgets then draw them, and
        // the screen shows their placeholders until the next frame.
        const ZoomIndicator &badge = f.editor.view()->zoomIndicator();
        QRegion changing(QRect(badge.mapTo(&panel, QPoint()), badge.size()));
        for (const BlurThumbnail *tile : panel.findChildren<BlurThumbnail *>())
            changing += QRect(tile->mapTo(&panel, QPoint()), tile->size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += !changing.contains(QPoint(x, y)) && shown.pixel(x, y) != drawn.pixel(x, y);
        EXPECT_EQ(differing, 0) << dark;
        // The picture is in it: its blue block, at the canvas's middle-left.
        const CanvasView &canvas = f.editor.view()->canvasContainer().canvas();
        const QPoint blue = canvas.mapTo(&panel, canvas.viewPointAt({300, 200}).toPoint());
        EXPECT_EQ(shown.pixelColor(blue), QColor(0, 122, 255)) << dark;
        f.editor.closeEditor();
        ASSERT_TRUE(f.waitClosed());
    }
    Theme::light();
}

// An opening editor is made in steps with turns of the event loop between
// them, so that the program answers while it is made: a timer running
// meanwhile sees the window built but without its native window, then with
// it but with nothing yet prepared to draw into, then ready but not yet
// shown.
TEST(EditorWindow, AnOpeningEditorIsMadeInStepsTheProgramAnswersBetween)
{
    for (const bool file : {false, true}) {
        Fixture f;
        const QString path = f.dir.filePath(QStringLiteral("Opened.png"));
        ASSERT_TRUE(screenshot({1600, 1000}).save(path));
        enum Step { built, native, prepared };
        std::set<Step> seen;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const EditorPanel *panel = f.editor.panel();
            if (!panel || panel->isVisible())
                return;
            if (!panel->internalWinId())
                seen.insert(built);
            else if (panel->backingStore() && panel->backingStore()->size().isEmpty())
                seen.insert(native);
            else
                seen.insert(prepared);
        });
        watch.start();
        if (file)
            f.editor.openEditor(QUrl::fromLocalFile(path));
        else
            f.editor.openEditor(screenshot({1600, 1000}), {}, {});
        ASSERT_TRUE(waitUntil([&] { return f.editor.panel() && f.editor.panel()->isVisible(); })) << file;
        watch.stop();
        EXPECT_EQ(seen, (std::set<Step> {built, native, prepared})) << file;
    }
}

// The memory a large window draws into (15 MB at two thirds of a 4K screen)
// comes in away from the main thread: page by page there, it held the
// program a tenth of a second and more on a busy machine. Counted on the
// main thread from the opening until the window has drawn its first frame,
// for the second window of the run (the first also warms what every window
// shares): the window's memory alone is one fault a page, and what else the
// opening touches there is well under that.
TEST(EditorWindow, AnOpeningEditorBringsInItsWindowMemoryAwayFromTheMainThread)
{
    Fixture f;
    f.area = QRect(0, 0, 3840, 2160);
    f.openImage(screenshot({1600, 1000}));
    f.editor.closeEditor();
    ASSERT_TRUE(f.waitClosed());
    const auto faults = [] {
        rusage used {};
        getrusage(RUSAGE_THREAD, &used);
        return qint64(used.ru_minflt);
    };
    const qint64 before = faults();
    f.openImage(screenshot({1600, 1000}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.editor.panel()));
    const qint64 pages = qint64(f.editor.panel()->width()) * f.editor.panel()->height() * 4 / 4096;
    EXPECT_LT(faults() - before, pages) << pages << " pages of window memory";
}

// Quit waits for the editor's question: Discard closes it and lets the quit
// go on, Cancel keeps it and calls the quit off.
TEST(EditorWindow, ACloseRequestLearnsWhetherTheEditorWent)
{
    for (const char *button : {"Discard", "Cancel"}) {
        Fixture f;
        f.openImage();
        f.edit();
        std::optional<bool> closed;
        f.editor.requestCloseThen([&](bool went) { closed = went; });
        ASSERT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
        EXPECT_FALSE(closed);
        f.sheetButton(QString::fromLatin1(button))->click();
        ASSERT_TRUE(waitUntil([&] { return closed.has_value(); })) << button;
        EXPECT_EQ(*closed, button == std::string_view("Discard"));
        EXPECT_EQ(f.editor.isEditorVisible(), !*closed);
    }
}

TEST(EditorWindow, KeysSaveCopyAndChooseToolsOnlyWithoutCtrl)
{
    Fixture f;
    f.openFile();
    SyntheticInput input;
    AnnotationStyleManager &styles = f.editor.view()->styleManager();

    input.chord({SyntheticInput::controlL, keyS});
    ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1 && f.sounds.played.size() == 1; }));
    EXPECT_EQ(styles.activeToolType(), ToolType::select); // Ctrl+S is no tool letter
    input.chord({SyntheticInput::controlL, 'c'});
    ASSERT_TRUE(waitUntil([&] { return f.clipboard.changes == 1 && f.sounds.played.size() == 2; }));

    input.tap(keyA);
    ASSERT_TRUE(waitUntil([&] { return styles.activeToolType() == ToolType::arrow; }));
    input.tap(key1); // only while obfuscating
    input.tap(keyO);
    ASSERT_TRUE(waitUntil([&] { return styles.activeToolType() == ToolType::obfuscate; }));
    styles.setObfuscateMode(ObfuscateMode::pixelate);
    input.tap(key1);
    ASSERT_TRUE(waitUntil([&] {
        const auto *style = std::get_if<ObfuscateStyleProperties>(&styles.activeStyle().value);
        return style && style->mode == ObfuscateMode::blurSmooth;
    }));
    input.chord({SyntheticInput::altL, keyS});
    input.sync(50);
    EXPECT_EQ(styles.activeToolType(), ToolType::obfuscate);
}

TEST(EditorWindow, ZoomKeysWheelAndBadge)
{
    Fixture f;
    f.openImage(screenshot({2400, 1500}));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    const double fit = container.fitScale();
    ASSERT_LT(fit, 1.0);
    EXPECT_EQ(container.canvas().width(), qRound(2400 * fit));

    SyntheticInput input;
    input.chord({SyntheticInput::controlL, keyEqual});
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.zoomLevel() - 1.25) < 1e-9; }));
    EXPECT_EQ(container.canvas().width(), qRound(2400 * fit * 1.25));
    // The percentage is the scale shown, not the factor on the fit.
    const QString shown = EditorZoom::percentText(container.shownScale());
    EXPECT_EQ(view.toolbar().zoomPercentButton()->text(), shown);
    EXPECT_TRUE(view.zoomIndicator().isShowing());
    EXPECT_EQ(view.zoomIndicator().text(), shown);
    input.chord({SyntheticInput::controlL, '1'});
    ASSERT_TRUE(waitUntil([&] { return std::abs(container.shownScale() - 1.0) < 1e-9; }));
    input.chord({SyntheticInput::controlL, '0'});
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == 1.0; }));

    // Ctrl with the wheel: one step per notch, stopping at the limits.
    input.moveTo(screenPoint(container, QPointF(container.width() / 2.0, container.height() / 2.0)));
    input.keyDown(SyntheticInput::controlL);
    for (int i = 0; i < 12; ++i) {
        input.buttonDown(4);
        input.buttonUp(4);
    }
    input.keyUp(SyntheticInput::controlL);
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == view.viewModel().maximumZoom(); }));
    input.keyDown(SyntheticInput::controlL);
    for (int i = 0; i < 24; ++i) {
        input.buttonDown(5);
        input.buttonUp(5);
    }
    input.keyUp(SyntheticInput::controlL);
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == EditorZoom::minimum; }));

    // The badge fades after the last change.
    ASSERT_TRUE(waitUntil([&] { return !view.zoomIndicator().isVisible(); }, 4000));
}

// The badge that shows the opening zoom comes up with the window, not while
// the window is still being made, and it sits in the corner of what shows
// of the canvas, clear of the scroll bars, as does a notice.
TEST(EditorWindow, TheOpeningZoomBadgeComesUpWithTheWindowClearOfTheScrollBars)
{
    Fixture f;
    bool shownBeforeTheWindow = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (f.editor.view() && !f.editor.panel()->isVisible() && !f.editor.view()->zoomIndicator().isHidden())
            shownBeforeTheWindow = true;
    });
    watch.start();
    f.openImage(screenshot({1200, 9000}));
    watch.stop();
    EXPECT_FALSE(shownBeforeTheWindow);
    EditorView &view = *f.editor.view();
    EXPECT_TRUE(view.zoomIndicator().isShowing());

    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_TRUE(waitUntil([&] { return container.verticalScrollBar()->isVisible(); }));
    view.showNotice(QStringLiteral("Copied to the clipboard"));
    const QRect shown = container.viewport()->geometry();
    const std::vector<const QWidget *> corners {
        &view.zoomIndicator(), container.findChild<QWidget *>(QStringLiteral("editorNotice"))};
    for (const QWidget *corner : corners) {
        const QRect placed = corner->geometry();
        EXPECT_TRUE(shown.contains(placed)) << corner->metaObject()->className();
        for (const QScrollBar *bar : {container.horizontalScrollBar(), container.verticalScrollBar()}) {
            if (bar->isVisible()) {
                EXPECT_FALSE(QRect(bar->mapTo(&container, QPoint()), bar->size()).intersects(placed))
                    << corner->metaObject()->className();
            }
        }
    }
}

// A touchpad's Ctrl+scroll comes as many small steps; they zoom once they add
// up to a notch, and a turn back starts afresh.
TEST(EditorWindow, SmallCtrlScrollStepsAddUpToAZoom)
{
    Fixture f;
    f.openImage(screenshot({2400, 1500}));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    QWidget *viewport = container.viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    const auto scroll = [&](int angle) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(0, angle / 4), QPoint(0, angle), Qt::NoButton,
            Qt::ControlModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(viewport, &wheel);
    };
    for (int i = 0; i < 4; ++i)
        scroll(24);
    EXPECT_EQ(view.zoomLevel(), 1.0);
    scroll(24);
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.25);
    scroll(100);
    scroll(-24);
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.25);
    for (int i = 0; i < 4; ++i)
        scroll(-24);
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.0);
}

TEST(EditorWindow, SpaceHeldPansTheCanvas)
{
    Fixture f;
    f.openImage(screenshot({2400, 1500}));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    container.setZoomLevel(3.0);
    QScrollBar *h = container.horizontalScrollBar();
    QScrollBar *v = container.verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return h->maximum() > 0 && v->maximum() > 0; }));
    const int startX = h->value(), startY = v->value();

    SyntheticInput input;
    const QPoint middle = screenPoint(container, QPointF(container.width() / 2.0, container.height() / 2.0));
    input.moveTo(middle);
    input.keyDown(keySpace);
    ASSERT_TRUE(waitUntil([&] { return container.canvas().panMode(); }));
    input.drag(middle, middle - QPoint(120, 80));
    input.keyUp(keySpace);
    ASSERT_TRUE(waitUntil([&] { return !container.canvas().panMode(); }));
    // The canvas follows the hand: dragging left and up shows what lies
    // right and below.
    EXPECT_NEAR(h->value(), startX + 120, 2);
    EXPECT_NEAR(v->value(), startY + 80, 2);
}

// Away from the canvas, Space belongs to the control that has the focus.
TEST(EditorWindow, SpaceOverTheSidePanelPressesTheFocusedControlAndPansNothing)
{
    Fixture f;
    f.openImage(screenshot({2400, 1500}));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    container.setZoomLevel(3.0);
    QCheckBox *box = view.sidePanel().canvasControls()->autoBalanceBox();
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == box; }));
    const bool before = box->isChecked();

    SyntheticInput input;
    input.moveTo(screenPoint(*box, QPointF(box->width() / 2.0, box->height() / 2.0)));
    input.keyDown(keySpace);
    input.keyUp(keySpace);
    ASSERT_TRUE(waitUntil([&] { return box->isChecked() != before; }));
    EXPECT_FALSE(container.canvas().panMode());

    // Back over the canvas, Space pans again.
    input.moveTo(screenPoint(container, QPointF(container.width() / 2.0, container.height() / 2.0)));
    input.keyDown(keySpace);
    ASSERT_TRUE(waitUntil([&] { return container.canvas().panMode(); }));
    input.keyUp(keySpace);
    ASSERT_TRUE(waitUntil([&] { return !container.canvas().panMode(); }));
    EXPECT_EQ(box->isChecked(), !before);
}

TEST(EditorWindow, PointerReachesTheCanvasInImageCoordinatesAtEveryZoom)
{
    Fixture f;
    f.openImage(screenshot({1200, 800}));
    f.editor.store()->setPadding(40);
    ZoomableCanvasContainer &container = f.editor.view()->canvasContainer();
    CanvasView &canvas = container.canvas();
    QSignalSpy presses(&canvas, &CanvasView::pressed);
    SyntheticInput input;
    for (const double zoom : {0.5, 1.0, 2.0}) {
        container.setZoomLevel(zoom);
        const QPoint inCanvas = canvas.viewPointAt({300, 200}).toPoint();
        const auto shown = [&] {
            return container.viewport()->rect().contains(canvas.mapTo(container.viewport(), inCanvas));
        };
        ASSERT_TRUE(waitUntil([&] {
            container.ensureVisible(inCanvas.x(), inCanvas.y());
            return shown();
        })) << zoom;
        const QPoint target = screenPoint(canvas, canvas.viewPointAt({300, 200}));
        presses.clear();
        input.moveTo(target);
        input.buttonDown();
        input.buttonUp();
        ASSERT_TRUE(waitUntil([&] { return presses.size() == 1; })) << zoom;
        const QPointF got = presses.at(0).at(0).toPointF();
        const double tolerance = 1.0 / canvas.scale();
        EXPECT_NEAR(got.x(), 300, tolerance) << zoom;
        EXPECT_NEAR(got.y(), 200, tolerance) << zoom;
    }
    // Outside the screenshot a point is held to its edge.
    EXPECT_EQ(canvas.imagePointAt({-50, -50}), QPointF(0, 0));
    EXPECT_EQ(canvas.imagePointAt(canvas.viewPointAt({5000, 5000})), QPointF(1200, 800));
}

TEST(EditorWindow, PointerGesturesDrawSelectAndDeleteThroughTheViewModel)
{
    Fixture f;
    f.openImage(screenshot({1200, 800}));
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    CanvasView &canvas = container.canvas();
    EditorStateManager &store = *f.editor.store();
    viewModel.dispatch(EditorActions::SelectTool {ToolType::obfuscate});
    SyntheticInput input;
    const auto drag = [&](QPointF from, QPointF to) {
        input.moveTo(screenPoint(canvas, canvas.viewPointAt(from)));
        input.buttonDown();
        for (int i = 1; i <= 6; ++i)
            input.moveTo(screenPoint(canvas, canvas.viewPointAt(from + (to - from) * i / 6.0)));
        input.buttonUp();
    };

    // A region drawn at each zoom lands where it was drawn on the picture,
    // one undo step per region.
    const QList<std::pair<double, QRectF>> cases = {{0.5, {100, 80, 300, 200}}, {2.0, {500, 300, 120, 90}}};
    for (const auto &[zoom, rect] : cases) {
        container.setZoomLevel(zoom);
        ASSERT_TRUE(waitUntil([&] {
            container.ensureVisible(qRound(canvas.viewPointAt(rect.center()).x()),
                qRound(canvas.viewPointAt(rect.center()).y()), 400, 300);
            const QRect shown(canvas.mapFrom(container.viewport(), QPoint(0, 0)), container.viewport()->size());
            return shown.contains(canvas.viewPointAt(rect.topLeft()).toPoint())
                && shown.contains(canvas.viewPointAt(rect.bottomRight()).toPoint());
        })) << zoom;
        const qsizetype before = store.state().list<EffectAnnotation>().size();
        const qsizetype steps = store.undoStack().size();
        drag(rect.topLeft(), rect.bottomRight());
        ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == before + 1; })) << zoom;
        const QRectF drawn = store.state().list<EffectAnnotation>().last().rect.toQRectF().normalized();
        const double tolerance = 1.5 / canvas.scale();
        EXPECT_NEAR(drawn.left(), rect.left(), tolerance) << zoom;
        EXPECT_NEAR(drawn.top(), rect.top(), tolerance) << zoom;
        EXPECT_NEAR(drawn.right(), rect.right(), tolerance) << zoom;
        EXPECT_NEAR(drawn.bottom(), rect.bottom(), tolerance) << zoom;
        EXPECT_EQ(store.undoStack().size(), steps + 1) << zoom;
    }

    // A click selects the region under it; Delete removes it; Ctrl+Z brings
    // it back.
    container.setZoomLevel(1.0);
    const QUuid last = store.state().list<EffectAnnotation>().last().id;
    const QPointF inside = store.state().list<EffectAnnotation>().last().rect.toQRectF().center();
    ASSERT_TRUE(waitUntil([&] {
        container.ensureVisible(qRound(canvas.viewPointAt(inside).x()), qRound(canvas.viewPointAt(inside).y()));
        return container.viewport()->rect().contains(canvas.mapTo(container.viewport(), canvas.viewPointAt(inside).toPoint()));
    }));
    input.moveTo(screenPoint(canvas, canvas.viewPointAt(inside)));
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return viewModel.hasSelection(); }));
    input.tap(0xffff); // Delete
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == 1; }));
    EXPECT_NE(store.state().list<EffectAnnotation>().first().id, last);
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == 2; }));
    EXPECT_EQ(store.state().list<EffectAnnotation>().last().id, last);
}

TEST(EditorWindow, AnArrowIsSelectedMovedAndReshapedByThePointer)
{
    Fixture f;
    f.openImage(screenshot({800, 500}));
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    ArrowAnnotation arrow;
    arrow.startPoint = {100, 350};
    arrow.endPoint = {400, 150};
    store.updateArrows({arrow});
    const qsizetype steps = store.undoStack().size();
    SyntheticInput input;
    const auto drag = [&](QPointF from, QPointF by) {
        const QPoint start = settledScreenPoint(canvas, from);
        const QPoint end = screenPoint(canvas, canvas.viewPointAt(from + by));
        input.moveTo(start);
        input.buttonDown();
        for (int i = 1; i <= 6; ++i)
            input.moveTo(start + (end - start) * i / 6);
        input.buttonUp();
    };
    const double tolerance = 1.5 / canvas.scale();
    const auto near = [&](Point a, Point b) {
        return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
    };
    const auto shown = [&] { return store.state().list<ArrowAnnotation>().first(); };

    // A drag on the shaft selects the arrow and moves it as a whole, one
    // undo step; the palette shows the arrow's tool and the delete button.
    drag({250, 250}, {60, 40});
    const AnnotationSelectionState selected = ArrowSelection {arrow.id};
    ASSERT_TRUE(waitUntil([&] { return viewModel.viewState().selectionState == selected; }));
    EXPECT_TRUE(near(shown().startPoint, {160, 390})) << shown().startPoint.x << "," << shown().startPoint.y;
    EXPECT_TRUE(near(shown().endPoint, {460, 190})) << shown().endPoint.x << "," << shown().endPoint.y;
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(waitUntil([&] {
        return view.styleManager().activeToolType() == ToolType::arrow && view.palette().deleteButton()->isVisible();
    }));

    // The selected arrow's end handle moves its end alone.
    const Point start = shown().startPoint;
    drag(shown().endPoint.toQPointF(), {-50, 30});
    ASSERT_TRUE(waitUntil([&] { return near(shown().endPoint, {410, 220}); }))
        << shown().endPoint.x << "," << shown().endPoint.y;
    EXPECT_EQ(shown().startPoint, start);
    EXPECT_TRUE(waitUntil([&] { return viewModel.viewState().selectionState == selected; }));
    EXPECT_EQ(store.undoStack().size(), steps + 2);
}

TEST(EditorWindow, ToolLettersAndPointerDragsDrawWithEachTool)
{
    Fixture f;
    f.openImage(screenshot({1200, 800}));
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    struct Case {
        quint32 letter;
        QPointF from, to;
        std::function<qsizetype()> count;
        std::function<std::pair<QPointF, QPointF>()> lastEnds;
    };
    const auto rectEnds = [](const Rect &r) {
        const QRectF q = r.toQRectF().normalized();
        return std::pair(q.topLeft(), q.bottomRight());
    };
    const std::vector<Case> cases = {
        {'a', {100, 600}, {400, 300}, [&] { return store.state().list<ArrowAnnotation>().size(); },
            [&] {
                const ArrowAnnotation &a = store.state().list<ArrowAnnotation>().last();
                return std::pair(a.startPoint.toQPointF(), a.endPoint.toQPointF());
            }},
        {'r', {500, 100}, {800, 300}, [&] { return store.state().list<ShapeAnnotation>().size(); },
            [&] { return rectEnds(store.state().list<ShapeAnnotation>().last().rect); }},
        {'l', {100, 700}, {1000, 700}, [&] { return store.state().list<LineAnnotation>().size(); },
            [&] {
                const LineAnnotation &l = store.state().list<LineAnnotation>().last();
                return std::pair(l.startPoint.toQPointF(), l.endPoint.toQPointF());
            }},
    };
    for (const Case &c : cases) {
        input.tap(c.letter);
        const qsizetype before = c.count();
        input.moveTo(screenPoint(canvas, canvas.viewPointAt(c.from)));
        input.buttonDown();
        for (int i = 1; i <= 6; ++i)
            input.moveTo(screenPoint(canvas, canvas.viewPointAt(c.from + (c.to - c.from) * i / 6.0)));
        input.buttonUp();
        ASSERT_TRUE(waitUntil([&] { return c.count() == before + 1; })) << char(c.letter);
        const auto [start, end] = c.lastEnds();
        const double tolerance = 1.5 / canvas.scale();
        EXPECT_NEAR(start.x(), c.from.x(), tolerance) << char(c.letter);
        EXPECT_NEAR(start.y(), c.from.y(), tolerance) << char(c.letter);
        EXPECT_NEAR(end.x(), c.to.x(), tolerance) << char(c.letter);
        EXPECT_NEAR(end.y(), c.to.y(), tolerance) << char(c.letter);
    }
    EXPECT_FALSE(viewModel.viewState().toolState.held(&ArrowToolState::previewArrow));
}

TEST(EditorWindow, HostsThePaletteAndTheSidePanelAndFollowsTheViewModel)
{
    Fixture f;
    f.openImage();
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    EditorStateManager &store = *f.editor.store();
    FloatingAnnotationToolbar &palette = view.palette();
    EditorSidePanelView &side = view.sidePanel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_TRUE(waitUntil([&] { return side.isVisible() && palette.isVisible(); }));
    EXPECT_GE(side.width(), EditorSidePanelView::minimumWidth);
    EXPECT_LE(side.width(), EditorSidePanelView::maximumWidth);
    // The palette above the canvas, the panel on its right.
    EXPECT_LT(palette.mapTo(&view, QPoint(0, palette.height())).y(), container.mapTo(&view, QPoint(0, 0)).y() + 1);
    EXPECT_GE(side.mapTo(&view, QPoint(0, 0)).x(), container.mapTo(&view, QPoint(container.width(), 0)).x());

    // The palette's tools are the view model's palette.
    palette.toolButton(ToolType::rectangle)->click();
    EXPECT_EQ(viewModel.styleManager().activeToolType(), ToolType::rectangle);

    // With a region selected the palette offers Delete, which deletes it.
    EffectAnnotation region;
    region.rect = {40, 40, 100, 60};
    store.updateEffects({region});
    EXPECT_FALSE(palette.deleteButton()->isVisible());
    viewModel.annotationManager().setSelectedEffectId(region.id);
    EditorViewState selected = viewModel.uiState().as<EditorUiState::Editing>()->viewState;
    selected.selectionState = EffectSelection {region.id};
    viewModel.setUiState(EditorUiState::editing(selected));
    ASSERT_TRUE(waitUntil([&] { return palette.deleteButton()->isVisible(); }));
    palette.deleteButton()->click();
    EXPECT_TRUE(store.state().list<EffectAnnotation>().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !palette.deleteButton()->isVisible(); }));

    // The side panel goes and comes back with the view model's toggle.
    viewModel.dispatch(EditorActions::ToggleSidePanel {});
    EXPECT_TRUE(waitUntil([&] { return !side.isVisible(); }));
    viewModel.dispatch(EditorActions::ToggleSidePanel {});
    EXPECT_TRUE(waitUntil([&] { return side.isVisible(); }));
}

namespace {

EditorState annotatedDocument()
{
    EditorState state = EditorState::fromImage(screenshot({800, 500}), {});
    state.canvas.padding = 40;
    state.canvas.background = BackgroundStyle::solid(Color::systemBlue());
    EffectAnnotation blur;
    blur.rect = {460, 60, 200, 90};
    blur.style.mode = ObfuscateMode::pixelate;
    blur.style.intensity = 20;
    state.list<EffectAnnotation>() = {blur};
    ArrowAnnotation arrow;
    arrow.startPoint = {80, 420};
    arrow.endPoint = {300, 220};
    state.list<ArrowAnnotation>() = {arrow};
    ShapeAnnotation box;
    box.rect = {420, 260, 240, 150};
    ShapeAnnotation ring = box;
    ring.id = QUuid::createUuid();
    ring.shapeType = ShapeType::ellipse;
    ring.rect = {120, 60, 180, 120};
    state.list<ShapeAnnotation>() = {box, ring};
    LineAnnotation line;
    line.startPoint = {60, 470};
    line.endPoint = {740, 470};
    state.list<LineAnnotation>() = {line};
    CounterAnnotation counter;
    counter.position = {700, 220};
    state.list<CounterAnnotation>() = {counter};
    TextAnnotation text;
    text.position = {330, 40};
    text.text = QStringLiteral("Look here");
    state.list<TextAnnotation>() = {text};
    return state;
}

} // namespace

TEST(EditorWindow, DrawsEveryAnnotationKindAtEachZoomOnLightAndDarkDesktops)
{
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        QPalette palette = original;
        if (dark) {
            palette.setColor(QPalette::Window, QColor(40, 40, 44));
            palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
            palette.setColor(QPalette::Base, QColor(28, 28, 30));
            palette.setColor(QPalette::Text, QColor(230, 230, 230));
            palette.setColor(QPalette::Button, QColor(58, 58, 62));
            palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        }
        QApplication::setPalette(palette);
        Fixture f;
        f.openImage(screenshot({800, 500}));
        f.editor.store()->setState(annotatedDocument());
        ZoomableCanvasContainer &container = f.editor.view()->canvasContainer();
        for (const double zoom : {0.5, 1.0, 2.0}) {
            container.setZoomLevel(zoom);
            container.ensureVisible(container.canvas().width() / 2, container.canvas().height() / 2,
                container.width() / 2, container.height() / 2);
            QApplication::processEvents();
            const QImage window = f.editor.panel()->grab().toImage();
            writeForInspection(window,
                QStringLiteral("editor-%1-zoom-%2").arg(dark ? "dark" : "light").arg(int(zoom * 100)));
            // Around a picture smaller than the room lies the window's
            // colour, never the white of a text field a screenshot's white
            // edges would melt into.
            if (zoom == 0.5) {
                const QPoint corner = container.mapTo(f.editor.panel(), QPoint(4, 4));
                EXPECT_EQ(window.pixelColor(corner), palette.color(QPalette::Window)) << dark;
            }
            // The pixelation shows through the preview, the arrow over it in red.
            const QImage canvas = container.canvas().grab().toImage();
            const QPointF arrowMiddle = container.canvas().viewPointAt({190, 320});
            const QColor arrowColor = canvas.pixelColor(arrowMiddle.toPoint());
            EXPECT_GT(arrowColor.red(), 180) << zoom;
            EXPECT_LT(arrowColor.green(), 90) << zoom;
        }
    }
    QApplication::setPalette(original);
}

TEST(EditorWindow, DrawsPreviewsSelectionChromeAndSnapGuidesAsTheGoldenPictures)
{
    Fixture f;
    f.openImage(screenshot({800, 500}));
    EditorStateManager &store = *f.editor.store();
    store.setState(annotatedDocument());
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    const EditorState &document = store.state();

    ArrowAnnotation drawn;
    drawn.startPoint = {500, 440};
    drawn.endPoint = {720, 330};
    ShapeAnnotation sketched;
    sketched.shapeType = ShapeType::ellipse;
    sketched.rect = {560, 380, 150, 70};
    struct Case {
        const char *name;
        std::vector<double> zooms;
        std::function<void(EditorViewState &)> set;
    };
    const std::vector<Case> cases = {
        {"region-selected-arrow-drawn-guides", {0.5, 1.0, 2.0},
            [&](EditorViewState &v) {
                v.selectionState = EffectSelection {document.list<EffectAnnotation>()[0].id};
                ArrowToolState arrow;
                arrow.previewArrow = drawn;
                v.toolState = ToolState(arrow);
                v.snapGuides = {{SnapGuide::Orientation::vertical, 420, SnapGuide::Type::edge},
                    {SnapGuide::Orientation::horizontal, 335, SnapGuide::Type::center}};
                v.hover.of<TextAnnotation>() = document.list<TextAnnotation>()[0].id;
                v.hover.of<EffectAnnotation>() = HandlePosition::bottomRight;
            }},
        {"shape-selected", {1.0},
            [&](EditorViewState &v) { v.selectionState = ShapeSelection {document.list<ShapeAnnotation>()[0].id}; }},
        {"arrow-selected", {1.0},
            [&](EditorViewState &v) {
                v.selectionState = ArrowSelection {document.list<ArrowAnnotation>()[0].id};
                v.hover.of<ArrowAnnotation>() = ArrowHandlePosition::end;
            }},
        {"counter-selected", {2.0},
            [&](EditorViewState &v) {
                v.selectionState = CounterSelection {document.list<CounterAnnotation>()[0].id};
                v.hover.of<CounterAnnotation>() = 1;
            }},
        {"line-selected-ellipse-drawn", {1.0},
            [&](EditorViewState &v) {
                v.selectionState = LineSelection {document.list<LineAnnotation>()[0].id};
                ShapeToolState shape;
                shape.previewShape = sketched;
                v.toolState = ToolState(shape);
            }},
        {"text-selected", {1.0},
            [&](EditorViewState &v) {
                v.selectionState
                    = TextSelection {document.list<TextAnnotation>()[0].id, TextInteractionMode::selected()};
            }},
        {"text-editing", {1.0},
            [&](EditorViewState &v) {
                // As a double click starts it: the palette takes the text's
                // style and the editor over it shows its content.
                viewModel.styleManager().setTextStyle(document.list<TextAnnotation>()[0].style);
                viewModel.setEditingTextContent(document.list<TextAnnotation>()[0].text);
                v.selectionState = TextSelection {document.list<TextAnnotation>()[0].id,
                    TextInteractionMode::editing(document.list<TextAnnotation>()[0].text)};
            }},
        // The text moved, with a frame where it stood, and a rectangle
        // drawn over it.
        {"text-moving-rectangle-drawn", {1.0},
            [&](EditorViewState &v) {
                const TextAnnotation &text = document.list<TextAnnotation>()[0];
                TextAnnotation stood = text;
                stood.position = {470, 170};
                v.selectionState = TextSelection {text.id, TextInteractionMode::moving({0, 0}, stood)};
                ShapeToolState shape;
                shape.previewShape = sketched;
                shape.previewShape->shapeType = ShapeType::rectangle;
                shape.previewShape->rect = {480, 300, 220, 120};
                shape.previewShape->style.lineWidth = 7;
                v.toolState = ToolState(shape);
            }},
    };
    for (const Case &c : cases) {
        EditorViewState state;
        c.set(state);
        for (const double zoom : c.zooms) {
            state.zoomLevel = zoom;
            viewModel.setUiState(EditorUiState::editing(state));
            ASSERT_TRUE(waitUntil([&] { return container.zoomLevel() == zoom; }));
            const QImage canvas = container.canvas().grab().toImage();
            const QString name = QStringLiteral("canvas-%1-zoom-%2").arg(QLatin1String(c.name)).arg(int(zoom * 100));
            // Text is laid out by the machine's fonts: a few pixels of glyph
            // edges may differ.
            EXPECT_TRUE(matchesGolden(canvas, QStringLiteral(FRAMELARK_GOLDEN_DIR), name, 2, 400));
        }
    }
}

// Without text, whose glyphs follow the machine's fonts, the canvas is
// compared pixel for pixel: a handle filled or not, a mark missing or drawn
// in another order shows.
TEST(EditorWindow, DrawsEachKindsMarksPixelForPixelAsTheGoldenPictures)
{
    Fixture f;
    f.openImage(screenshot({800, 500}));
    EditorStateManager &store = *f.editor.store();
    EditorState drawing = annotatedDocument();
    drawing.list<CounterAnnotation>().clear();
    drawing.list<TextAnnotation>().clear();
    store.setState(drawing);
    const EditorState &document = store.state();
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    CanvasView &canvas = container.canvas();
    SyntheticInput input;
    const auto pointAt = [&](QPointF image) { return screenPoint(canvas, canvas.viewPointAt(image)); };
    const auto show = [&](EditorViewState state, double zoom) {
        state.zoomLevel = zoom;
        viewModel.setUiState(EditorUiState::editing(state));
        return waitUntil([&] { return container.zoomLevel() == zoom; });
    };
    const auto matches = [&](const char *name, double zoom) {
        QApplication::processEvents();
        return matchesGolden(canvas.grab().toImage(), QStringLiteral(FRAMELARK_GOLDEN_DIR),
            QStringLiteral("canvas-%1-zoom-%2").arg(QLatin1String(name)).arg(int(zoom * 100)), 0, 0);
    };

    // The arrow selected, its end's handle hovered, while a line is drawn
    // in dashes of the same length in view pixels at every zoom.
    EditorViewState state;
    state.selectionState = ArrowSelection {document.list<ArrowAnnotation>()[0].id};
    state.hover.of<ArrowAnnotation>() = ArrowHandlePosition::end;
    LineToolState line;
    line.previewLine = LineAnnotation {};
    line.previewLine->startPoint = {100, 100};
    line.previewLine->endPoint = {400, 380};
    state.toolState = ToolState(line);
    for (const double zoom : {1.0, 2.0}) {
        ASSERT_TRUE(show(state, zoom));
        EXPECT_TRUE(matches("arrow-selected-line-drawn", zoom));
    }

    // The line selected while a rectangle is drawn.
    state = {};
    state.selectionState = LineSelection {document.list<LineAnnotation>()[0].id};
    ShapeToolState shape;
    shape.previewShape = ShapeAnnotation {};
    shape.previewShape->rect = {480, 300, 220, 120};
    shape.previewShape->style.lineWidth = 7;
    state.toolState = ToolState(shape);
    ASSERT_TRUE(show(state, 1.0));
    EXPECT_TRUE(matches("line-selected-rectangle-drawn", 1.0));

    // A spotlight being drawn dims everything around it at once, its
    // outline over the dimming.
    ASSERT_TRUE(show({}, 1.0));
    viewModel.dispatch(EditorActions::SelectTool {ToolType::spotlight});
    AnnotationManager &effects = viewModel.annotationManager();
    input.moveTo(pointAt({100, 200}));
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        input.moveTo(pointAt(QPointF(100, 200) + QPointF(160, 130) * i / 4.0));
    ASSERT_TRUE(waitUntil([&] { return effects.previewEffect() && effects.previewEffect()->rect.width > 150; }));
    EXPECT_TRUE(matches("spotlight-drawn", 1.0));
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return !effects.previewEffect(); }));

    // The handle of the selected rectangle under the pointer is filled.
    store.setState(drawing);
    viewModel.dispatch(EditorActions::SelectTool {ToolType::select});
    state = {};
    state.selectionState = ShapeSelection {store.state().list<ShapeAnnotation>()[0].id};
    ASSERT_TRUE(show(state, 1.0));
    input.moveTo(pointAt({420, 260}));
    ASSERT_TRUE(waitUntil([&] { return canvas.cursor().shape() != Qt::ArrowCursor; }));
    EXPECT_TRUE(matches("shape-selected-handle-hovered", 1.0));
}

TEST(EditorWindow, AMovedArrowOrEffectRepaintsOnlyWhereItWasAndIs)
{
    Fixture f;
    f.openImage(screenshot({1200, 800}));
    CanvasView &canvas = f.editor.view()->canvasContainer().canvas();
    const EditorState before = f.editor.store()->state();
    ArrowAnnotation arrow;
    arrow.startPoint = {100, 100};
    arrow.endPoint = {200, 150};
    EditorState withArrow = before;
    withArrow.list<ArrowAnnotation>() = {arrow};
    EditorState moved = withArrow;
    moved.list<ArrowAnnotation>()[0].endPoint = {300, 180};

    const auto area = canvas.changedArea(withArrow, moved);
    ASSERT_TRUE(area && !area->isEmpty());
    for (const QPointF end : {QPointF(200, 150), QPointF(300, 180), QPointF(100, 100)})
        EXPECT_TRUE(area->contains(canvas.viewPointAt(end))) << end.x();
    EXPECT_FALSE(area->contains(canvas.viewPointAt({900, 600})));
    EXPECT_LT(area->width() * area->height(), canvas.width() * canvas.height() / 4);

    EXPECT_TRUE(canvas.changedArea(withArrow, withArrow)->isEmpty());
    EditorState padded = withArrow;
    padded.canvas.padding = 30;
    EXPECT_FALSE(canvas.changedArea(withArrow, padded)); // the whole canvas moves
    EditorState typed = withArrow;
    typed.list<TextAnnotation>() = {TextAnnotation {}};
    EXPECT_FALSE(canvas.changedArea(withArrow, typed));

    EffectAnnotation blur;
    blur.rect = {600, 400, 200, 100};
    EditorState blurred = withArrow;
    blurred.list<EffectAnnotation>() = {blur};
    const auto blurArea = canvas.changedArea(withArrow, blurred);
    ASSERT_TRUE(blurArea);
    EXPECT_TRUE(blurArea->contains(canvas.viewPointAt({700, 450})));
    EXPECT_FALSE(blurArea->contains(canvas.viewPointAt({150, 120})));
}

namespace {

// A screenshot with a line holding an e-mail address under a plain one.
QImage screenshotWithAnAddress(QRect &addressLine, QRect &plainLine)
{
    QImage picture(QSize(640, 200), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(TextFixture::fontFamily());
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(32, 32, 32));
    plainLine = QRect(30, 40, 560, 24);
    addressLine = QRect(30, 110, 560, 24);
    painter.drawText(plainLine, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Release notes for the weekly build"));
    painter.drawText(addressLine, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Questions to jane.doe@example.com"));
    return picture;
}

int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Pixels of the default text colour inside `area`.
int redPixels(const QImage &picture, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            count += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return count;
}

} // namespace

// Redact on a thumbnail opens the editor with the redaction running; its
// one step pixelates the address, and Done sends back the picture with the
// address hidden and the rest as it was.
TEST(EditorWindow, ARedactionAskedWithTheOpeningRunsOnceTheEditorShows)
{
    Fixture f;
    QRect addressLine;
    QRect plainLine;
    const QImage picture = screenshotWithAnAddress(addressLine, plainLine);
    f.editor.setPendingAutoRedact(true);
    f.openImage(picture);
    EXPECT_FALSE(f.editor.pendingAutoRedact());
    EditorViewModel &viewModel = f.editor.view()->viewModel();
    EXPECT_TRUE(viewModel.isAutoRedacting());
    // Recognition on a busy machine takes what it takes.
    ASSERT_TRUE(waitUntil([&] { return !viewModel.isAutoRedacting(); }, 180'000));
    ASSERT_EQ(f.editor.store()->state().list<EffectAnnotation>().size(), 1);
    EXPECT_EQ(f.editor.store()->undoStack().size(), 1);

    f.editor.view()->toolbar().button(QStringLiteral("Done"))->click();
    ASSERT_TRUE(f.waitClosed());
    ASSERT_EQ(f.returned.size(), picture.size());
    const QImage returned = f.returned.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(differingPixels(returned, picture, addressLine), addressLine.width() * addressLine.height() / 10);
    EXPECT_EQ(differingPixels(returned, picture, plainLine), 0);
}

// The palette's shield runs the redaction and turns while it runs.
TEST(EditorWindow, ThePaletteRedactButtonRedactsAndShowsItRuns)
{
    Fixture f;
    QRect addressLine;
    QRect plainLine;
    f.openImage(screenshotWithAnAddress(addressLine, plainLine));
    FloatingAnnotationToolbar &palette = f.editor.view()->palette();
    QAbstractButton *redact = palette.autoRedactButton();
    ASSERT_TRUE(redact);
    ASSERT_TRUE(redact->isVisible());
    EXPECT_FALSE(palette.isAutoRedacting());

    redact->click();
    EXPECT_TRUE(palette.isAutoRedacting());
    ASSERT_TRUE(waitUntil([&] { return !palette.isAutoRedacting(); }, 180'000));
    ASSERT_EQ(f.editor.store()->state().list<EffectAnnotation>().size(), 1);
    const Rect region = f.editor.store()->state().list<EffectAnnotation>()[0].rect;
    EXPECT_TRUE(QRectF(region.x, region.y, region.width, region.height).intersects(QRectF(addressLine)));
}

// A redaction that can't read the text says why in the editor, redacting
// nothing; the next run takes the message away as it starts.
TEST(EditorWindow, AFailedRedactionSaysWhyUntilTheNextOneStarts)
{
    Fixture f;
    f.openImage();
    FakeTextRecognizer recognizer;
    recognizer.failure = QStringLiteral("Text recognition is not installed: its module is missing");
    const PiiDetectionService detection(QStringList {QStringLiteral("US")});
    EditorViewModel &viewModel = f.editor.view()->viewModel();
    viewModel.setAutoRedactServices({&recognizer, &detection});
    QAbstractButton *redact = f.editor.view()->palette().autoRedactButton();
    ASSERT_TRUE(redact);

    redact->click();
    ASSERT_TRUE(waitUntil([&] { return !viewModel.isAutoRedacting(); }));
    EXPECT_EQ(f.editor.view()->errorText().toStdString(),
        "Redact failed, nothing was hidden: Text recognition is not installed: its module is missing");
    EXPECT_TRUE(f.editor.store()->state().list<EffectAnnotation>().isEmpty());
    EXPECT_FALSE(f.editor.store()->canUndo());

    recognizer.failure.reset();
    recognizer.held = true;
    redact->click();
    EXPECT_TRUE(f.editor.view()->errorText().isEmpty());
    recognizer.release();
    ASSERT_TRUE(waitUntil([&] { return !viewModel.isAutoRedacting(); }));
    EXPECT_TRUE(f.editor.view()->errorText().isEmpty());
}

// After a run the editor says how many lines it hid, or that it found none.
TEST(EditorWindow, ARedactionSaysHowManyLinesItHid)
{
    Fixture f;
    f.openImage();
    FakeTextRecognizer recognizer;
    const PiiDetectionService detection(QStringList {QStringLiteral("US")});
    EditorViewModel &viewModel = f.editor.view()->viewModel();
    viewModel.setAutoRedactServices({&recognizer, &detection});
    const RecognizedLine plain {QStringLiteral("Release notes for Friday"), 0.9f, QRect(20, 20, 200, 20)};
    const RecognizedLine email {QStringLiteral("Write to jane.doe@example.com"), 0.9f, QRect(20, 60, 200, 20)};
    const RecognizedLine link {QStringLiteral("See https://example.org/help"), 0.9f, QRect(20, 100, 200, 20)};
    const struct {
        std::vector<RecognizedLine> lines;
        const char *notice;
    } cases[] = {
        {{plain}, "No personal data found"},
        {{plain, email}, "1 line hidden"},
        {{email, plain, link}, "2 lines hidden"},
    };
    for (const auto &c : cases) {
        recognizer.lines = c.lines;
        viewModel.dispatch(EditorActions::AutoRedactPii {});
        ASSERT_TRUE(waitUntil([&] { return !viewModel.isAutoRedacting(); }));
        EXPECT_EQ(f.editor.view()->noticeText().toStdString(), c.notice);
        EXPECT_TRUE(f.editor.view()->errorText().isEmpty());
    }
}

// Save, Copy and Done pressed while a redaction runs wait for it: what
// leaves the program has the lines hidden. A redaction that fails meanwhile
// keeps the picture in and says so; the next press sends it as it is.
TEST(EditorWindow, APictureLeavesOnlyOnceTheRunningRedactionHasEnded)
{
    const QImage picture = screenshot();
    // Over the blue block's left edge, so that a pixelation shows.
    const QRect line(20, 60, 200, 40);
    const PiiDetectionService detection(QStringList {QStringLiteral("US")});
    const auto heldRedaction = [&](Fixture &f, FakeTextRecognizer &recognizer) {
        recognizer.held = true;
        recognizer.lines = {{QStringLiteral("Write to jane.doe@example.com"), 0.9f, line}};
        f.editor.view()->viewModel().setAutoRedactServices({&recognizer, &detection});
        f.editor.view()->palette().autoRedactButton()->click();
        ASSERT_EQ(recognizer.running, 1);
    };
    const auto waiting = [](Fixture &f) {
        return waitUntil([&] { return f.editor.view()->noticeText() == QStringLiteral("Waiting for Redact to finish"); });
    };

    {
        SCOPED_TRACE("save and copy");
        Fixture f;
        f.openFile(picture);
        FakeTextRecognizer recognizer;
        heldRedaction(f, recognizer);
        SyntheticInput input;
        input.chord({SyntheticInput::controlL, keyS});
        ASSERT_TRUE(waiting(f));
        f.editor.view()->toolbar().button(QStringLiteral("Copy"))->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.savedFiles().isEmpty());
        EXPECT_EQ(f.clipboard.changes, 0);
        // Editing goes on meanwhile.
        f.edit();

        recognizer.release();
        ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1 && f.clipboard.changes == 1; }));
        const QImage saved = QImage(QDir(f.saveFolder()).filePath(f.savedFiles().first())).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(saved.size(), picture.size());
        EXPECT_GT(differingPixels(saved, picture, line), line.width() * line.height() / 20);
        const QImage copied = f.clipboard.image.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(copied.size(), picture.size());
        EXPECT_GT(differingPixels(copied, picture, line), line.width() * line.height() / 20);
    }
    {
        SCOPED_TRACE("done");
        Fixture f;
        f.openImage(picture);
        FakeTextRecognizer recognizer;
        heldRedaction(f, recognizer);
        f.editor.view()->toolbar().button(QStringLiteral("Done"))->click();
        ASSERT_TRUE(waiting(f));
        EXPECT_EQ(f.doneCalls, 0);
        recognizer.release();
        ASSERT_TRUE(f.waitClosed());
        EXPECT_EQ(f.doneCalls, 1);
        const QImage returned = f.returned.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(returned.size(), picture.size());
        EXPECT_GT(differingPixels(returned, picture, line), line.width() * line.height() / 20);
    }
    {
        SCOPED_TRACE("a failed redaction");
        Fixture f;
        f.openFile(picture);
        FakeTextRecognizer recognizer;
        heldRedaction(f, recognizer);
        recognizer.failure = QStringLiteral("The text recognition engine could not load its data for eng");
        SyntheticInput input;
        input.chord({SyntheticInput::controlL, keyS});
        ASSERT_TRUE(waiting(f));
        recognizer.release();
        ASSERT_TRUE(waitUntil([&] { return !f.editor.view()->errorText().isEmpty(); }));
        EXPECT_EQ(f.editor.view()->errorText().toStdString(),
            "Redact failed, nothing was hidden: The text recognition engine could not load its data for eng");
        EXPECT_TRUE(f.editor.isEditorVisible());
        EXPECT_TRUE(f.savedFiles().isEmpty());

        input.chord({SyntheticInput::controlL, keyS});
        ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1; }));
    }
}

TEST(EditorWindow, TextTypedInPlaceLiesOverItsBoxAndCommitsAsOneStep)
{
    Fixture f;
    f.openImage(screenshot({1200, 800}));
    ZoomableCanvasContainer &container = f.editor.view()->canvasContainer();
    CanvasView &canvas = container.canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    const QList<std::pair<double, QPointF>> cases = {{0.5, {100, 600}}, {1.0, {700, 120}}, {2.0, {300, 450}}};
    for (const auto &[zoom, at] : cases) {
        SCOPED_TRACE(zoom);
        container.setZoomLevel(zoom);
        const qsizetype steps = store.undoStack().size();
        const qsizetype texts = store.state().list<TextAnnotation>().size();
        InPlaceTextEditor &editor = startText(f, input, at);
        // Over the box the canvas draws, in the text's size at this scale.
        const TextAnnotation &text = store.state().list<TextAnnotation>().last();
        EXPECT_LE((QPointF(editor.pos()) - canvas.viewPointAt(text.position.toQPointF())).manhattanLength(), 1.0);
        EXPECT_NEAR(QFontInfo(editor.font()).pixelSize(), 20 * canvas.scale(), 1.0);
        EXPECT_TRUE(editor.isPlaceholderShown());
        f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-text-empty-zoom-%1.png").arg(qRound(zoom * 100))));

        typeLetters(input, QStringLiteral("hello there"));
        ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("hello there"); }));
        // For a person to look at: the box over its faded text and frame.
        f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-text-typing-zoom-%1.png").arg(qRound(zoom * 100))));
        input.chord({SyntheticInput::controlL, SyntheticInput::returnKey});
        ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
        ASSERT_EQ(store.state().list<TextAnnotation>().size(), texts + 1);
        const TextAnnotation &committed = store.state().list<TextAnnotation>().last();
        EXPECT_EQ(committed.text, QStringLiteral("hello there"));
        ASSERT_TRUE(committed.size);
        EXPECT_GE(committed.size->width, 116);
        // The new box with its text: one step, whatever sizes were shown
        // while typing.
        EXPECT_EQ(store.undoStack().size(), steps + 1);
        EXPECT_TRUE(f.editor.panel()->isVisible());
        EXPECT_EQ(f.doneCalls + f.cancelCalls, 0);
    }
}

TEST(EditorWindow, EscapeEndsTheTextEditAndUndoWaitsForIt)
{
    Fixture f;
    f.openImage(screenshot({1200, 800}));
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    InPlaceTextEditor &editor = startText(f, input, {150, 600});
    typeLetters(input, QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("abc"); }));

    // Ctrl+Z undoes typing; the document keeps its new text box.
    const qsizetype steps = store.undoStack().size();
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() != QStringLiteral("abc"); }));
    EXPECT_EQ(store.undoStack().size(), steps);
    ASSERT_EQ(store.state().list<TextAnnotation>().size(), 1);
    EXPECT_TRUE(editor.isActive());

    // Escape ends the edit: the new text goes, the window stays.
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    EXPECT_TRUE(store.state().list<TextAnnotation>().isEmpty());
    input.sync(100);
    EXPECT_TRUE(f.editor.panel()->isVisible());
    EXPECT_FALSE(f.editor.sheet());
    EXPECT_EQ(f.cancelCalls, 0);
}

TEST(EditorWindow, SaveCopyAndDoneTakeTheTextBeingTyped)
{
    Fixture f;
    f.openImage(screenshot({1200, 800}));
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    const QPointF at(100, 600);

    InPlaceTextEditor *editor = &startText(f, input, at);
    typeLetters(input, QStringLiteral("saved"));
    input.chord({SyntheticInput::controlL, 's'});
    ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1; }));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(store.state().list<TextAnnotation>().last().text, QStringLiteral("saved"));
    // Where the desktop plays no sound, the window says where the file went.
    ASSERT_TRUE(waitUntil([&] { return !f.editor.view()->noticeText().isEmpty(); }));
    EXPECT_TRUE(f.editor.view()->noticeText().contains(f.savedFiles().first())) << qPrintable(f.editor.view()->noticeText());
    const QImage saved(QDir(f.saveFolder()).filePath(f.savedFiles().first()));
    EXPECT_GT(redPixels(saved, QRect(at.toPoint(), QSize(120, 40))), 20);

    editor = &startText(f, input, at + QPointF(0, 80));
    typeLetters(input, QStringLiteral("copied"));
    input.chord({SyntheticInput::controlL, 'c'});
    ASSERT_TRUE(waitUntil([&] { return !f.clipboard.image.isNull(); }));
    EXPECT_EQ(store.state().list<TextAnnotation>().last().text, QStringLiteral("copied"));
    EXPECT_GT(redPixels(f.clipboard.image, QRect((at + QPointF(0, 80)).toPoint(), QSize(120, 40))), 20);

    // The toolbar's Done takes no focus from the text: it commits it first.
    editor = &startText(f, input, at + QPointF(300, 80));
    typeLetters(input, QStringLiteral("done"));
    ASSERT_TRUE(waitUntil([&] { return editor->toPlainText() == QStringLiteral("done"); }));
    f.editor.view()->toolbar().button(QStringLiteral("Done"))->click();
    ASSERT_TRUE(waitUntil([&] { return f.doneCalls == 1; }));
    EXPECT_GT(redPixels(f.returned, QRect((at + QPointF(300, 80)).toPoint(), QSize(120, 40))), 20);
}
