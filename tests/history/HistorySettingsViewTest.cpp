/*
 * Tests the history settings page: its history switch, retention stepper, clear button, disk-usage
 * label and read-only note, all bound to ExportSettings and a HistoryStorageService. Fixture backs
 * the settings with an INI file in a temporary folder and gives the page a fresh store.
 * StoredRetention first writes a raw retention value into that file, then records captures of
 * known ages and one 400-day-old favourite. Each step can then be checked against the ages that
 * are left. Confirmation dialogs are reached through the page's accessors and answered by clicking
 * buttons or pressing keys. Waits poll until the page has dropped the dialog.
 */
#include "HistoryTestSupport.h"

#include "history/ByteCountText.h"
#include "history/HistoryCleanupService.h"
#include "history/HistorySettingsView.h"

#include "platform/SettingsWriter.h"
#include "settings/ExportSettings.h"
#include "settings/Stepper.h"
#include "support/TestSupport.h"
#include "support/UnwritableFolder.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace framelark;

namespace {

// Member order matters: the folder exists before the settings file path is taken from it, the file
// exists before ExportSettings takes its address, and both settings and store exist before the
// page.
struct Fixture {
    QTemporaryDir dir;
    SettingsWriter settingsFile {dir.filePath("Framelark.conf"), QSettings::IniFormat};
    ExportSettings settings {&settingsFile};
    HistoryStorageService store {test::storeOptions(test::freshStoreRoot())};
    HistorySettingsView page {settings, store};
};

} // namespace

TEST(HistorySettingsView, TheSwitchTurnsRecordingOnAndOff)
{
    Fixture f;
    EXPECT_TRUE(f.page.historySwitch()->isChecked());
    EXPECT_EQ(f.page.historySwitch()->text(), "Enable Screenshot History");
    // A click writes the setting at once.
    f.page.historySwitch()->click();
    EXPECT_FALSE(f.settings.historyEnabled());
    // A change made to the settings elsewhere is reflected back on the switch.
    f.settings.setHistoryEnabled(true);
    EXPECT_TRUE(f.page.historySwitch()->isChecked());
}

TEST(HistorySettingsView, TheStepperMovesBySevenDaysFromSevenToNinetyThenToForever)
{
    Fixture f;
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 30 days");
    QList<qint64> up;
    for (int i = 0; i < 11; ++i) {
        f.page.retentionStepper()->upButton()->click();
        up << f.settings.historyRetentionDays();
    }
    // From 30 upward by 7 up to 86, then capped at 90, then 0 for keep forever, where further
    // steps stay.
    EXPECT_EQ(up, QList<qint64>({37, 44, 51, 58, 65, 72, 79, 86, 90, 0, 0}));
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep forever");

    QList<qint64> down;
    for (int i = 0; i < 16; ++i) {
        f.page.retentionStepper()->downButton()->click();
        down << f.settings.historyRetentionDays();
    }
    // Down from forever starts at 90, falls by 7 to 13, then stops at the floor of 7.
    EXPECT_EQ(down, QList<qint64>({90, 83, 76, 69, 62, 55, 48, 41, 34, 27, 20, 13, 7, 7, 7, 7}));
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 7 days");
    // The store has no captures, so no shorter period has anything to delete and no question is
    // asked.
    EXPECT_EQ(f.page.retentionConfirmation(), nullptr);
}

// A retention of 0 or less, written into the settings file by hand, keeps
// every capture and says so; it is never read as the shortest period.
TEST(HistorySettingsView, ARetentionOfZeroOrLessKeepsEveryCapture)
{
    for (const char *stored : {"0", "-5"}) {
        SCOPED_TRACE(stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("Framelark.conf");
        // The value is written as a raw INI line, as a hand edit would be, before ExportSettings
        // reads the file.
        test::writeFile(path, QByteArray("[General]\nhistoryRetentionDays=") + stored + "\n");
        SettingsWriter settingsFile {path, QSettings::IniFormat};
        ExportSettings settings {&settingsFile};
        HistoryStorageService store {test::storeOptions(test::freshStoreRoot())};
        const QDateTime now = QDateTime::currentDateTime();
        for (int daysAgo : {1, 10, 100})
            ASSERT_TRUE(test::runTask(store.addItem(test::testImage(), now.addDays(-daysAgo), CaptureMode::fullscreen(1), {})));

        // Zero captures deleted, although two are older than any period the stepper offers.
        EXPECT_EQ(HistoryCleanupService::cleanupExpiredItems(store, settings.historyRetentionDays()), 0);
        EXPECT_EQ(store.items().size(), 3);
        ASSERT_TRUE(settings.flush());
        // After the flush the file holds 0 in both cases, so a stored −5 is rewritten as 0.
        EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("historyRetentionDays").toLongLong(), 0);

        HistorySettingsView page {settings, store};
        EXPECT_EQ(page.retentionLabel()->text(), "Keep forever");
    }
}

