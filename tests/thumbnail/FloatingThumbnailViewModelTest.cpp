/*
 * Exercises the floating thumbnail view model against the fixture's fakes. Each test builds a
 * model from the fixture services plus two callbacks that log dismissals and editor hand-offs,
 * runs recordAndConfigure with a capture, and then drives actions such as save, copy, edit, share
 * and countdown ticks. It then checks what the fake history, exporter, workspace, clipboard and
 * running-work counter recorded. Asynchronous work is finished with runTask or polled with
 * waitUntil, and setting history.held lets a test act before the history record is written. The
 * last tests use the real countdown timer and the file store that writes files for other programs
 * into a cache folder and later ages them out.
 */
#include "ThumbnailFixture.h"

#include "thumbnail/FloatingThumbnailViewModel.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTest>
#include <QUrlQuery>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace framelark::test {
namespace {

// Collects, across every model a test builds, which ids asked to be dismissed and which ids and
// pictures were handed to the editor, so tests read these lists instead of watching a window.
class ViewModelTest : public ThumbnailFixture
{
protected:
    // Builds a model that is not yet configured. The dismiss callback appends to dismissed and the
    // edit callback appends the id and picture to editorRequests, so both lists gather calls from
    // every model of one test, in call order.
    std::shared_ptr<FloatingThumbnailViewModel> make()
    {
        return std::make_shared<FloatingThumbnailViewModel>(
            services(), [this](const QUuid &id) { dismissed.append(id); },
            [this](const QUuid &id, const QImage &image) {
                editorRequests.append({id, image});
            });
    }

    // Runs recordAndConfigure to completion, so with history enabled and not held the record
    // exists before the test acts.
    std::shared_ptr<FloatingThumbnailViewModel> configured(QColor colour = Qt::red)
    {
        auto vm = make();
        runTask(vm->recordAndConfigure(capture(colour)));
        return vm;
    }

    // Dereferences timers.made.last(), so at least one fake timer must have been made; tests take
    // it as the timer of the model they just built.
    FakeCountdownTimer &timer() { return *timers.made.last(); }

    // The file a drag hands out, once it is written.
    static std::optional<QString> dragFile(FloatingThumbnailViewModel &vm)
    {
        // A drag file counts only when its failure result is already empty. No file, or a file
        // that reports a failure, gives nullopt, so tests compare paths only of files that were
        // written.
        const auto file = vm.fileForDrag();
        if (!file || !file->failure.result().isEmpty())
            return std::nullopt;
        return file->path;
    }

