/*
 * Tests the editor's automatic redaction, which finds text lines holding personal data and covers
 * each with an effect annotation. One path renders a real picture and waits for real text
 * recognition. The others install a FakeTextRecognizer and a PiiDetectionService through
 * setAutoRedactServices, then fix the recognized lines, force a failure, or keep a run open with
 * held and release it. Checks cover the running flag on the view model and the palette, the notice
 * and error text, the store and undo stack, and whether Save, Copy and Done wait for a running
 * redaction before a picture leaves.
 */
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "ocr/PiiDetectionService.h"
#include "fakes/FakeTextRecognizer.h"
#include "settings/ExportSettings.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include "EditorWindowFixture.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Paired with Control to send the save shortcut.
constexpr quint32 keyS = 's';

// A screenshot with a line holding an e-mail address under a plain one.
QImage screenshotWithAnAddress(QRect &addressLine, QRect &plainLine)
{
    // A white 640 by 200 picture; the two rectangles passed out are exactly the areas the text is
    // drawn into, so callers can compare those areas pixel by pixel.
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
    // Both bounds are inclusive, so every pixel of area is compared. Callers convert both images
    // to the same format first, so equal colors compare equal.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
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
    // The flag is set before opening; opening clears it and starts the run, as the next two checks
    // show.
    f.editor.setPendingAutoRedact(true);
    ASSERT_NO_FATAL_FAILURE(f.openImage(picture));
    EXPECT_FALSE(f.editor.pendingAutoRedact());
    EditorViewModel &viewModel = f.editor.view()->viewModel();
    EXPECT_TRUE(viewModel.isAutoRedacting());
    // Recognition on a busy machine takes what it takes.
    ASSERT_TRUE(waitUntil([&] { return !viewModel.isAutoRedacting(); }, 180'000));
    ASSERT_EQ(f.editor.store()->state().list<EffectAnnotation>().size(), 1);
    // The whole run adds one annotation and one undo step.
    EXPECT_EQ(f.editor.store()->undoStack().size(), 1);

    f.editor.view()->toolbar().button(QStringLiteral("Done"))->click();
    ASSERT_TRUE(f.waitClosed());
    ASSERT_EQ(f.returned.size(), picture.size());
    const QImage returned = f.returned.convertToFormat(QImage::Format_RGB32);
    // More than a tenth of the address line must change: 560 × 24 = 13440 pixels, so over 1344 of
    // them.
    EXPECT_GT(differingPixels(returned, picture, addressLine), addressLine.width() * addressLine.height() / 10);
    // The plain line must come back with no pixel changed.
    EXPECT_EQ(differingPixels(returned, picture, plainLine), 0);
}

// The palette's shield runs the redaction and turns while it runs.
TEST(EditorWindow, ThePaletteRedactButtonRedactsAndShowsItRuns)
{
    Fixture f;
    QRect addressLine;
    QRect plainLine;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshotWithAnAddress(addressLine, plainLine)));
    FloatingAnnotationToolbar &palette = f.editor.view()->palette();
    QAbstractButton *redact = palette.autoRedactButton();
    ASSERT_TRUE(redact);
    ASSERT_TRUE(redact->isVisible());
    EXPECT_FALSE(palette.isAutoRedacting());

    redact->click();
    // The palette reports the run as soon as the button is clicked.
    EXPECT_TRUE(palette.isAutoRedacting());
    ASSERT_TRUE(waitUntil([&] { return !palette.isAutoRedacting(); }, 180'000));
    ASSERT_EQ(f.editor.store()->state().list<EffectAnnotation>().size(), 1);
    const Rect region = f.editor.store()->state().list<EffectAnnotation>()[0].rect;
    // The region only has to overlap the address line, not cover it.
    EXPECT_TRUE(QRectF(region.x, region.y, region.width, region.height).intersects(QRectF(addressLine)));
}

// A redaction that can't read the text says why in the editor, redacting
// nothing; the next run takes the message away as it starts.
TEST(EditorWindow, AFailedRedactionSaysWhyUntilTheNextOneStarts)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    FakeTextRecognizer recognizer;
    recognizer.failure = QStringLiteral("Text recognition is not installed: its module is missing");
    const PiiDetectionService detection(QStringList {QStringLiteral("US")});
    EditorViewModel &viewModel = f.editor.view()->viewModel();
    viewModel.setAutoRedactServices({&recognizer, &detection});
    QAbstractButton *redact = f.editor.view()->palette().autoRedactButton();
    ASSERT_TRUE(redact);

    redact->click();
    ASSERT_TRUE(waitUntil([&] { return !viewModel.isAutoRedacting(); }));
    // The error text is a fixed prefix followed by the recognizer's failure text.
    EXPECT_EQ(f.editor.view()->errorText().toStdString(),
        "Redact failed, nothing was hidden: Text recognition is not installed: its module is missing");
    EXPECT_TRUE(f.editor.store()->state().list<EffectAnnotation>().isEmpty());
    // A failed run leaves nothing to undo.
    EXPECT_FALSE(f.editor.store()->canUndo());

    recognizer.failure.reset();
    // Holding the fake keeps the next run open, so the check right after the click sees the error
    // already cleared while the run is still going.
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
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    FakeTextRecognizer recognizer;
    const PiiDetectionService detection(QStringList {QStringLiteral("US")});
    EditorViewModel &viewModel = f.editor.view()->viewModel();
    viewModel.setAutoRedactServices({&recognizer, &detection});
    // Three fake lines, each with confidence 0.9 and a distinct box.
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
        // The action is dispatched directly rather than through the palette button.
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
    // Starts a run that stays open until release; running == 1 confirms the fake has been entered
    // once.
    const auto heldRedaction = [&](Fixture &f, FakeTextRecognizer &recognizer) {
        recognizer.held = true;
        recognizer.lines = {{QStringLiteral("Write to jane.doe@example.com"), 0.9f, line}};
        f.editor.view()->viewModel().setAutoRedactServices({&recognizer, &detection});
        f.editor.view()->palette().autoRedactButton()->click();
        ASSERT_EQ(recognizer.running, 1);
    };
    // This notice shows while a Save, Copy or Done waits on the run.
    const auto waiting = [](Fixture &f) {
        return waitUntil([&] { return f.editor.view()->noticeText() == QStringLiteral("Waiting for Redact to finish"); });
    };

    {
        SCOPED_TRACE("save and copy");
        Fixture f;
        ASSERT_NO_FATAL_FAILURE(f.openFile(picture));
        FakeTextRecognizer recognizer;
        heldRedaction(f, recognizer);
        SyntheticInput input;
        input.chord({SyntheticInput::controlL, keyS});
        ASSERT_TRUE(waiting(f));
        f.editor.view()->toolbar().button(QStringLiteral("Copy"))->click();
        // Events are processed so any save or copy that did not wait would have happened before
        // the next two checks.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.savedFiles().isEmpty());
        EXPECT_EQ(f.clipboard.changes, 0);
        // Editing goes on meanwhile.
        f.edit();

        recognizer.release();
        // Releasing the run lets both waiting requests finish, one file and one clipboard change.
        ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1 && f.clipboard.changes == 1; }));
        const QImage saved = QImage(QDir(f.saveFolder()).filePath(f.savedFiles().first())).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(saved.size(), picture.size());
        // Over a twentieth of the line must differ: 200 × 40 = 8000 pixels, so over 400.
        EXPECT_GT(differingPixels(saved, picture, line), line.width() * line.height() / 20);
        const QImage copied = f.clipboard.image.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(copied.size(), picture.size());
        EXPECT_GT(differingPixels(copied, picture, line), line.width() * line.height() / 20);
    }
    {
        SCOPED_TRACE("done");
        Fixture f;
        ASSERT_NO_FATAL_FAILURE(f.openImage(picture));
        FakeTextRecognizer recognizer;
        heldRedaction(f, recognizer);
        f.editor.view()->toolbar().button(QStringLiteral("Done"))->click();
        ASSERT_TRUE(waiting(f));
        // Done is not delivered while the run is held.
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
        ASSERT_NO_FATAL_FAILURE(f.openFile(picture));
        FakeTextRecognizer recognizer;
        heldRedaction(f, recognizer);
        // The failure is set after the run started but before release, so the held run fails once
        // released.
        recognizer.failure = QStringLiteral("The text recognition engine could not load its data for eng");
        SyntheticInput input;
        input.chord({SyntheticInput::controlL, keyS});
        ASSERT_TRUE(waiting(f));
        recognizer.release();
        ASSERT_TRUE(waitUntil([&] { return !f.editor.view()->errorText().isEmpty(); }));
        EXPECT_EQ(f.editor.view()->errorText().toStdString(),
            "Redact failed, nothing was hidden: The text recognition engine could not load its data for eng");
        // After the failure the editor stays open and nothing is saved.
        EXPECT_TRUE(f.editor.isEditorVisible());
        EXPECT_TRUE(f.savedFiles().isEmpty());

        // With no run in progress, a second save goes straight through.
        input.chord({SyntheticInput::controlL, keyS});
        ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1; }));
    }
}