namespace {

// Captures of these ages, in days, one of the oldest a favourite.
const QList<int> capturesDaysAgo = {1, 10, 20, 40, 100, 400};

struct StoredRetention {
    QTemporaryDir dir;
    // Declared after dir, so the folder exists when the path is taken from it.
    QString path = dir.filePath("Framelark.conf");
    SettingsWriter settingsFile {path, QSettings::IniFormat};
    // Built in the constructor only after the hand-written file is in place, so ExportSettings
    // reads that value.
    std::unique_ptr<ExportSettings> settings;
    HistoryStorageService store {test::storeOptions(test::freshStoreRoot())};
    std::unique_ptr<HistorySettingsView> page;
    QList<QUuid> ids;

    explicit StoredRetention(const QByteArray &stored)
    {
        test::writeFile(path, "[General]\nhistoryRetentionDays=" + stored + "\n");
        settings = std::make_unique<ExportSettings>(&settingsFile);
        const QDateTime now = QDateTime::currentDateTime();
        for (int daysAgo : capturesDaysAgo)
            ids << *test::runTask(
                store.addItem(test::testImage(), now.addDays(-daysAgo).addSecs(-60), CaptureMode::fullscreen(1), {}));
        // The favourite is also 400 days old and goes last in ids; a period that lets the 400-day
        // capture go must keep it.
        const std::optional<QUuid> favourite
            = test::runTask(store.addItem(test::testImage(), now.addDays(-400), CaptureMode::fullscreen(1), {}));
        store.toggleFavorite(*favourite);
        ids << *favourite;
        page = std::make_unique<HistorySettingsView>(*settings, store);
    }

    // The ages of the captures still in the store, oldest last.
    QList<int> agesLeft() const
    {
        QList<int> ages;
        for (qsizetype i = 0; i < capturesDaysAgo.size(); ++i)
            if (store.item(ids[i]))
                ages << capturesDaysAgo[i];
        return ages;
    }
    qint64 storedDays() const
    {
        // The settings write off the main thread: what they were given first.
        EXPECT_TRUE(settings->flush());
        // Reads the file through a separate QSettings, so it shows what was actually written.
        return QSettings(path, QSettings::IniFormat).value("historyRetentionDays").toLongLong();
    }
    QPushButton *answer(const QString &text) const
    {
        for (QAbstractButton *button : page->retentionConfirmation()->buttons())
            if (button->text() == text)
                return qobject_cast<QPushButton *>(button);
        return nullptr;
    }
};

} // namespace