    // Reads the file back from disk, so the check sees what was written rather than the model's
    // in-memory image.
    static QColor centreColour(const QString &path)
    {
        const QImage image = QImageReader(path).read();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    // Shared by all models of one test; looping tests clear it or wait for a particular id.
    QList<QUuid> dismissed;
    QList<std::pair<QUuid, QImage>> editorRequests;
};

// With history on, the card takes the id and file of the single recorded item, shows the preview
// state and ends nothing.
TEST_F(ViewModelTest, showsTheRecordedHistoryFile)
{
    auto vm = configured(Qt::red);

    ASSERT_EQ(history.items.size(), 1);
    EXPECT_EQ(vm->historyId(), history.items[0].id);
    EXPECT_EQ(vm->fileURL(), QUrl::fromLocalFile(history.items[0].imagePath));
    EXPECT_EQ(vm->image().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(vm->thumbnailState(), ThumbnailState::preview);
    EXPECT_TRUE(dismissed.isEmpty());
}

TEST_F(ViewModelTest, withoutHistoryShowsTheCaptureItself)
{
    // With history off there is no item id and no file URL; the card shows the capture's own
    // pixels.
    history.enabled = false;
    auto vm = configured(Qt::blue);

    EXPECT_FALSE(vm->historyId());
    EXPECT_FALSE(vm->fileURL());
    EXPECT_EQ(vm->image().pixelColor(10, 10), QColor(Qt::blue));
}

// A capture that is not all that was asked for (a scrolling capture that
// ends short) says so on its card, until the user does something with it.
TEST_F(ViewModelTest, aCapturesNoteShowsOnItsCardUntilAnAction)
{
    // A scroll capture carrying a note; the note must reach the card as a notice, not as an error.
    CaptureResult shortened = capture(Qt::red, CaptureMode::scroll({0, 0, 320, 200}, 1));
    shortened.note = QStringLiteral("Kept the first 200 px; the rest could not be joined");
    auto vm = make();
    runTask(vm->recordAndConfigure(shortened));
    EXPECT_EQ(vm->noticeMessage(), shortened.note);
    EXPECT_TRUE(vm->errorMessage().isEmpty());

    // Copy clears the notice and, as copy always does on success, ends the card.
    vm->copy();
    EXPECT_TRUE(vm->noticeMessage().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));

    // Other captures have none.
    const auto other = configured();
    EXPECT_TRUE(other->noticeMessage().isEmpty());
}

TEST_F(ViewModelTest, anUnreadableHistoryFileFallsBackToTheCapture)
{
    // The item is recorded, so historyId is set, but its file is not offered as the card's URL and
    // the picture comes from the capture.
    history.unreadable = true;
    auto vm = configured(Qt::green);

    EXPECT_EQ(vm->historyId(), history.items[0].id);
    EXPECT_FALSE(vm->fileURL());
    EXPECT_EQ(vm->image().pixelColor(10, 10), QColor(Qt::green));
}

// The card shows the capture while the history still writes it, and the
// automatic copy goes out at once; the recorded file takes over afterwards.
TEST_F(ViewModelTest, showsTheCaptureWhileItIsRecordedThenTheRecordedFile)
{
    // Delay 5 keeps the countdown running, and the held history keeps the record unwritten while
    // the card is checked.
    settings.delay = 5;
    settings.autoCopy = true;
    history.held = true;
    auto vm = make();
    QImage atShow;
    // The callback runs when the card is shown. Keeping its image proves the picture was set
    // before the record finished; the task is not yet awaited.
    QCoro::Task<> recording = vm->recordAndConfigure(capture(Qt::red), [&] { atShow = vm->image(); });

    ASSERT_FALSE(atShow.isNull());
    EXPECT_EQ(atShow.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_FALSE(vm->historyId());
    EXPECT_FALSE(vm->fileURL());
    EXPECT_TRUE(vm->isCountingDown());
    // The automatic copy arrives while the history is still held, so it did not wait for the
    // record.
    ASSERT_TRUE(waitUntil([&] { return exporter.copied.size() == 1; }));
    EXPECT_EQ(exporter.copied[0].pixelColor(10, 10), QColor(Qt::red));

    history.held = false;
    // Releasing the hold and awaiting the task writes the record, which the card then adopts as
    // its id and file.
    runTask(std::move(recording));
    ASSERT_EQ(history.items.size(), 1);
    EXPECT_EQ(vm->historyId(), history.items[0].id);
    EXPECT_EQ(vm->fileURL(), QUrl::fromLocalFile(history.items[0].imagePath));
    // After the record arrives, a short wait shows the copy count stays at 1, so the copy is not
    // repeated.
    QTest::qWait(20);
    EXPECT_EQ(exporter.copied.size(), 1);
}

// However the card ends before its history record is written, the automatic
// copy has been made.
TEST_F(ViewModelTest, theAutomaticCopyDoesNotWaitForTheHistory)
{
    // Each case ends the card while the record is held. The third uses a 0.05 s delay, shorter
    // than one 0.1 s tick, so a single fired tick ends the countdown with a save.
    struct Case {
        const char *name;
        double delay;
        std::function<void(FloatingThumbnailViewModel &, FakeCountdownTimer &)> end;
    };
    const QList<Case> cases = {
        {"saved", 0, [](auto &vm, auto &) { vm.save(); }},
        {"dismissed", 0, [](auto &vm, auto &) { vm.dismiss(); }},
        {"saved by a short countdown", 0.05, [](auto &, auto &timer) { timer.fire(1); }},
    };
    settings.autoCopy = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings.delay = c.delay;
        // The fixture lives across all cases, so the copy list, the dismissals and the hold are
        // reset for each one.
        exporter.copied.clear();
        dismissed.clear();
        history.held = true;
        auto vm = make();
        QCoro::Task<> recording = vm->recordAndConfigure(capture(Qt::blue));
        c.end(*vm, timer());
        // Waits for this model's own id, since dismissed could hold ids from earlier cases if not
        // cleared.
        ASSERT_TRUE(waitUntil([&] { return dismissed.contains(vm->id()); }));
        // cleanup comes while the record is still held, so the copy checked below cannot depend on
        // the card still being around.
        vm->cleanup();
        history.held = false;
        runTask(std::move(recording));
        ASSERT_TRUE(waitUntil([&] { return !exporter.copied.isEmpty(); }));
        EXPECT_EQ(exporter.copied.size(), 1);
        EXPECT_EQ(exporter.copied[0].pixelColor(10, 10), QColor(Qt::blue));
    }
}

// What the user did before the record was written stands: an edited picture
// is not replaced by the recorded one, and a save (which ends the thumbnail)
// is still linked to the new history item.
TEST_F(ViewModelTest, anEditOrASaveBeforeTheRecordIsKept)
{
    settings.delay = 5;
    history.held = true;
    // The edit is made and finished while the record is held, so Done happens before any record
    // exists.
    auto edited = make();
    QCoro::Task<> editing = edited->recordAndConfigure(capture(Qt::red));
    edited->edit();
    edited->finishEditing(picture(Qt::yellow));
    history.held = false;
    runTask(std::move(editing));
    // Once the record is written, the card adopts its id but keeps the edited yellow picture
    // instead of the recorded red one.
    EXPECT_EQ(edited->historyId(), history.items[0].id);
    EXPECT_EQ(edited->image().pixelColor(10, 10), QColor(Qt::yellow));
    // The record written meanwhile holds the capture; the edit replaces it.
    ASSERT_TRUE(waitUntil([&] { return history.replaced == QList<QUuid> {history.items[0].id}; }));
    EXPECT_EQ(centreColour(history.items[0].imagePath), QColor(Qt::yellow));

    // A second item is recorded, so items[1] below is the blue capture that was saved while held.
    history.held = true;
    auto saved = make();
    QCoro::Task<> saving = saved->recordAndConfigure(capture(Qt::blue));
    saved->save();
    ASSERT_TRUE(waitUntil([&] { return dismissed.contains(saved->id()); }));
    saved->cleanup();
    history.held = false;
    runTask(std::move(saving));
    ASSERT_EQ(history.items.size(), 2);
    ASSERT_EQ(history.links.size(), 1);
    EXPECT_EQ(history.links[0].first, history.items[1].id);
    EXPECT_EQ(history.links[0].second, QUrl::fromLocalFile(exporter.saved[0]));
}

TEST_F(ViewModelTest, anUnusableCaptureEndsTheThumbnail)
{
    history.enabled = false;
    auto vm = make();
    // A null image is unusable: the card dismisses itself exactly once, with its own id.
    runTask(vm->recordAndConfigure(capture(Qt::red).withImage(QImage())));

    EXPECT_TRUE(vm->image().isNull());
    EXPECT_EQ(dismissed, QList<QUuid> {vm->id()});
}

TEST_F(ViewModelTest, noDelayMeansNoCountdown)
{
    // Zero delay means no countdown at all: it is not counting down and there is no remaining
    // time.
    settings.delay = 0;
    auto vm = configured();
    EXPECT_FALSE(vm->isCountingDown());
    EXPECT_EQ(vm->remainingTime(), 0);
}

TEST_F(ViewModelTest, countdownEndsInAQuickSaveLinkedToHistory)
{
    // A 3 s delay. The timer must use the model's tick interval, and the remaining time starts at
    // the full delay.
    settings.delay = 3;
    auto vm = configured(Qt::red);
    ASSERT_TRUE(vm->isCountingDown());
    EXPECT_EQ(timer().interval, FloatingThumbnailViewModel::tickIntervalMs);
    EXPECT_DOUBLE_EQ(vm->remainingTime(), 3);

    // 29 ticks leave 0.1 s of 3 s, so each fired tick counts 0.1 s; nothing has been saved yet.
    timer().fire(29);
    EXPECT_TRUE(exporter.saved.isEmpty());
    EXPECT_NEAR(vm->remainingTime(), 0.1, 1e-9);

    // The 30th tick reaches zero and triggers the quick save, which ends the card.
    timer().fire(1);
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));
    ASSERT_EQ(exporter.saved.size(), 1);
    EXPECT_EQ(centreColour(exporter.saved[0]), QColor(Qt::red));
    // After the save, the card's file URL points at the saved file rather than the recorded one.
    EXPECT_EQ(vm->fileURL(), QUrl::fromLocalFile(exporter.saved[0]));
    // The saved file is linked to the history item that was recorded on configure.
    ASSERT_EQ(history.links.size(), 1);
    EXPECT_EQ(history.links[0].first, history.items[0].id);
    EXPECT_EQ(history.links[0].second, QUrl::fromLocalFile(exporter.saved[0]));
    EXPECT_EQ(dismissed, QList<QUuid> {vm->id()});
}

