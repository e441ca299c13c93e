/*
 * Tests HistoryViewModel over the store and action callbacks of HistoryPanelFixture: f.record adds
 * a capture taken the given time before f.now, and f.actions gives the model callbacks whose paths
 * end up in f.copied, f.saved, f.edited and f.revealed. The model is filled by loadItems and then
 * follows the store's changes. It filters by date, mode and search text, groups items into dated
 * sections, queues thumbnail requests, moves the focus and reports failed actions through
 * actionFailed. Thumbnails and failing actions finish after the call, so several tests wait with
 * waitUntil.
 */
#include "HistoryPanelFixture.h"
#include "support/Gate.h"

#include "history/HistoryStorageService.h"

#include <QFile>
#include <QSignalSpy>

#include <qcorosignal.h>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;
using namespace std::chrono_literals;

TEST(HistoryViewModel, DateFiltersCountCalendarDaysAndWholeDaysBack)
{
    HistoryPanelFixture f;
    // Noon: yesterday 23:59 is 12 h 1 min back, today 00:01 is 11 h 59 min.
    const QUuid lateYesterday = f.record(12h + 1min);
    const QUuid earlyToday = f.record(11h + 59min);
    const QUuid sixDays = f.record(24h * 6);
    // Thirty days and a minute is just outside lastMonth while twenty-nine days is inside;
    // lastWeek likewise takes six days but neither of these.
    const QUuid monthAndAMinute = f.record(24h * 30 + 1min);
    const QUuid twentyNineDays = f.record(24h * 29);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    f.store.toggleFavorite(sixDays);
    model.loadItems();

    const struct {
        HistoryDateFilter filter;
        QList<QUuid> shown;
    } cases[] = {
        {HistoryDateFilter::today, {earlyToday}},
        {HistoryDateFilter::lastWeek, {sixDays, earlyToday, lateYesterday}},
        {HistoryDateFilter::lastMonth, {twentyNineDays, sixDays, earlyToday, lateYesterday}},
        {HistoryDateFilter::all, {twentyNineDays, monthAndAMinute, sixDays, earlyToday, lateYesterday}},
        {HistoryDateFilter::favorites, {sixDays}},
    };
    for (const auto &c : cases) {
        model.setDateFilter(c.filter);
        EXPECT_EQ(idsOf(model.filteredItems()), c.shown) << rawValue(c.filter).toStdString();
    }
}

TEST(HistoryViewModel, ModeAndSearchNarrowTogetherWithTheDateFilter)
{
    HistoryPanelFixture f;
    const QUuid region = f.record(1min);
    const QUuid text = f.record(2min, CaptureMode::ocr({0, 0, 10, 10}, 1));
    const QUuid window = f.record(3min, CaptureMode::window(7));
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    EXPECT_EQ(model.dateFilter(), HistoryDateFilter::all);
    EXPECT_FALSE(model.modeFilter());
    EXPECT_TRUE(model.searchText().isEmpty());

    // The search matches the mode's name, which only the OCR capture has.
    model.setSearchText("OCR");
    EXPECT_EQ(idsOf(model.filteredItems()), QList<QUuid>({text}));
    // A single space is not trimmed away, and it matches nothing.
    model.setSearchText(" ");
    EXPECT_TRUE(model.filteredItems().isEmpty());
    // Part of an id finds its item; "png" finds them all.
    model.setSearchText(HistoryItem::idText(window).left(8).toLower());
    EXPECT_EQ(idsOf(model.filteredItems()), QList<QUuid>({window}));
    model.setSearchText("png");
    EXPECT_EQ(model.filteredItems().size(), 3);

    model.setModeFilter(HistoryCaptureMode::region);
    // The capture recorded without a mode is the only region one.
    EXPECT_EQ(idsOf(model.filteredItems()), QList<QUuid>({region}));
    model.setModeFilter(std::nullopt);
    model.setSearchText("win");
    // The window capture matches "win" but is not a favourite yet, so nothing shows.
    model.setDateFilter(HistoryDateFilter::favorites);
    EXPECT_TRUE(model.filteredItems().isEmpty());
    // Favouriting through the model updates the filtered list without loadItems.
    model.toggleFavorite(*f.store.item(window));
    EXPECT_EQ(idsOf(model.filteredItems()), QList<QUuid>({window}));
}