// From every value the settings file can hold, those the page sets and hand
// edits alike, one step either way: a longer period (for ever the longest)
// is kept at once and deletes nothing; a shorter one that lets captures go
// says how many and deletes nothing until the user agrees, and then exactly
// those, favourites kept.
TEST(HistorySettingsView, AStepDeletesOnlyWhatTheUserAgreedToAfterSayingHowMany)
{
    struct Case {
        QByteArray stored;
        const char *label;
        bool up;
        qint64 next;
        // The captures the shorter period lets go; none asks nothing.
        QList<int> deletes;
    };
    // Some worked cases follow. A stored 3 shows as 7 days and steps up to 14, not 10. An
    // unparsable "week" reads as 30. 86 steps up to the cap of 90. 365 steps up to forever and
    // down to 90. Forever steps down to 90, which lets the 100- and 400-day captures go.
    const QList<Case> cases = {
        {"0", "Keep forever", true, 0, {}},
        {"0", "Keep forever", false, 90, {100, 400}},
        {"-5", "Keep forever", true, 0, {}},
        {"-5", "Keep forever", false, 90, {100, 400}},
        {"3", "Keep for 7 days", true, 14, {}},
        {"3", "Keep for 7 days", false, 7, {}},
        {"7", "Keep for 7 days", true, 14, {}},
        {"7", "Keep for 7 days", false, 7, {}},
        {"30", "Keep for 30 days", true, 37, {}},
        {"30", "Keep for 30 days", false, 23, {40, 100, 400}},
        {"week", "Keep for 30 days", false, 23, {40, 100, 400}},
        {"86", "Keep for 86 days", true, 90, {}},
        {"90", "Keep for 90 days", true, 0, {}},
        {"90", "Keep for 90 days", false, 83, {100, 400}},
        {"365", "Keep for 365 days", true, 0, {}},
        {"365", "Keep for 365 days", false, 90, {100, 400}},
        {"100000000000", "Keep for 100000000000 days", true, 0, {}},
        {"100000000000", "Keep for 100000000000 days", false, 90, {100, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + (c.up ? " up" : " down"));
        StoredRetention f(c.stored);
        const qint64 before = f.settings->historyRetentionDays();
        EXPECT_EQ(f.page->retentionLabel()->text(), c.label);
        Stepper *stepper = f.page->retentionStepper();
        auto step = [&] { (c.up ? stepper->upButton() : stepper->downButton())->click(); };

        step();
        // No capture would be lost, so the new period is applied at once and no question is asked.
        if (c.deletes.isEmpty()) {
            EXPECT_EQ(f.page->retentionConfirmation(), nullptr);
            EXPECT_EQ(f.settings->historyRetentionDays(), c.next);
            EXPECT_EQ(f.agesLeft(), capturesDaysAgo);
            continue;
        }
        // Asked, saying how many; nothing changed meanwhile.
        ASSERT_NE(f.page->retentionConfirmation(), nullptr);
        const QString count = QString::number(c.deletes.size());
        EXPECT_EQ(f.page->retentionConfirmation()->text(), "Delete " + count + " Screenshots?");
        EXPECT_TRUE(f.page->retentionConfirmation()->informativeText().contains(
            "Keeping screenshots for " + QString::number(c.next) + " days deletes " + count + " screenshots"))
            << f.page->retentionConfirmation()->informativeText().toStdString();
        // While the question is open, the period and the captures are unchanged.
        EXPECT_EQ(f.settings->historyRetentionDays(), before);
        EXPECT_EQ(f.agesLeft(), capturesDaysAgo);

        // Cancel keeps the period and every capture.
        f.answer("Cancel")->click();
        ASSERT_TRUE(test::waitUntil([&] { return f.page->retentionConfirmation() == nullptr; }));
        EXPECT_EQ(f.settings->historyRetentionDays(), before);
        EXPECT_EQ(f.page->retentionLabel()->text(), c.label);
        EXPECT_EQ(f.agesLeft(), capturesDaysAgo);
        EXPECT_TRUE(stepper->isEnabled());

        // Delete keeps the period and deletes what it said, the favourite
        // aside.
        step();
        ASSERT_NE(f.page->retentionConfirmation(), nullptr);
        f.answer("Delete")->click();
        ASSERT_TRUE(test::waitUntil([&] { return f.page->retentionConfirmation() == nullptr; }));
        EXPECT_EQ(f.settings->historyRetentionDays(), c.next);
        // The new period also reaches the file, not just the in-memory settings.
        EXPECT_EQ(f.storedDays(), c.next);
        QList<int> kept = capturesDaysAgo;
        kept.removeIf([&](int age) { return c.deletes.contains(age); });
        EXPECT_EQ(f.agesLeft(), kept);
        // The favourite survives, though it is as old as the 400-day capture that was deleted.
        EXPECT_TRUE(f.store.item(f.ids.last()));
    }
}

// A step taken by keys keeps the keyboard on its button once the question
// it raised is answered by keys, whatever the answer, so the next key steps
// on from there, its focus ring showing.
TEST(HistorySettingsView, AStepByKeysKeepsTheKeyboardOnItsButtonAfterTheQuestion)
{
    // Keys go where the question has its keyboard.
    const auto press = [](QWidget *window, Qt::Key key) {
        // Falls back to the window itself when nothing in it has focus.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key);
    };
    const struct {
        const char *answer;
        QList<Qt::Key> keys;
        qint64 daysKept;
    } answers[] = {
        {"Escape", {Qt::Key_Escape}, 30},
        {"Return", {Qt::Key_Return}, 30},
        {"Tab to Delete, Space", {Qt::Key_Tab, Qt::Key_Space}, 23},
    };
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer.answer);
        StoredRetention f("30");
        f.page->show();
        f.page->activateWindow();
        ASSERT_TRUE(test::windowActive(f.page.get()));
        QToolButton *down = f.page->retentionStepper()->downButton();
        // Tabs at most 20 times until the down button has focus.
        for (int tab = 0; tab < 20 && f.page->focusWidget() != down; ++tab)
            press(f.page.get(), Qt::Key_Tab);
        ASSERT_EQ(f.page->focusWidget(), down);

        // Space presses the focused down button; 30 down to 23 would let captures go, so the
        // question opens.
        press(f.page.get(), Qt::Key_Space);
        QMessageBox *question = f.page->retentionConfirmation();
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(test::windowExposed(question));
        for (Qt::Key key : answer.keys)
            press(question, key);
        ASSERT_TRUE(test::waitUntil([&] { return f.page->retentionConfirmation() == nullptr; }));
        EXPECT_EQ(f.settings->historyRetentionDays(), answer.daysKept);
        EXPECT_EQ(f.page->focusWidget(), down);
        // Qt sets this attribute when focus was last moved by keyboard, which is what makes the
        // style draw the focus ring.
        EXPECT_TRUE(f.page->testAttribute(Qt::WA_KeyboardFocusChange));
    }
}