TEST_F(ViewModelTest, aShortDelayEndsOnTheFirstTick)
{
    // 0.05 s is less than one 0.1 s tick, so the first tick already ends the countdown.
    settings.delay = 0.05;
    auto vm = configured();
    timer().fire(1);
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));
    EXPECT_EQ(exporter.saved.size(), 1);
}

TEST_F(ViewModelTest, countdownStandsStillWhilePaused)
{
    // restartsFromFullDelay tells whether resuming resets the countdown or continues from where it
    // paused.
    struct Case {
        const char *name;
        std::function<void(FloatingThumbnailViewModel &)> pause;
        std::function<void(FloatingThumbnailViewModel &)> resume;
        bool restartsFromFullDelay;
    };
    // Hover and temporary hiding pause and continue. Pinning twice, or editing and then ending the
    // edit, restart from the full delay.
    const QList<Case> cases = {
        {"hovered", [](auto &vm) { vm.setHovered(true); }, [](auto &vm) { vm.setHovered(false); }, false},
        {"hidden", [](auto &vm) { vm.setTemporarilyHidden(true); }, [](auto &vm) { vm.setTemporarilyHidden(false); },
            false},
        {"pinned", [](auto &vm) { vm.pin(); }, [](auto &vm) { vm.pin(); }, true},
        {"editing", [](auto &vm) { vm.edit(); }, [](auto &vm) { vm.endEditing(); }, true},
    };
    settings.delay = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = configured();
        FakeCountdownTimer &t = timer();
        // Five ticks of 0.1 s take 2 s down to 1.5 s.
        t.fire(5);
        EXPECT_NEAR(vm->remainingTime(), 1.5, 1e-9);
        c.pause(*vm);
        // Fifty ticks would pass zero if they counted; while paused they change nothing and save
        // nothing.
        t.fire(50);
        EXPECT_NEAR(vm->remainingTime(), 1.5, 1e-9);
        EXPECT_TRUE(exporter.saved.isEmpty());
        c.resume(*vm);
        // Resuming must reactivate the timer, or the countdown would never finish.
        ASSERT_TRUE(t.isActive());
        EXPECT_NEAR(vm->remainingTime(), c.restartsFromFullDelay ? 2.0 : 1.5, 1e-9);
        t.fire(1);
        // One tick after resuming lowers the remaining time, so the countdown really runs again.
        EXPECT_LT(vm->remainingTime(), c.restartsFromFullDelay ? 2.0 : 1.5);
        // Ends this card before the next case builds its own model and timer.
        vm->dismiss();
    }
}