TEST(HistoryViewModel, SectionsTakeEachItemIntoTheFirstThatFits)
{
    HistoryPanelFixture f;
    const QUuid older = f.record(24h * 40);
    const QUuid month = f.record(24h * 10);
    const QUuid week = f.record(24h * 3);
    const QUuid yesterday = f.record(24h); // also within the week
    const QUuid today = f.record(1h);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    QStringList titles;
    QList<QList<QUuid>> members;
    for (const HistoryDateGroup &group : model.groupedItems()) {
        titles << group.title;
        members << idsOf(group.items);
    }
    // Each item lands in one section only: yesterday's goes to Yesterday although This Week would
    // also fit.
    EXPECT_EQ(titles, QStringList({"Today", "Yesterday", "This Week", "This Month", "Older"}));
    EXPECT_EQ(members, (QList<QList<QUuid>> {{today}, {yesterday}, {week}, {month}, {older}}));

    model.setModeFilter(HistoryCaptureMode::region);
    f.store.deleteItem(month);
    f.store.deleteItem(week);
    f.store.deleteItem(yesterday);
    model.loadItems();
    titles.clear();
    for (const HistoryDateGroup &group : model.groupedItems())
        titles << group.title;
    // Sections with no items are left out, not shown empty.
    EXPECT_EQ(titles, QStringList({"Today", "Older"}));
}

TEST(HistoryViewModel, SectionsAndDateFiltersFollowTheClockPastMidnight)
{
    HistoryPanelFixture f;
    // Thirty seconds before midnight.
    f.now = QDateTime(QDate(2026, 3, 11), QTime(23, 59, 30));
    const QUuid lateToday = f.record(9min + 30s);
    // Seven days less thirty seconds back is exactly the start of the sixth day before today,
    // inside lastWeek.
    const QUuid almostAWeek = f.record(24h * 7 - 30s);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    model.setDateFilter(HistoryDateFilter::lastWeek);
    ASSERT_EQ(model.groupedItems().size(), 2);
    EXPECT_EQ(model.groupedItems()[0].title, "Today");
    EXPECT_EQ(idsOf(model.filteredItems()), QList<QUuid>({almostAWeek, lateToday}));

    // Seventy seconds on, with no other change: a new day.
    f.now = f.now.addSecs(70);
    // groupedItems and filteredItems read f.now at each call, so the day turns without a reload.
    const QList<HistoryDateGroup> groups = model.groupedItems();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].title, "Yesterday");
    // Now seven days and forty seconds back, almostAWeek leaves lastWeek, and lateToday falls into
    // Yesterday.
    EXPECT_EQ(idsOf(model.filteredItems()), QList<QUuid>({lateToday}));
}

TEST(HistoryViewModel, TheThumbnailsAskedForLastAreMadeFirst)
{
    HistoryPanelFixture f;
    QList<HistoryItem> items;
    for (int i = 0; i < 5; ++i)
        items << *f.store.item(f.record(std::chrono::minutes(i + 1)));
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    QList<QUuid> arrived;
    QObject::connect(&model, &HistoryViewModel::thumbnailReady, [&](const QUuid &id) { arrived << id; });

    // The first two go to the store at once; of the rest, the one asked for
    // again is wanted most, then the latest.
    for (const HistoryItem &item : items)
        model.thumbnail(item);
    // Asking again for items[2], still queued, moves it to the front of the queue.
    model.thumbnail(items[2]);
    ASSERT_TRUE(waitUntil([&] { return arrived.size() == 5; }));
    // Items 0 and 1 went out at once; of 2, 3 and 4, the repeated 2 comes first, then 4 as the
    // latest request, then 3.
    EXPECT_EQ(arrived, QList<QUuid>({items[0].id, items[1].id, items[2].id, items[4].id, items[3].id}));
}

TEST(HistoryViewModel, FocusWrapsAndADeletedFocusPassesToTheNeighbour)
{
    HistoryPanelFixture f;
    const QUuid c = f.record(3min);
    const QUuid b = f.record(2min);
    const QUuid a = f.record(1min);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    // The last one recorded comes first.
    ASSERT_EQ(idsOf(model.filteredItems()), QList<QUuid>({a, b, c}));

    // With no focus, next starts at the first item and previous at the last.
    model.moveFocusToNext();
    EXPECT_EQ(model.focusedItemId(), a);
    model.moveFocusToPrevious();
    // Previous from the first wraps round to the last.
    EXPECT_EQ(model.focusedItemId(), c);
    model.moveFocusToNext();
    EXPECT_EQ(model.focusedItemId(), a);
    model.setFocusedItemId(std::nullopt);
    model.moveFocusToPrevious();
    EXPECT_EQ(model.focusedItemId(), c);

    // The last one deleted: the previous takes the focus.
    model.deleteFocusedItem();
    EXPECT_EQ(model.focusedItemId(), b);
    EXPECT_FALSE(f.store.item(c));
    // Deleting the first passes the focus to b, which takes its place.
    model.setFocusedItemId(a);
    model.deleteFocusedItem();
    EXPECT_EQ(model.focusedItemId(), b);
    model.deleteFocusedItem();
    // The last item deleted leaves no focus, and moving it finds nothing.
    EXPECT_EQ(model.focusedItemId(), std::nullopt);
    EXPECT_TRUE(f.store.items().isEmpty());
    model.moveFocusToNext();
    EXPECT_EQ(model.focusedItemId(), std::nullopt);
}