TEST(HistorySettingsView, OneCaptureToDeleteIsAskedAboutInTheSingular)
{
    StoredRetention f("100");
    // ids[5] is the 400-day capture. Without it, stepping 100 down to 90 lets only the 100-day one
    // go, as the favourite stays.
    f.store.deleteItem(f.ids[5]);
    f.page->retentionStepper()->downButton()->click();
    ASSERT_NE(f.page->retentionConfirmation(), nullptr);
    EXPECT_EQ(f.page->retentionConfirmation()->text(), "Delete 1 Screenshot?");
    EXPECT_TRUE(f.page->retentionConfirmation()->informativeText().startsWith(
        "Keeping screenshots for 90 days deletes 1 screenshot taken before then."))
        << f.page->retentionConfirmation()->informativeText().toStdString();
    f.answer("Delete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return f.page->retentionConfirmation() == nullptr; }));
    EXPECT_EQ(f.agesLeft(), QList<int>({1, 10, 20, 40}));
}

// An index that could not be read leaves the list empty, but the captures
// may all be there still: the page says so, why and where, as the history
// panel does, and offers no clearing. A store another instance owns lists
// its captures and cannot be cleared from here either.
TEST(HistorySettingsView, AHistoryThatCannotBeChangedSaysWhyAndOffersNoClearing)
{
    const struct {
        const char *name;
        // What keeps the history from being changed, for as long as it lives.
        std::function<std::shared_ptr<void>(const QString &root)> make;
        QString usage;
        QString note;
    } cases[] = {
        {"past the bound",
            [](const QString &root) {
                QFile file(root + "/index.json");
                EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(65) * 1024 * 1024));
                return nullptr;
            },
            "History Cannot Be Read",
            "Larger than 64 MB: could not read \u201C%1/index.json\u201D. It is left as it is, and captures taken now "
            "are not added to the history."},
        {"a FIFO",
            [](const QString &root) {
                EXPECT_EQ(::mkfifo(QFile::encodeName(root + "/index.json").constData(), 0600), 0);
                return nullptr;
            },
            "History Cannot Be Read",
            "Not a regular file: could not read \u201C%1/index.json\u201D. It is left as it is, and captures taken "
            "now are not added to the history."},
        {"a folder that cannot be written to",
            [](const QString &root) {
                {
                    // Scoped so this store writes its index and is destroyed before the folder is
                    // made unwritable.
                    HistoryStorageService owner(test::storeOptions(root));
                    EXPECT_TRUE(test::runTask(
                        owner.addItem(test::testImage(), QDateTime::currentDateTime(), CaptureMode::fullscreen(1), {})));
                }
                auto frozen = std::make_shared<test::UnwritableFolder>(root);
                EXPECT_TRUE(frozen->holds());
                return frozen;
            },
            "%2 (1 items)",
            "The capture history in %1 cannot be changed: its folder cannot be written to. Captures taken now are not "
            "added to it, and none can be deleted."},
        {"in use by another instance",
            [](const QString &root) {
                {
                    HistoryStorageService owner(test::storeOptions(root));
                    EXPECT_TRUE(test::runTask(
                        owner.addItem(test::testImage(), QDateTime::currentDateTime(), CaptureMode::fullscreen(1), {})));
                }
                // The lock is held by this test's own process, so the note names the test's pid
                // (%3).
                auto lock = std::make_unique<QLockFile>(root + "/index.lock");
                EXPECT_TRUE(lock->tryLock(0));
                return lock;
            },
            "%2 (1 items)",
            "Another Framelark (process %3) is using the capture history; captures taken now are not added to it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        SettingsWriter settingsFile {dir.filePath("Framelark.conf"), QSettings::IniFormat};
        ExportSettings settings {&settingsFile};
        const QString root = test::freshStoreRoot();
        // The keeper lives until the end of the case, so the block lasts while the page is built
        // and checked.
        const std::shared_ptr<void> keeper = c.make(root);
        const QFileInfo before(root + "/index.json");
        HistoryStorageService store {test::storeOptions(root)};
        ASSERT_TRUE(store.isReadOnly());
        HistorySettingsView page {settings, store};
        page.show();
        QApplication::processEvents();

        QString usage = c.usage;
        // Only stores that listed their items fill %2.
        if (!store.items().isEmpty())
            usage = usage.arg(byteCountText(store.items().first().fileSize));
        EXPECT_EQ(page.diskUsageLabel()->text(), usage);
        EXPECT_TRUE(page.readOnlyNote()->isVisible());
        EXPECT_EQ(page.readOnlyNote()->text().remove(QChar(0x200B)),
            QString(c.note).replace("%1", root).replace("%3", QString::number(QCoreApplication::applicationPid())));
        EXPECT_FALSE(page.clearButton()->isEnabled());
        // Called directly, past the disabled button, to show that the page still opens no
        // confirmation.
        page.confirmClearAll();
        EXPECT_EQ(page.clearConfirmation(), nullptr);
        // Size and modification time unchanged: nothing wrote the index.
        EXPECT_EQ(QFileInfo(root + "/index.json").size(), before.size());
        EXPECT_EQ(QFileInfo(root + "/index.json").lastModified(), before.lastModified());
    }
}