// A failed automatic save keeps the card with its reason and waits for the
// user: trying again on its own would fail again, every countdown.
TEST_F(ViewModelTest, aFailedAutoSaveWaitsForTheUser)
{
    // A 1 s delay, so ten ticks reach zero and start the automatic save, which the exporter fails.
    settings.delay = 1;
    exporter.failSaves = true;
    auto vm = configured(Qt::red);
    FakeCountdownTimer &t = timer();
    t.fire(10);
    ASSERT_TRUE(waitUntil([&] { return !vm->errorMessage().isEmpty(); }));

    // The failure reason reaches the card, and the card, its image and its missing link all stay
    // as they were.
    EXPECT_EQ(vm->errorMessage(), QStringLiteral("Failed to save: Permission denied"));
    EXPECT_TRUE(dismissed.isEmpty());
    EXPECT_FALSE(vm->image().isNull());
    EXPECT_TRUE(history.links.isEmpty());
    EXPECT_FALSE(vm->isCountingDown());
    // A hundred more ticks plus a short wait still show one save attempt: a failed automatic save
    // is not retried.
    t.fire(100);
    QTest::qWait(30);
    EXPECT_EQ(exporter.counter, 1);

    // Pinning and unpinning is the user's say: the countdown starts again.
    vm->pin();
    vm->pin();
    ASSERT_TRUE(vm->isCountingDown());
    EXPECT_DOUBLE_EQ(vm->remainingTime(), 1);
    t.fire(10);
    // The second automatic attempt fails too; afterwards the countdown stays stopped again.
    ASSERT_TRUE(waitUntil([&] { return exporter.counter == 2; }));
    QTest::qWait(30);
    EXPECT_FALSE(vm->isCountingDown());

    // The folder is writable again and the user saves.
    exporter.failSaves = false;
    // A user save that succeeds clears the error and ends the card.
    vm->save();
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));
    EXPECT_EQ(exporter.saved.size(), 1);
    EXPECT_TRUE(vm->errorMessage().isEmpty());
}

TEST_F(ViewModelTest, saveWritesOneFileLinksItAndEnds)
{
    auto vm = configured(Qt::red);
    // The second save is ignored: one file, one link and one dismissal.
    vm->save();
    vm->save();
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));
    // A short extra wait gives a second save time to show up if it had run.
    QTest::qWait(30);

    EXPECT_EQ(exporter.saved.size(), 1);
    EXPECT_EQ(dismissed.size(), 1);
    ASSERT_EQ(history.links.size(), 1);
    EXPECT_EQ(history.links[0].second, QUrl::fromLocalFile(exporter.saved[0]));
}