TEST(HistoryViewModel, DeletingLeavesTheFocusOrEndsTheSelectionAsEachSays)
{
    HistoryPanelFixture f;
    const QUuid a = f.record(1min);
    const QUuid b = f.record(2min);
    const QUuid c = f.record(3min);
    const QUuid d = f.record(4min);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();

    model.setFocusedItemId(a);
    model.deleteItem(*f.store.item(a));
    // Deleting an item directly leaves focusedItemId as it was, now naming no item.
    EXPECT_EQ(model.focusedItemId(), a);
    EXPECT_FALSE(model.focusedItem());

    model.setSelectionMode(true);
    model.setSelectedIds({b, c, d});
    model.deleteSelected();
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(f.store.items().isEmpty());
    EXPECT_TRUE(model.selectedIds().isEmpty());
    // Deleting the selection also ends selection mode.
    EXPECT_FALSE(model.isSelectionMode());
}

TEST(HistoryViewModel, ActionsGetTheItemsImageFileAndSaveAsChangesNothing)
{
    HistoryPanelFixture f;
    const QUuid id = f.record(1min);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    const HistoryItem item = *f.store.item(id);
    // The item's PNG exists, so imagePath has a value.
    const QString path = *f.store.imagePath(item);
    model.copyItem(item);
    model.saveAs(item);
    model.openInEditor(item);
    model.reveal(item);
    EXPECT_EQ(f.copied, QStringList({path}));
    EXPECT_EQ(f.saved, QStringList({path}));
    EXPECT_EQ(f.edited, QStringList({path}));
    EXPECT_EQ(f.revealed, QStringList({path}));
    // saveAs hands the path to the action and does not itself set savedTo.
    EXPECT_EQ(f.store.item(id)->savedTo, std::nullopt);

    model.setFocusedItemId(id);
    model.openFocusedItemInEditor();
    // The focused-item call uses the same editor action.
    EXPECT_EQ(f.edited.size(), 2);
}

TEST(HistoryViewModel, ThumbnailsAreMadeOnceAndNeverForAnItemDeletedMeanwhile)
{
    HistoryPanelFixture f;
    const QUuid kept = f.record(1min, CaptureMode::region({0, 0, 100, 50}, 1), testImage(100, 50));
    const QUuid gone = f.record(2min);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    QSignalSpy ready(&model, &HistoryViewModel::thumbnailReady);

    const HistoryItem keptItem = *f.store.item(kept);
    // Null means not ready yet; the request is queued.
    EXPECT_TRUE(model.thumbnail(keptItem).isNull());
    EXPECT_TRUE(model.thumbnail(keptItem).isNull()); // asked again while in the making
    model.thumbnail(*f.store.item(gone));
    // Deleted after its thumbnail was requested.
    model.deleteItem(*f.store.item(gone));
    ASSERT_TRUE(waitUntil([&] { return model.hasThumbnail(kept); }));
    const QImage thumb = model.thumbnail(keptItem);
    // A 100 x 50 picture fitted into 200 x 150 points is 200 x 100.
    EXPECT_EQ(thumb.deviceIndependentSize().toSize(), QSize(200, 100));
    // Waits out the whole timeout so late thumbnailReady signals are counted: one signal means no
    // second thumbnail for kept and none for gone.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_FALSE(model.hasThumbnail(gone));
    // A HistoryItem built from the id alone is enough for thumbnailPath.
    EXPECT_FALSE(QFile::exists(f.store.thumbnailPath(HistoryItem {gone})));

    // A new model reads the file the first one left.
    HistoryViewModel again(f.store, f.actions());
    again.loadItems();
    again.thumbnail(keptItem);
    ASSERT_TRUE(waitUntil([&] { return again.hasThumbnail(kept); }));
}