// A clear, or the retention question's Delete, whose index cannot be
// written removes no picture, and the page says so, the reason first,
// instead of closing as if it had deleted.
TEST(HistorySettingsView, AClearOrDeletionThatCannotBeSavedSaysSo)
{
    const struct {
        const char *name;
        std::function<void(StoredRetention &)> act;
        QString title;
        QString consequence;
    } cases[] = {
        {"Clear All",
            [](StoredRetention &f) {
                f.page->clearButton()->click();
                ASSERT_NE(f.page->clearConfirmation(), nullptr);
                for (QAbstractButton *button : f.page->clearConfirmation()->buttons())
                    if (button->text() == "Clear All")
                        button->click();
            },
            "History Not Cleared", "Its screenshots stay on disk, and come back"},
        {"a shorter period's Delete",
            [](StoredRetention &f) {
                f.page->retentionStepper()->downButton()->click();
                ASSERT_NE(f.page->retentionConfirmation(), nullptr);
                f.answer("Delete")->click();
            },
            "Screenshots Not Deleted", "They stay on disk, and come back"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StoredRetention f("30");
        EXPECT_FALSE(f.page->readOnlyNote()->isVisible());
        ASSERT_TRUE(f.page->clearButton()->isEnabled());
        // Seven pictures: the six aged captures plus the favourite.
        const QString root = f.store.historyDirectoryPath();
        const QStringList pictures = test::filesIn(f.store.imagesDirectoryPath());
        ASSERT_EQ(pictures.size(), capturesDaysAgo.size() + 1);
        // The favourite's save runs on the store's worker: one still under
        // way would put an index back where the folder below is to stand.
        ASSERT_TRUE(f.store.flush());
        // The index is moved aside and a folder that is not empty takes its place, so the next
        // save fails with "Is a directory".
        ASSERT_TRUE(QFile::rename(f.store.indexFilePath(), root + "/saved-index.json"));
        ASSERT_TRUE(QDir().mkpath(f.store.indexFilePath() + "/x"));

        ASSERT_NO_FATAL_FAILURE(c.act(f));
        // The failure is reported asynchronously after the save is attempted.
        ASSERT_TRUE(test::waitUntil([&] { return f.page->clearFailure() != nullptr; }));
        EXPECT_EQ(f.page->clearFailure()->text(), c.title);
        EXPECT_EQ(f.page->clearFailure()->informativeText(),
            "Is a directory: the capture history in " + root + " cannot be saved. " + c.consequence
                + " at the next start unless it can be saved before then.");
        // The save is still failing; the pictures on disk are exactly those that were there
        // before.
        EXPECT_FALSE(f.store.flush());
        EXPECT_EQ(test::filesIn(f.store.imagesDirectoryPath()), pictures);
        QDir(f.store.indexFilePath()).removeRecursively();
    }
}