// A thumbnail closed while its save runs is gone from the screen, but the
// file written afterwards still belongs to its history item.
TEST_F(ViewModelTest, aSaveFinishingAfterTheThumbnailWasRemovedIsStillLinked)
{
    struct Case {
        const char *name;
        std::function<void(FloatingThumbnailViewModel &)> act;
    };
    const QList<Case> cases = {
        {"save", [](auto &vm) { vm.save(); }},
        {"save as", [](auto &vm) { vm.saveAs(); }},
        {"eviction", [](auto &vm) { vm.saveForEviction(); }},
    };
    // A 40 ms exporter delay keeps each save running when cleanup is called.
    exporter.delayMs = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        history.links.clear();
        exporter.saved.clear();
        auto vm = configured(Qt::red);
        // The item id is taken before the action, so the link is checked against the item the card
        // was recorded under.
        const QUuid item = history.items.last().id;
        c.act(*vm);
        vm->cleanup();
        ASSERT_TRUE(waitUntil([&] { return !exporter.saved.isEmpty(); }));
        QTest::qWait(10);
        ASSERT_EQ(history.links.size(), 1);
        EXPECT_EQ(history.links[0].first, item);
        EXPECT_EQ(history.links[0].second, QUrl::fromLocalFile(exporter.saved[0]));
    }

    // Removed before its record was written; the save ends after the record.
    history.links.clear();
    exporter.saved.clear();
    auto late = make();
    QCoro::Task<> recording = late->recordAndConfigure(capture(Qt::blue));
    late->save();
    late->cleanup();
    runTask(std::move(recording));
    ASSERT_TRUE(waitUntil([&] { return !exporter.saved.isEmpty(); }));
    QTest::qWait(10);
    ASSERT_EQ(history.links.size(), 1);
    EXPECT_EQ(history.links[0].first, history.items.last().id);
}

// What the program waits for before it ends: every running save, also of a
// thumbnail already removed, but no copy; a card made without the count
// counts nowhere.
TEST_F(ViewModelTest, theRunningSavesAreCountedUntilTheirFilesAreWritten)
{
    // Counts only work of the save kind in the shared running-work record.
    const auto saves = [this] { return running.count(RunningWork::Kind::save); };
    exporter.delayMs = 60;
    auto saved = configured(Qt::red);
    auto copied = configured(Qt::blue);
    auto evicted = configured(Qt::green);
    ASSERT_EQ(saves(), 0);

    saved->save();
    copied->copy();
    // The save and the eviction save are counted and the copy is not; cleanup of the saved card
    // does not drop its count.
    evicted->saveForEviction();
    saved->cleanup();
    EXPECT_EQ(saves(), 2);
    // Both counts go back to zero once the two files are written and linked.
    ASSERT_TRUE(waitUntil([&] { return saves() == 0; }));
    EXPECT_EQ(exporter.saved.size(), 2);
    EXPECT_EQ(history.links.size(), 2);
    // No work of the flow kind remains counted after the saves finish.
    EXPECT_EQ(running.count(RunningWork::Kind::flow), 0);

    // Without a running-work record the save counts nowhere, yet it still writes its file.
    ThumbnailServices uncounted = services();
    uncounted.running = nullptr;
    auto elsewhere = std::make_shared<FloatingThumbnailViewModel>(
        uncounted, [](const QUuid &) {}, [](const QUuid &, const QImage &) {});
    runTask(elsewhere->recordAndConfigure(capture(Qt::yellow)));
    elsewhere->save();
    EXPECT_EQ(saves(), 0);
    ASSERT_TRUE(waitUntil([&] { return exporter.saved.size() == 3; }));
}

TEST_F(ViewModelTest, aFailedSaveKeepsTheThumbnailWithAnError)
{
    struct Case {
        const char *name;
        std::function<void(FloatingThumbnailViewModel &)> act;
    };
    // Both save and save as must keep the card on a failed write.
    const QList<Case> cases = {
        {"save", [](auto &vm) { vm.save(); }},
        {"save as", [](auto &vm) { vm.saveAs(); }},
    };
    exporter.failSaves = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = configured(Qt::red);
        c.act(*vm);
        ASSERT_TRUE(waitUntil([&] { return !vm->errorMessage().isEmpty(); }));
        EXPECT_EQ(vm->errorMessage(), QStringLiteral("Failed to save: Permission denied"));
        EXPECT_TRUE(dismissed.isEmpty());
        EXPECT_FALSE(vm->image().isNull());
        // Once the failure is reported the card is no longer busy, so the user can act again.
        EXPECT_FALSE(vm->isBusy());
        EXPECT_TRUE(history.links.isEmpty());
    }
}

TEST_F(ViewModelTest, saveAsLinksTheChosenFileAndACancelStillEnds)
{
    auto vm = configured(Qt::red);
    // Save as links the file chosen through the fake exporter, whose path contains "chosen-", and
    // ends the card.
    vm->saveAs();
    ASSERT_TRUE(waitUntil([&] { return dismissed.size() == 1; }));
    ASSERT_EQ(history.links.size(), 1);
    EXPECT_TRUE(history.links[0].second.toLocalFile().contains(QStringLiteral("chosen-")));

    // A cancelled save as still ends the card but writes and links nothing.
    exporter.saveAsCancels = true;
    auto cancelled = configured(Qt::blue);
    cancelled->saveAs();
    ASSERT_TRUE(waitUntil([&] { return dismissed.size() == 2; }));
    EXPECT_EQ(exporter.saved.size(), 1);
    EXPECT_EQ(history.links.size(), 1);
}

