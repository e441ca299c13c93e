/*
 * Drives the editor window with synthetic keyboard and mouse input to check in-place text editing.
 * It checks that the edit box lies over the text the canvas draws at several zoom levels, that a
 * commit adds one undo step, that Escape drops a new text, and that Save, Copy and Done first
 * commit the text being typed. Each test opens a screenshot through the shared fixture, starts an
 * edit with startText and types with typeLetters. It then waits on the event loop with waitUntil
 * before checking the store, the undo stack or the pixels written. redPixels counts strongly red
 * pixels in a region of an output image to show the typed text reached it.
 */
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/InPlaceTextEditor.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "settings/ExportSettings.h"
#include "support/LogRecorder.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include "EditorWindowFixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Pixels of the default text colour inside `area`.
int redPixels(const QImage &picture, QRect area)
{
    // Both edges of area are included, because QRect's right() and bottom() are the last column
    // and row, not one past them.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A pixel counts when red is above 180 and green and blue are below 90; the bool adds
            // as 0 or 1.
            count += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return count;
}

} // namespace

TEST(EditorWindow, TextTypedInPlaceLiesOverItsBoxAndCommitsAsOneStep)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 800})));
    ZoomableCanvasContainer &container = f.editor.view()->canvasContainer();
    CanvasView &canvas = container.canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    // Each case pairs a zoom level with the canvas point where a new text is started, so placement
    // is checked at half, actual and double zoom.
    const QList<std::pair<double, QPointF>> cases = {{0.5, {100, 600}}, {1.0, {700, 120}}, {2.0, {300, 450}}};
    for (const auto &[zoom, at] : cases) {
        SCOPED_TRACE(zoom);
        container.setZoomLevel(zoom);
        // Texts from earlier iterations stay in the document, so the undo size and the text count
        // are taken afresh for each zoom.
        const qsizetype steps = store.undoStack().size();
        const qsizetype texts = store.state().list<TextAnnotation>().size();
        InPlaceTextEditor &editor = startText(f, input, at);
        // Over the box the canvas draws, in the text's size at this scale.
        const TextAnnotation &text = store.state().list<TextAnnotation>().last();
        // The editor's top-left must lie within one pixel, by Manhattan distance, of where the
        // canvas maps the text's position.
        EXPECT_LE((QPointF(editor.pos()) - canvas.viewPointAt(text.position.toQPointF())).manhattanLength(), 1.0);
        // The expected pixel size scales with the canvas: a scale of 0.5 gives about 10 pixels.
        EXPECT_NEAR(QFontInfo(editor.font()).pixelSize(), 20 * canvas.scale(), 1.0);
        EXPECT_TRUE(editor.isPlaceholderShown());
        f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-text-empty-zoom-%1.png").arg(qRound(zoom * 100))));

        typeLetters(input, QStringLiteral("hello there"));
        ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("hello there"); }));
        // For a person to look at: the box over its faded text and frame.
        f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-text-typing-zoom-%1.png").arg(qRound(zoom * 100))));
        // Ctrl+Return commits; the store is read only after the editor has hidden.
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
        // Committing a text neither finishes nor cancels the editor.
        EXPECT_EQ(f.doneCalls + f.cancelCalls, 0);
    }
}

TEST(EditorWindow, EscapeEndsTheTextEditAndUndoWaitsForIt)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 800})));
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    InPlaceTextEditor &editor = startText(f, input, {150, 600});
    typeLetters(input, QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("abc"); }));

    // Ctrl+Z undoes typing; the document keeps its new text box.
    const qsizetype steps = store.undoStack().size();
    // Ctrl+Z during the edit undoes typing inside the editor, so the document's undo stack keeps
    // its size and the new text stays.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return editor.toPlainText() != QStringLiteral("abc"); }));
    EXPECT_EQ(store.undoStack().size(), steps);
    ASSERT_EQ(store.state().list<TextAnnotation>().size(), 1);
    EXPECT_TRUE(editor.isActive());

    // Escape ends the edit: the new text goes, the window stays.
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    EXPECT_TRUE(store.state().list<TextAnnotation>().isEmpty());
    // Lets pending input settle before checking that Escape left the window open and showed no
    // sheet.
    input.sync(100);
    EXPECT_TRUE(f.editor.panel()->isVisible());
    EXPECT_FALSE(f.editor.sheet());
    EXPECT_EQ(f.cancelCalls, 0);
}

TEST(EditorWindow, SaveCopyAndDoneTakeTheTextBeingTyped)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 800})));
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    const QPointF at(100, 600);

    // A pointer, because each startText hands back an editor and a reference could not be rebound
    // to it.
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
    // More than 20 red pixels in a 120 by 40 area at the start point show the text was drawn into
    // the saved file.
    EXPECT_GT(redPixels(saved, QRect(at.toPoint(), QSize(120, 40))), 20);

    // Each later text starts 80 pixels lower, and the last 300 further right, so its check area
    // stays clear of the earlier texts.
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
    // The committed text must show in the image handed back by Done, not only in the store.
    ASSERT_TRUE(waitUntil([&] { return f.doneCalls == 1; }));
    EXPECT_GT(redPixels(f.returned, QRect((at + QPointF(300, 80)).toPoint(), QSize(120, 40))), 20);
}