TEST(HistoryViewModel, FollowsTheStoreKeepingTheFocusAndTheSelection)
{
    HistoryPanelFixture f;
    const QUuid b = f.record(2min);
    const QUuid a = f.record(1min);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    model.setFocusedItemId(a);
    model.setSelectionMode(true);
    model.setSelectedIds({a, b});
    QSignalSpy changed(&model, &HistoryViewModel::changed);

    // A capture taken while the panel is open.
    const QUuid c = f.record(0s);
    EXPECT_EQ(idsOf(model.filteredItems()), QList<QUuid>({c, a, b}));
    EXPECT_EQ(model.focusedItemId(), a);
    EXPECT_EQ(model.selectedIds(), QSet<QUuid>({a, b}));
    EXPECT_GE(changed.size(), 1);

    // Deleted elsewhere: it leaves the list and the selection.
    f.store.deleteItem(b);
    EXPECT_EQ(idsOf(model.items()), QList<QUuid>({c, a}));
    EXPECT_EQ(model.selectedIds(), QSet<QUuid>({a}));

    // Cleared from Preferences: nothing is left to open.
    f.store.clearAll();
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(model.selectedIds().isEmpty());
    EXPECT_FALSE(model.focusedItem());
    model.openFocusedItemInEditor();
    EXPECT_TRUE(f.edited.isEmpty());
}

TEST(HistoryViewModel, AMissingOrUnreadablePictureSaysSoInsteadOfWaiting)
{
    HistoryPanelFixture f;
    const QUuid damaged = f.record(2min);
    const QUuid missing = f.record(1min);
    // Overwritten with text so decoding fails, while the other picture is removed outright.
    writeFile(*f.store.imagePath(*f.store.item(damaged)), "not a picture");
    QFile::remove(*f.store.imagePath(*f.store.item(missing)));
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    QStringList failures;
    QObject::connect(&model, &HistoryViewModel::actionFailed, [&](const QString &message) { failures << message; });

    // Both thumbnails fail once, and the cells stop waiting for them.
    for (const HistoryItem &item : model.items())
        model.thumbnail(item);
    // A failed thumbnail marks the picture unusable, so the grid stops waiting for it.
    ASSERT_TRUE(waitUntil([&] { return model.isPictureUnusable(damaged) && model.isPictureUnusable(missing); }));
    // An unusable picture gives no thumbnail, and nothing new is requested.
    EXPECT_TRUE(model.thumbnail(*f.store.item(missing)).isNull());

    const HistoryItem gone = *f.store.item(missing);
    model.openInEditor(gone);
    model.copyItem(gone);
    model.saveAs(gone);
    model.reveal(gone);
    const HistoryItem unreadable = *f.store.item(damaged);
    model.setFocusedItemId(damaged);
    model.openFocusedItemInEditor();
    // A missing picture and an unreadable one are worded differently, and each message begins with
    // the action that failed.
    EXPECT_EQ(failures,
        QStringList({
            "Cannot open the screenshot in the editor: its picture is missing from the history folder.",
            "Cannot copy the screenshot: its picture is missing from the history folder.",
            "Cannot save the screenshot: its picture is missing from the history folder.",
            "Cannot show the screenshot in its folder: its picture is missing from the history folder.",
            "Cannot open the screenshot in the editor: its picture cannot be read.",
        }));
    // None of the action callbacks ran.
    EXPECT_TRUE(f.edited.isEmpty() && f.copied.isEmpty() && f.saved.isEmpty() && f.revealed.isEmpty());
    Q_UNUSED(unreadable);
}

TEST(HistoryViewModel, AnActionThatCannotReadThePictureSaysSo)
{
    HistoryPanelFixture f;
    const QUuid id = f.record(1min);
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    QStringList failures;
    QObject::connect(&model, &HistoryViewModel::actionFailed, [&](const QString &message) { failures << message; });
    // From here the fixture's actions report an unreadable picture after running.
    f.answer = HistoryViewModel::Outcome::unreadablePicture();
    model.openInEditor(*f.store.item(id));
    // The editor action did run; the failure comes from its outcome.
    EXPECT_EQ(f.edited.size(), 1);
    EXPECT_EQ(failures, QStringList({"Cannot open the screenshot in the editor: its picture cannot be read."}));
    // That outcome also marks the picture unusable for later actions.
    EXPECT_TRUE(model.isPictureUnusable(id));
}

namespace {

// gate is taken by reference and must outlive the coroutine; reason is taken by value, so it lives
// in the coroutine frame after the caller returns.
QCoro::Task<HistoryViewModel::Outcome> failingWhenOpened(Gate &gate, QString reason)
{
    // Suspends until Gate::opened is emitted, so the failure arrives only after gate.open().
    co_await qCoro(&gate, &Gate::opened);
    co_return HistoryViewModel::Outcome::failure(reason);
}

} // namespace