TEST_F(ViewModelTest, copyPutsThePictureOnTheClipboardAndEnds)
{
    auto vm = configured(Qt::red);
    // The second copy is ignored: one clipboard picture and one dismissal.
    vm->copy();
    vm->copy();
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));
    QTest::qWait(30);
    ASSERT_EQ(exporter.copied.size(), 1);
    EXPECT_EQ(exporter.copied[0].pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(dismissed.size(), 1);
}

TEST_F(ViewModelTest, aFailedCopyKeepsTheThumbnail)
{
    // A failed copy reports an error and keeps the card.
    exporter.failCopy = true;
    auto vm = configured();
    vm->copy();
    ASSERT_TRUE(waitUntil([&] { return !vm->errorMessage().isEmpty(); }));
    EXPECT_TRUE(dismissed.isEmpty());
}

TEST_F(ViewModelTest, autoCopyOnArrival)
{
    // The automatic copy happens with and without history, and it ends neither card.
    settings.autoCopy = true;
    auto recorded = configured(Qt::red);
    history.enabled = false;
    auto unrecorded = configured(Qt::blue);
    ASSERT_TRUE(waitUntil([&] { return exporter.copied.size() == 2; }));
    EXPECT_EQ(exporter.copied[0].pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(exporter.copied[1].pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(dismissed.isEmpty());

    // With the setting off, nothing is copied even after a short wait.
    settings.autoCopy = false;
    auto quiet = configured(Qt::green);
    QTest::qWait(30);
    EXPECT_EQ(exporter.copied.size(), 2);
}

TEST_F(ViewModelTest, editHandsThePictureToTheEditorOnce)
{
    // Editing switches the state, stops the countdown and hands the picture over once, with the
    // card's id.
    settings.delay = 5;
    auto vm = configured(Qt::red);
    vm->edit();
    EXPECT_EQ(vm->thumbnailState(), ThumbnailState::editing);
    EXPECT_FALSE(vm->isCountingDown());
    ASSERT_EQ(editorRequests.size(), 1);
    EXPECT_EQ(editorRequests[0].first, vm->id());

    // A second edit does not hand the picture over again; it only brings the editor to the front.
    vm->edit();
    EXPECT_EQ(editorRequests.size(), 1);
    EXPECT_EQ(editor.broughtToFront, 1);
}

TEST_F(ViewModelTest, afterDoneDragAndSaveHandOutTheEditedPicture)
{
    settings.delay = 5;
    auto vm = configured(Qt::red);
    const QString recorded = vm->fileURL()->toLocalFile();
    vm->edit();
    // Done returns to the preview, restarts the full 5 s countdown and keeps the history id.
    vm->finishEditing(picture(Qt::yellow));

    EXPECT_EQ(vm->thumbnailState(), ThumbnailState::preview);
    EXPECT_TRUE(vm->isCountingDown());
    EXPECT_DOUBLE_EQ(vm->remainingTime(), 5);
    EXPECT_EQ(vm->historyId(), history.items[0].id);

    // Right after Done, a drag gets a separate file of the edited picture, not the recorded file.
    const auto dragged = dragFile(*vm);
    ASSERT_TRUE(dragged);
    EXPECT_NE(*dragged, recorded);
    EXPECT_EQ(centreColour(*dragged), QColor(Qt::yellow));

    // Save writes the edited picture, not the captured one.
    vm->save();
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));
    EXPECT_EQ(centreColour(exporter.saved[0]), QColor(Qt::yellow));
}

// Done replaces the recorded picture, so that the history's Open and Copy
// never hand out what the edit covered; the recorded file is then the
// card's file again. A replacement that fails leaves the card on its own
// picture.
TEST_F(ViewModelTest, doneMakesTheEditedPictureTheRecordedOne)
{
    auto vm = configured(Qt::red);
    const QString recorded = history.items[0].imagePath;
    vm->edit();
    vm->finishEditing(picture(Qt::yellow));
    // Once the recorded file has been replaced with the edit, it becomes the card's file and drag
    // file again.
    ASSERT_TRUE(waitUntil([&] { return vm->fileURL() == QUrl::fromLocalFile(recorded); }));
    EXPECT_EQ(history.replaced, QList<QUuid> {history.items[0].id});
    EXPECT_EQ(centreColour(recorded), QColor(Qt::yellow));
    EXPECT_EQ(dragFile(*vm), recorded);

    // When the replacement fails, the card drops its file URL and a drag writes the card's own
    // green picture.
    history.failReplace = true;
    vm->edit();
    vm->finishEditing(picture(Qt::green));
    ASSERT_TRUE(waitUntil([&] { return history.pending == 0; }));
    EXPECT_FALSE(vm->fileURL());
    EXPECT_EQ(centreColour(*dragFile(*vm)), QColor(Qt::green));
}

