#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/DocumentResources.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurThumbnail.h"
#include "editor/panel/StyleDropdownButton.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorPanel.h"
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
#include "support/TextFixture.h"

#include "EditorWindowFixture.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// A document whose redaction cannot be drawn, so it never renders.
void breakRendering(EditorStateManager &store)
{
    EffectAnnotation broken;
    broken.rect = {10, 10, 40, 40};
    broken.style.intensity = 10;
    store.updateEffects({broken});
}

} // namespace

TEST(EditorWindow, ImageDocumentDoneSendsTheRenderedPictureBack)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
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

// Done gives a picture the editor shows alone and unchanged back to its card
// as it came, the very picture the card handed over: rendering it again
// gives the same pixels after seconds of work on a tall capture, and the
// card keeps its file only for its own picture. Anything else is rendered.
TEST(EditorWindow, DoneGivesAnUnchangedPictureBackAsItCame)
{
    const struct {
        const char *name;
        double padding; // a new document's frame
        bool edit, undo;
        QSize returned;
        bool asItCame;
    } cases[] = {
        {"as opened", 0, false, false, {640, 400}, true},
        {"edited, then undone", 0, true, true, {640, 400}, true},
        {"edited", 0, true, false, {640, 400}, false},
        {"framed by the defaults", 20, false, false, {680, 440}, false},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.defaults.padding = c.padding;
        const QImage handed = screenshot();
        ASSERT_NO_FATAL_FAILURE(f.openImage(handed));
        if (c.edit)
            f.edit();
        if (c.undo)
            f.editor.store()->undo();
        f.editor.view()->toolbar().button(QStringLiteral("Done"))->click();
        ASSERT_TRUE(f.waitClosed()) << c.name;
        EXPECT_EQ(f.doneCalls, 1) << c.name;
        EXPECT_EQ(f.cancelCalls, 0) << c.name;
        EXPECT_EQ(f.returned.size(), c.returned) << c.name;
        EXPECT_EQ(f.returned.cacheKey() == handed.cacheKey(), c.asItCame) << c.name;
    }
}

// A scrolling capture taller than 32,767 rows goes back to its thumbnail
// whole. Where the save format cannot hold it, the toolbar says so while
// the user edits, with the reason in its tooltip.
TEST(EditorWindow, ATallCaptureGoesBackWholeAndTheToolbarTellsWhatJpegCannotHold)
{
    Fixture f;
    f.settings.setDefaultFormat(ImageFormat::jpeg);
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({120, 70000})));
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
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    SyntheticInput input;
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.cancelCalls, 1);
    EXPECT_EQ(f.doneCalls, 0);
    EXPECT_EQ(f.clipboard.changes, 0);
    EXPECT_TRUE(f.sounds.played.isEmpty());
}

// The editor going (the program quitting, say) right after a close, while
// its window fades out: the window goes with it, and the document with the
// window, while the parts they draw with are still there. A window left
// behind drew on its next exposure with those parts gone, and was never
// deleted.
TEST(EditorWindow, AWindowFadingOutGoesWithTheEditor)
{
    auto f = std::make_unique<Fixture>();
    ASSERT_NO_FATAL_FAILURE(f->openImage());
    const QPointer<EditorPanel> window = f->editor.panel();
    f->editor.closeEditor();
    ASSERT_FALSE(f->editor.panel());
    ASSERT_TRUE(window && window->isVisible());
    const std::weak_ptr<EditorStateManager> store = f->lastStore;
    ASSERT_FALSE(store.expired());
    f.reset();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(store.expired());
}

TEST(EditorWindow, DiscardSheetKeepsOrDropsTheEdits)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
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
    ASSERT_NO_FATAL_FAILURE(f.openFile());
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
// editor shows the file just as it is, and a copy made is told. A file shown
// as it is is not even rendered to learn that: for a tall capture that was
// seconds of work and twice its memory.
TEST(EditorWindow, ClosingAFileCopiesOnlyAPictureThatDiffersFromIt)
{
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.editorexport.debug=true"));
    const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const struct {
        const char *name;
        double padding; // a new document's frame
        bool edit, undo, save;
        QSize copied; // none: the clipboard keeps what it held
        bool rendered; // on close
    } cases[] = {
        {"as opened", 0, false, false, false, {}, false},
        {"edited, then undone", 0, true, true, false, {}, false},
        {"edited and saved", 0, true, false, true, {640, 400}, true},
        {"framed by the defaults", 20, false, false, false, {680, 440}, true},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.defaults.padding = c.padding;
        ASSERT_NO_FATAL_FAILURE(f.openFile());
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
        LogRecorder log(QStringLiteral("framelark.editorexport"));
        input.tap(SyntheticInput::escape);
        ASSERT_TRUE(f.waitClosed()) << c.name;
        EXPECT_FALSE(f.editor.sheet()) << c.name;
        EXPECT_EQ(f.clipboard.changes, c.copied.isEmpty() ? 0 : 1) << c.name;
        if (!c.copied.isEmpty()) {
            EXPECT_EQ(f.clipboard.image.size(), c.copied) << c.name;
        }
        EXPECT_EQ(f.copiesTold, f.clipboard.changes) << c.name;
        const QStringList lines = log.messages();
        const auto renders
            = std::count_if(lines.begin(), lines.end(), [](const QString &line) { return line.contains(u"Export render"); });
        EXPECT_EQ(renders, c.rendered ? 1 : 0) << c.name;
    }
}

// Closing a file's editor renders the picture and compares it with the file
// before it copies anything, which takes a tall capture seconds on a busy
// machine: the window goes with the key, and the copy follows.
TEST(EditorWindow, EscapeTakesAFilesWindowAwayAtOnceAndTheCopyFollows)
{
    Fixture f;
    // Framed by the defaults: unchanged, yet the picture differs from the
    // file, so closing copies it.
    f.defaults.padding = 20;
    ASSERT_NO_FATAL_FAILURE(f.openFile());
    // Whether the editor was still there when each copy landed.
    QList<bool> editorAtCopy;
    f.clipboard.changed = [&] { editorAtCopy.append(f.editor.panel() != nullptr); };
    const QPointer<EditorPanel> window = f.editor.panel();
    SyntheticInput input;
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(f.waitClosed());
    EXPECT_FALSE(window);
    EXPECT_EQ(editorAtCopy, QList<bool>({false}));
    EXPECT_EQ(f.clipboard.image.size(), QSize(680, 440));
    EXPECT_EQ(f.copiesTold, 1);

    // The editor opens the next picture and answers its keys as before.
    ASSERT_NO_FATAL_FAILURE(f.openFile());
    EXPECT_TRUE(f.editor.panel()->isActiveWindow());
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(editorAtCopy, QList<bool>({false, false}));
    EXPECT_EQ(f.copiesTold, 2);
}

TEST(EditorWindow, DontSaveStillCopiesAndSaveWritesThenCloses)
{
    {
        Fixture f;
        ASSERT_NO_FATAL_FAILURE(f.openFile());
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
        ASSERT_NO_FATAL_FAILURE(f.openFile());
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
    ASSERT_NO_FATAL_FAILURE(f.openFile());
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
    ASSERT_NO_FATAL_FAILURE(f.openImage());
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
    ASSERT_NO_FATAL_FAILURE(f.openImage());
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
    ASSERT_NO_FATAL_FAILURE(f.openImage());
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