// The actions end on their own, after the call: a failure is shown in the
// panel as the action words it (the reason first, as a card's save tells
// it), and one that comes after the panel closed is still told.
TEST(HistoryViewModel, AnActionThatFailsLaterIsToldInThePanelOrAfterItClosed)
{
    HistoryPanelFixture f;
    const QUuid id = f.record(1min);
    Gate gate;
    // The reason is shown unchanged as the panel's message.
    const QString reason = "Failed to save: Permission denied: could not write \u201C/read-only/shot.png\u201D";
    HistoryViewModel::Actions actions = f.actions();
    // Replaces only saveAs; the other actions stay the fixture's.
    actions.saveAs = [&gate, reason](QString) { return failingWhenOpened(gate, reason); };
    auto model = std::make_unique<HistoryViewModel>(f.store, actions);
    model->loadItems();
    QStringList failures;
    QObject::connect(
        model.get(), &HistoryViewModel::actionFailed, [&](const QString &message) { failures << message; });

    model->saveAs(*f.store.item(id));
    // The failure is not known when saveAs returns.
    EXPECT_TRUE(failures.isEmpty());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList({reason}));
    // The picture itself is fine: the next action may use it.
    EXPECT_FALSE(model->isPictureUnusable(id));

    model->saveAs(*f.store.item(id));
    // Destroyed while the second save waits, so its failure goes to f.toldAfterClosing instead of
    // actionFailed.
    model.reset();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !f.toldAfterClosing.isEmpty(); }));
    // The connection saw nothing more once the model was gone.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(f.toldAfterClosing, QStringList({reason}));
}

TEST(HistoryViewModel, ShowInFolderShowsTheSavedFileWhileItExists)
{
    HistoryPanelFixture f;
    const QUuid id = f.record(1min);
    const QString saved = testTempDir() + "/Desktop-copy.png";
    writeFile(saved, "png");
    // savedTo names a file outside the store.
    f.store.updateSavedTo(id, QUrl::fromLocalFile(saved));
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    model.reveal(*f.store.item(id));
    QFile::remove(saved);
    // With the saved file removed, reveal falls back to the store's own PNG.
    model.reveal(*f.store.item(id));
    EXPECT_EQ(f.revealed, QStringList({saved, *f.store.imagePath(*f.store.item(id))}));
}

// A picture the editor sent back replaces a capture's while the panel is
// open: the grid is told, and the thumbnail it asks for next is the new
// picture's, also when the old one was still being made.
TEST(HistoryViewModel, AReplacedPictureGetsItsNewThumbnail)
{
    HistoryPanelFixture f;
    const QUuid id = f.record(1min, CaptureMode::region({0, 0, 100, 50}, 1), testImage(100, 50));
    HistoryViewModel model(f.store, f.actions());
    model.loadItems();
    const HistoryItem item = *f.store.item(id);
    model.thumbnail(item);
    // A thumbnail is cached first, so the replacement must discard it.
    ASSERT_TRUE(waitUntil([&] { return model.hasThumbnail(id); }));
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    const auto redThumbnail = [&] {
        const QImage shown = model.thumbnail(item);
        // The shown thumbnail counts as the new picture when that pixel is strongly red with
        // little green.
        return !shown.isNull() && qRed(shown.pixel(20, 20)) > 200 && qGreen(shown.pixel(20, 20)) < 60;
    };

    QSignalSpy ready(&model, &HistoryViewModel::thumbnailReady);
    ASSERT_TRUE(runTask(f.store.replaceImage(id, red)));
    // thumbnailReady fires once during the replacement and the cached thumbnail is dropped, so the
    // grid asks again and gets the new one.
    EXPECT_EQ(ready.count(), 1);
    EXPECT_FALSE(model.hasThumbnail(id));
    EXPECT_TRUE(waitUntil(redThumbnail));

    // Replaced again while another panel's thumbnail is in the making: that
    // panel too ends with the new picture.
    HistoryViewModel other(f.store, f.actions());
    other.loadItems();
    other.thumbnail(item);
    QImage blue = red;
    blue.fill(Qt::blue);
    ASSERT_TRUE(runTask(f.store.replaceImage(id, blue)));
    EXPECT_TRUE(waitUntil([&] {
        const QImage shown = other.thumbnail(item);
        // The other panel's thumbnail, asked for before this replacement, ends up blue.
        return !shown.isNull() && qBlue(shown.pixel(20, 20)) > 200;
    }));
}