// The editor gives an unchanged picture back as the card handed it over:
// Done then changes nothing but the countdown. The card keeps its recorded
// file for a drag or a share, and the history is not written again.
TEST_F(ViewModelTest, doneWithThePictureTheCardHandedOverKeepsItsFileAndTheRecord)
{
    settings.delay = 5;
    auto vm = configured(Qt::red);
    const std::optional<QUrl> recorded = vm->fileURL();
    ASSERT_TRUE(recorded);
    vm->edit();
    ASSERT_EQ(editorRequests.size(), 1);
    // Hands back exactly the image the editor received, so the picture is unchanged.
    vm->finishEditing(editorRequests[0].second);
    EXPECT_EQ(vm->thumbnailState(), ThumbnailState::preview);
    EXPECT_TRUE(vm->isCountingDown());
    EXPECT_DOUBLE_EQ(vm->remainingTime(), 5);
    EXPECT_EQ(vm->fileURL(), recorded);
    EXPECT_EQ(dragFile(*vm), recorded->toLocalFile());
    // No history write is pending and nothing was replaced, while the card keeps its recorded
    // file.
    EXPECT_EQ(history.pending, 0);
    EXPECT_TRUE(history.replaced.isEmpty());
}

TEST_F(ViewModelTest, dragHandsOutTheSavedFileWhileItExists)
{
    auto vm = configured(Qt::red);
    // While the recorded file exists, a drag hands out that file itself.
    EXPECT_EQ(dragFile(*vm), vm->fileURL()->toLocalFile());

    QFile::remove(vm->fileURL()->toLocalFile());
    // Once the file is gone, the drag writes a new one in the format the settings ask for, here
    // JPEG, with a matching suffix.
    settings.jpeg = true;
    const auto written = dragFile(*vm);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(QImageReader(*written).format(), "jpeg");
}

TEST_F(ViewModelTest, shareTargets)
{
    using Target = ThumbnailSharing::Target;
    // Each share target acts on the recorded file path and sets no message and ends nothing.
    auto vm = configured(Qt::red);
    const QString path = vm->fileURL()->toLocalFile();

    vm->share(Target::openWithDefaultApplication);
    vm->share(Target::showInFileManager);
    vm->share(Target::copyFilePath);
    EXPECT_EQ(workspace.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
    EXPECT_EQ(workspace.revealed, QList<QString> {path});
    EXPECT_EQ(clipboard.text, path);
    EXPECT_TRUE(vm->errorMessage().isEmpty());
    EXPECT_TRUE(vm->noticeMessage().isEmpty());
    EXPECT_TRUE(dismissed.isEmpty());

    // A file written for the share outlives the program, in the cache.
    history.enabled = false;
    auto unsaved = configured(Qt::blue);
    unsaved->share(Target::copyFilePath);
    ASSERT_TRUE(waitUntil([&] { return clipboard.text != path; }));
    EXPECT_TRUE(clipboard.text.startsWith(files.folder() + QLatin1Char('/')));
    EXPECT_EQ(centreColour(clipboard.text), QColor(Qt::blue));
}

// A mail link cannot attach a file for certain, so the email share never
// claims it did: it says what it did.
TEST_F(ViewModelTest, emailSaysWhatItDid)
{
    struct Case {
        const char *name;
        // drafts decides whether the workspace opens the mail link, and reveals decides whether it
        // shows the file in the file manager.
        bool drafts;
        bool reveals;
        QString error;
        QString notice;
    };
    auto vm = configured(Qt::red);
    const QString path = vm->fileURL()->toLocalFile();
    const QList<Case> cases = {
        {"draft and folder", true, true, {},
            QStringLiteral("New email opened: attach the screenshot from the folder shown")},
        {"draft only", true, false, {}, QStringLiteral("New email opened: attach %1").arg(path)},
        {"folder only", false, true, QStringLiteral("No email program opened: the screenshot is in the folder shown"),
            {}},
        {"neither", false, false, QStringLiteral("Could not share the screenshot"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        workspace.opened.clear();
        workspace.revealed.clear();
        workspace.opens = c.drafts;
        workspace.reveals = c.reveals;
        // Every case opens a mailto link carrying the path as the attach value and reveals the
        // path; only the messages differ with what succeeded.
        vm->share(ThumbnailSharing::Target::email);
        ASSERT_EQ(workspace.opened.size(), 1);
        EXPECT_EQ(workspace.opened[0].scheme(), QStringLiteral("mailto"));
        // The query is decoded in full so the attachment compares exactly with the local path.
        EXPECT_EQ(QUrlQuery(workspace.opened[0]).queryItemValue(QStringLiteral("attach"), QUrl::FullyDecoded), path);
        EXPECT_EQ(workspace.revealed, QList<QString> {path});
        EXPECT_EQ(vm->errorMessage(), c.error);
        EXPECT_EQ(vm->noticeMessage(), c.notice);
    }
}

TEST_F(ViewModelTest, evictionSavesFirstAndRefusesToGoWhenTheSaveFails)
{
    auto vm = configured(Qt::red);
    exporter.failSaves = true;
    // A failed eviction save returns false, reports an error and keeps the picture, so the card is
    // not removed.
    EXPECT_FALSE(runTask(vm->saveForEviction()));
    EXPECT_FALSE(vm->errorMessage().isEmpty());
    EXPECT_FALSE(vm->image().isNull());

    exporter.failSaves = false;
    // A successful eviction save returns true and links the file, but it does not call the dismiss
    // callback.
    EXPECT_TRUE(runTask(vm->saveForEviction()));
    ASSERT_EQ(history.links.size(), 1);
    EXPECT_EQ(history.links[0].first, history.items[0].id);
    EXPECT_TRUE(dismissed.isEmpty());
}

} // namespace
} // namespace framelark::test

namespace framelark::test {
namespace {

TEST_F(ViewModelTest, theRealTimerCountsDownOnTheEventLoop)
{
    // Uses the real timer on the event loop: a 0.3 s delay ends with one save, within a 3 s wait.
    settings.delay = 0.3;
    ThumbnailServices s = services();
    s.makeTimer = &CountdownTimer::create;
    QList<QUuid> ended;
    auto vm = std::make_shared<FloatingThumbnailViewModel>(
        s, [&](const QUuid &id) { ended.append(id); }, [](const QUuid &, const QImage &) {});
    runTask(vm->recordAndConfigure(capture(Qt::red)));
    EXPECT_TRUE(vm->isCountingDown());
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 3000));
    EXPECT_EQ(exporter.saved.size(), 1);
}

} // namespace
} // namespace framelark::test

namespace framelark::test {
namespace {

TEST_F(ViewModelTest, filesForOtherProgramsNeverOverwriteEachOtherAndGoAwayLater)
{
    const auto first = files.write(picture(Qt::red));
    const auto second = files.write(picture(Qt::blue));
    ASSERT_TRUE(first && second);
    // Both writes share a file name, so distinct paths can only come from distinct folders.
    EXPECT_EQ(QFileInfo(*first).fileName(), QFileInfo(*second).fileName());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(QImageReader(*first).read().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(QImageReader(*second).read().pixelColor(1, 1), QColor(Qt::blue));

    // With a zero delay, the removal deletes the first file and its folder, while the second file
    // stays; so each file has a folder of its own.
    files.removeLater(*first, 0);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(*first); }));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*first).path()));
    EXPECT_TRUE(QFileInfo::exists(*second));
}

// Files handed to other programs stay after the program ends, in the user's
// cache; a later start removes those older than a day, and nothing else.
TEST_F(ViewModelTest, filesForOtherProgramsOutliveTheProgramForADay)
{
    // The default folder is a Framelark folder under XDG_CACHE_HOME.
    EXPECT_EQ(
        ThumbnailFileStore::defaultFolder(), qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Framelark"));

    const QString folder = QDir(cacheFolder.path()).filePath(QStringLiteral("later"));
    std::optional<QString> old, recent;
    {
        // A store in its own scope stands for an earlier run whose files stay behind after it is
        // gone.
        ThumbnailFileStore earlierRun(settings, folder);
        old = earlierRun.write(picture(Qt::red));
        recent = earlierRun.write(picture(Qt::blue));
    }
    ASSERT_TRUE(old && recent);
    EXPECT_TRUE(QFileInfo::exists(*old));
    // Not ours, though it sits in the same folder.
    const QString foreign = QDir(folder).filePath(QStringLiteral("notes"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    // Sets both the access and the modification time of a path back by the given hours, resolving
    // relative paths from the working directory; returns whether that worked.
    const auto age = [](const QString &path, int hours) {
        const timespec when[2] = {{time(nullptr) - hours * 3600, 0}, {time(nullptr) - hours * 3600, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0) == 0;
    };
    // Folders are aged: 25 hours is past a day and 23 hours is not.
    ASSERT_TRUE(age(QFileInfo(*old).path(), 25));
    ASSERT_TRUE(age(QFileInfo(*recent).path(), 23));
    ASSERT_TRUE(age(foreign, 48));

    // Building a store over the folder runs the sweep. It removes only the store's own folders
    // older than a day, so the 48-hour foreign folder stays.
    ThumbnailFileStore laterRun(settings, folder);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*old).path()));
    EXPECT_TRUE(QFileInfo::exists(*recent));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}

} // namespace
} // namespace framelark::test
