/*
 * Tests the history panel through a Panel helper that holds the fixture from
 * HistoryPanelFixture.h, a view model over its store and a panel view. The view model and the view
 * are built only when open() is called. Each test records captures at fixed ages before the
 * fixture's still clock, opens the panel, then acts through mouse clicks, wheel events, model
 * setters or direct store changes. It then checks the widgets, the model's state, the store and
 * the paths the fixture's actions recorded. Some tests go through a HistoryCoordinator to check
 * the panel window against different font sizes. One compares grabbed pictures with golden files
 * in a light and a dark theme. Hover animations and thumbnail loading are asynchronous, so those
 * checks poll with waitUntil.
 */
#include "HistoryPanelFixture.h"

#include "history/ByteCountText.h"
#include "history/HistoryCoordinator.h"
#include "history/HistoryGridCell.h"
#include "history/HistoryGridView.h"
#include "history/HistoryPanelView.h"
#include "history/HistoryStorageService.h"
#include "support/GoldenPicture.h"
#include "support/WindowWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace framelark;
using namespace framelark::test;
using namespace std::chrono_literals;

namespace {

// Flattens a menu into its action texts, with each separator as "-", so a whole menu, order
// included, can be compared with one QStringList.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Members are destroyed in reverse order, so the view goes before the model it was built on, and
// both go before the fixture whose store the model reads.
struct Panel {
    HistoryPanelFixture f;
    std::unique_ptr<HistoryViewModel> model;
    std::unique_ptr<HistoryPanelView> view;

    // The model is built only here, after the test has recorded its captures, so loadItems() sees
    // them. It gets f.actions(), so every picture action lands in the fixture's lists.
    // processEvents lets the layout settle before a test reads any geometry.
    void open()
    {
        model = std::make_unique<HistoryViewModel>(f.store, f.actions());
        model->loadItems();
        view = std::make_unique<HistoryPanelView>(*model);
        view->resize(HistoryCoordinator::defaultSize);
        view->show();
        QApplication::processEvents();
    }
    // The cell's centre, rounded to a whole point; tests pass it to QTest mouse calls on the
    // grid's viewport.
    QPoint centreOf(const QUuid &id) { return view->grid()->cellRect(id).center().toPoint(); }
    QWidget *gridViewport() { return view->grid()->viewport(); }
};

} // namespace

TEST(HistoryPanelView, AnEmptyStoreShowsTheEmptyStateAndNoStatusLine)
{
    Panel p;
    p.open();
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    EXPECT_EQ(p.view->emptyTitle()->text(), "No Screenshots Yet");
    EXPECT_EQ(p.view->emptyNote()->text(), "Screenshots will appear here after capture");
    EXPECT_FALSE(p.view->statusBar()->isVisible());
    EXPECT_FALSE(p.view->selectionBar()->isVisible());
    QStringList chips;
    for (QAbstractButton *chip : p.view->filterChips())
        chips << chip->text();
    // Chip order matters: later tests click filterChips()[0] for Today, [3] for All and [4] for
    // Favorites.
    EXPECT_EQ(chips, QStringList({"Today", "7 Days", "30 Days", "All", "Favorites"}));
    QStringList modes;
    for (int i = 0; i < p.view->modePicker()->count(); ++i)
        modes << p.view->modePicker()->itemText(i);
    // Index 0 is All Modes and 5 is OCR; the selection test sets these by index.
    EXPECT_EQ(modes, QStringList({"All Modes", "Fullscreen", "Window", "Region", "Scroll", "OCR"}));
}

// An index that could not be read leaves the list empty, but the captures
// may all be there still: the panel says so, why and where, never that
// there are none.
TEST(HistoryPanelView, AHistoryThatCannotBeReadSaysWhyAndWhere)
{
    // Each case puts something the store cannot read where index.json goes, and returns false if
    // that fails so the ASSERT stops the case.
    const struct {
        const char *name;
        std::function<bool(const QString &path)> make;
        QString reason;
    } cases[] = {
        {"past the bound",
            [](const QString &path) {
                QFile file(path);
                // resize grows the file to 65 × 1024 × 1024 bytes without the test writing them, a
                // megabyte past the 64 MB bound named in the expected reason.
                return file.open(QIODevice::WriteOnly) && file.resize(qint64(65) * 1024 * 1024);
            },
            "Larger than 64 MB"},
        {"a FIFO", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
            "Not a regular file"},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); }, "Not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = freshStoreRoot();
        const QString index = root + "/index.json";
        ASSERT_TRUE(c.make(index));
        const QFileInfo before(index);
        HistoryStorageService store(storeOptions(root));
        HistoryPanelFixture f;
        HistoryViewModel model(store, f.actions());
        model.loadItems();
        HistoryPanelView view(model);
        view.resize(HistoryCoordinator::defaultSize);
        view.show();
        QApplication::processEvents();

        EXPECT_TRUE(view.emptyState()->isVisible());
        EXPECT_EQ(view.emptyTitle()->text(), "History Cannot Be Read");
        // The view may break the long path with zero-width spaces, so they are stripped before the
        // note is compared word for word.
        const QString note = view.emptyNote()->text().remove(QChar(0x200B));
        EXPECT_EQ(note,
            c.reason + ": could not read \u201C" + index
                + "\u201D. It is left as it is, and captures taken now are not added to the history.");
        EXPECT_FALSE(view.statusBar()->isVisible());
        // However long the path, the panel keeps its width.
        EXPECT_LE(view.width(), HistoryCoordinator::defaultSize.width());
        EXPECT_EQ(QFileInfo(index).size(), before.size());
    }
}

// The panel opens showing every chip and the mode whole, whatever the size of
// the user's font; made narrower than the chips, it scrolls them sideways
// with the wheel.
TEST(HistoryPanelView, EveryChipAndTheModeAreWhollyInViewWhateverTheFont)
{
    HistoryPanelFixture f;
    const QFont original = QApplication::font();
    // The font and the frame as the other tests expect them, however this
    // one ends.
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(original);
        // Writing an empty QVariant under frameKey removes the saved frame for the tests that run
        // after this one.
        f.settings.write({{HistoryCoordinator::frameKey, QVariant()}});
    });
    // True only when no ancestor clips the widget: its visible region covers its whole rect.
    const auto wholly = [](const QWidget *widget) { return widget->visibleRegion().boundingRect() == widget->rect(); };
    for (double scale : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "font x" << scale);
        QFont font = original;
        // Each round scales the original size (1, 1.25, 1.5, 2), not the previous round's size.
        font.setPointSizeF(original.pointSizeF() * scale);
        QApplication::setFont(font);
        // Emptied before each round, so a frame saved when the previous round closed the panel
        // does not open this one at the old size.
        f.settings.write({{HistoryCoordinator::frameKey, QVariant()}});
        HistoryCoordinator coordinator(f.store, f.actions(), f.settings);
        coordinator.openPanel();
        // The window must be on screen before visibleRegion means anything.
        ASSERT_TRUE(windowExposed(coordinator.panel()));
        QCoreApplication::processEvents();
        for (QAbstractButton *chip : coordinator.panelView()->filterChips())
            EXPECT_TRUE(wholly(chip)) << chip->text().toStdString();
        const QComboBox *mode = coordinator.panelView()->modePicker();
        // Unclipped is not enough: the picker must be at least as wide as its size hint, so its
        // longest entry fits.
        EXPECT_GE(mode->width(), mode->sizeHint().width());
        EXPECT_TRUE(wholly(mode));

        // As narrow as the panel goes: the wheel over the chips brings the
        // last one into view.
        coordinator.panel()->resize(coordinator.panel()->minimumSize());
        QAbstractButton *last = coordinator.panelView()->filterChips().last();
        // The panel window resizes first, and the view inside catches up through layout; checking
        // visibility before that would measure the old width.
        ASSERT_TRUE(waitUntil([&] { return coordinator.panelView()->width() == coordinator.panel()->width(); }));
        // The wheel events go to the chip's grandparent, the row that holds all the chips.
        QWidget *row = last->parentWidget()->parentWidget();
        for (int turn = 0; turn < 20 && !wholly(last); ++turn) {
            const QPointF at(row->width() / 2.0, row->height() / 2.0);
            // An angleDelta of (0, −120) is one downward notch of an ordinary vertical wheel; the
            // row is expected to turn it into sideways movement.
            QWheelEvent wheel(at, row->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(row, &wheel);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(wholly(last)) << last->visibleRegion().boundingRect().width() << " of " << last->width();
        coordinator.closePanel();
        // The next round must open a new window under its own font, so this waits until the old
        // panel is gone.
        ASSERT_TRUE(waitUntil([&] { return !coordinator.panel(); }));
    }
}

// The status line counts and sizes the same captures: those shown.
TEST(HistoryPanelView, FiltersThatHideEverythingShowTheEmptyStateAndTheStatusCountsWhatIsShown)
{
    Panel p;
    // 3 and 4 days before the fixed Wednesday noon: both fall outside Today but inside All.
    p.f.record(24h * 3);
    p.f.record(24h * 4, CaptureMode::window(2), testImage(200, 100));
    p.open();
    EXPECT_TRUE(p.view->grid()->isVisible());
    // Sums the sizes of both captures; the status line must count and size exactly the two that
    // are shown.
    qint64 bytes = 0;
    for (const HistoryItem &item : p.f.store.items())
        bytes += item.fileSize;
    EXPECT_EQ(p.view->statusText()->text(), HistoryPanelView::summaryText(2, bytes));

    // With Today on, neither capture is shown, but the store is not empty, so the title tells the
    // filters apart from an empty history.
    p.view->filterChips()[0]->click(); // Today
    EXPECT_EQ(p.model->dateFilter(), HistoryDateFilter::today);
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    // There are screenshots: the filters hide them.
    EXPECT_EQ(p.view->emptyTitle()->text(), "No Matching Screenshots");
    EXPECT_EQ(p.view->emptyNote()->text(), "No screenshot matches the chosen date and mode filters");
    EXPECT_TRUE(p.view->statusBar()->isVisible());
    // Even with nothing shown, the status line stays and counts zero.
    EXPECT_EQ(p.view->statusText()->text(), "0 screenshots \u2022 " + byteCountText(0));
    EXPECT_TRUE(p.view->filterChips()[0]->isChecked());
    EXPECT_FALSE(p.view->filterChips()[3]->isChecked());

    p.view->filterChips()[3]->click(); // All
    p.model->setModeFilter(HistoryCaptureMode::window);
    // The ASSERT checks that first() is the window capture before its size is used as the expected
    // total.
    const HistoryItem window = p.f.store.items().first();
    ASSERT_EQ(window.mode, HistoryCaptureMode::window);
    EXPECT_EQ(p.view->statusText()->text(), HistoryPanelView::summaryText(1, window.fileSize));
}

TEST(HistoryPanelView, StatusAndSizeTexts)
{
    const struct {
        qsizetype count;
        qint64 bytes;
        QString text;
    } cases[] = {
        {0, 0, "0 screenshots \u2022 Zero KB"},
        {1, 999, "1 screenshot \u2022 999 bytes"},
        {2, 34'400, "2 screenshots \u2022 34 KB"},
        {12, 1'250'000, "12 screenshots \u2022 1.3 MB"},
        {3, 999'600, "3 screenshots \u2022 1 MB"},
        {5, 3'456'000'000, "5 screenshots \u2022 3.46 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HistoryPanelView::summaryText(c.count, c.bytes), c.text) << c.text.toStdString();
}

TEST(HistoryPanelView, SelectionModeSelectsTheVisibleItemsAndDeletesThemAtOnce)
{
    Panel p;
    // Three captures of different modes, so a mode filter can hide two of them.
    const QUuid text = p.f.record(1min, CaptureMode::ocr({0, 0, 10, 10}, 1));
    const QUuid region = p.f.record(2min);
    const QUuid window = p.f.record(3min, CaptureMode::window(4));
    p.open();

    p.view->selectionButton()->click();
    EXPECT_TRUE(p.model->isSelectionMode());
    EXPECT_TRUE(p.view->selectionBar()->isVisible());
    EXPECT_EQ(p.view->selectionCount()->text(), "0 selected");
    EXPECT_FALSE(p.view->deleteSelectedButton()->isEnabled());

    // A click toggles the item in the selection.
    QTest::mouseClick(p.gridViewport(), Qt::LeftButton, {}, p.centreOf(window));
    EXPECT_EQ(p.model->selectedIds(), QSet<QUuid>({window}));
    QTest::mouseClick(p.gridViewport(), Qt::LeftButton, {}, p.centreOf(window));
    EXPECT_TRUE(p.model->selectedIds().isEmpty());
    QTest::mouseClick(p.gridViewport(), Qt::LeftButton, {}, p.centreOf(window));

    // Select All takes only what the filters show, dropping hidden ones.
    p.view->modePicker()->setCurrentIndex(5); // OCR
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it itself as the picker would.
    emit p.view->modePicker()->activated(5);
    EXPECT_EQ(p.model->modeFilter(), HistoryCaptureMode::ocr);
    p.view->selectAllButton()->click();
    // The window capture selected earlier is no longer in the selection, because the filter now
    // hides it.
    EXPECT_EQ(p.model->selectedIds(), QSet<QUuid>({text}));
    EXPECT_EQ(p.view->selectionCount()->text(), "1 selected");
    // In selection mode a cell has no menu.
    EXPECT_TRUE(p.view->grid()->contextMenu(*p.f.store.item(text))->actions().isEmpty());

    p.view->deleteSelectedButton()->click();
    // Only the OCR capture was selected, so only it is deleted; deleting also leaves selection
    // mode.
    EXPECT_FALSE(p.f.store.item(text));
    EXPECT_TRUE(p.f.store.item(region));
    EXPECT_FALSE(p.model->isSelectionMode());
    EXPECT_FALSE(p.view->selectionBar()->isVisible());

    // Leaving selection mode by the button empties the selection.
    p.view->modePicker()->setCurrentIndex(0);
    emit p.view->modePicker()->activated(0);
    p.view->selectionButton()->click();
    // Selected through the model, then the button leaves selection mode, which must empty the
    // selection.
    p.model->setSelectedIds({region});
    p.view->selectionButton()->click();
    EXPECT_TRUE(p.model->selectedIds().isEmpty());
}

TEST(HistoryPanelView, CellsFocusOnClickOpenOnDoubleClickAndOfferTheirActions)
{
    Panel p;
    const QUuid older = p.f.record(2min);
    const QUuid newer = p.f.record(1min);
    p.open();
    const QString path = *p.f.store.imagePath(*p.f.store.item(older));

    // 30 points below the centre is still inside the cell, whose height the grid test keeps at 100
    // or more.
    QTest::mouseClick(p.gridViewport(), Qt::LeftButton, {}, p.centreOf(older) + QPoint(0, 30));
    EXPECT_EQ(p.model->focusedItemId(), older);
    // Double-clicking calls the editor action with the capture's stored image path, which the
    // fixture records in edited.
    QTest::mouseDClick(p.gridViewport(), Qt::LeftButton, {}, p.centreOf(older) + QPoint(0, 30));
    EXPECT_EQ(p.f.edited, QStringList({path}));

    QMenu *menu = p.view->grid()->contextMenu(*p.f.store.item(older));
    EXPECT_EQ(menuTexts(menu),
        QStringList({"Copy", "Save As...", "Open in Editor", "Show in Folder", "-", "Favorite", "-", "Delete"}));
    // Index 5 is Favorite, counting the separator at index 4.
    menu->actions()[5]->trigger();
    EXPECT_TRUE(p.f.store.item(older)->isFavorited);
    EXPECT_EQ(menuTexts(p.view->grid()->contextMenu(*p.f.store.item(older)))[5], "Unfavorite");

    // The hover buttons: copy at the top left, delete at the bottom right.
    const QRectF cell = p.view->grid()->cellRect(newer);
    const QPoint copy = HistoryGridCell::buttonRect(cell, HistoryGridCell::Button::copy).center().toPoint();
    // The pointer is moved onto the button before clicking, because the buttons belong to the
    // cell's hover look.
    QTest::mouseMove(p.gridViewport(), copy);
    QTest::mouseClick(p.gridViewport(), Qt::LeftButton, {}, copy);
    EXPECT_EQ(p.f.copied.size(), 1);
    const QPoint remove = HistoryGridCell::buttonRect(cell, HistoryGridCell::Button::remove).center().toPoint();
    // Clicking the delete button removes the capture from the store itself.
    QTest::mouseClick(p.gridViewport(), Qt::LeftButton, {}, remove);
    EXPECT_FALSE(p.f.store.item(newer));
    // With the favourite flag true, the favorite button's tooltip offers to remove it.
    EXPECT_EQ(HistoryGridCell::toolTip(HistoryGridCell::Button::favorite, true), "Remove from favorites");
}

TEST(HistoryPanelView, CapturesComeAndGoWhileItIsOpenAndTheViewStaysPut)
{
    Panel p;
    p.open();
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    // Taken while the panel is open: it shows at once.
    const QUuid first = p.f.record(10min);
    EXPECT_TRUE(p.view->grid()->isVisible());
    EXPECT_FALSE(p.view->grid()->cellRect(first).isNull());
    // Thirty more captures around 9 hours back make the grid tall enough to scroll.
    for (int i = 0; i < 30; ++i)
        p.f.record(std::chrono::minutes(9 * 60 + i));

    // At the top, a new capture appears there.
    const QUuid newest = p.f.record(1min);
    EXPECT_EQ(p.view->grid()->cells().first().item.id, newest);
    EXPECT_GE(p.view->grid()->cellRect(newest).top(), 0);

    // Scrolled down, the capture showing at the top stays where it is (the
    // ones after it move on by a place each).
    QScrollBar *bar = p.view->grid()->verticalScrollBar();
    // Halfway down, so new captures are added above what is in view.
    bar->setValue(bar->maximum() / 2);
    // The first cell in cells() order whose bottom is below the viewport's top edge is the one
    // showing at the top.
    const HistoryGridView::Cell *anchor = nullptr;
    for (const HistoryGridView::Cell &cell : p.view->grid()->cells())
        if (!anchor && p.view->grid()->cellRect(cell.item.id).bottom() > 0)
            anchor = &cell;
    ASSERT_NE(anchor, nullptr);
    const QUuid anchorId = anchor->item.id;
    const double before = p.view->grid()->cellRect(anchorId).top();
    // Four captures 30, 29, 28 and 27 seconds old, all newer than everything else, so they are
    // placed above the anchor.
    for (int i = 0; i < 4; ++i)
        p.f.record(std::chrono::seconds(30 - i));
    EXPECT_EQ(p.view->grid()->cellRect(anchorId).top(), before);
    // Deleted elsewhere, cleared from Preferences: gone from the panel too.
    p.f.store.clearAll();
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    EXPECT_EQ(p.view->emptyTitle()->text(), "No Screenshots Yet");
}

TEST(HistoryPanelView, AnActionThatFailsSaysWhyInThePanel)
{
    Panel p;
    const QUuid id = p.f.record(1min);
    // The picture file is removed before opening, so the panel loads an item whose picture is
    // gone.
    QFile::remove(*p.f.store.imagePath(*p.f.store.item(id)));
    p.open();
    EXPECT_FALSE(p.view->notice()->isVisible());
    QTest::mouseDClick(p.gridViewport(), Qt::LeftButton, {}, p.centreOf(id));
    EXPECT_TRUE(p.view->notice()->isVisible());
    EXPECT_EQ(p.view->notice()->text(),
        "Cannot open the screenshot in the editor: its picture is missing from the history folder.");
    // The panel checks the picture before the editor action is called, so the fixture records
    // nothing.
    EXPECT_TRUE(p.f.edited.isEmpty());
}

TEST(HistoryPanelView, TheHoverLookFadesInAndOut)
{
    Panel p;
    const QUuid older = p.f.record(2min);
    const QUuid newer = p.f.record(1min);
    p.open();
    HistoryGridView *grid = p.view->grid();

    QTest::mouseMove(p.gridViewport(), p.centreOf(newer));
    // The hover level is animated from 0 to 1, so the test polls until it arrives.
    EXPECT_TRUE(waitUntil([&] { return grid->hoverLevel(newer) == 1; }));

    // Moving on: one fades out while the other fades in.
    QTest::mouseMove(p.gridViewport(), p.centreOf(older));
    EXPECT_TRUE(waitUntil([&] { return grid->hoverLevel(newer) == 0 && grid->hoverLevel(older) == 1; }));

    // A hand-sent Leave event stands for the pointer leaving the grid, which QTest mouse moves
    // inside the viewport cannot produce.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(p.gridViewport(), &leave);
    EXPECT_TRUE(waitUntil([&] { return grid->hoverLevel(older) == 0; }));
}

TEST(HistoryPanelView, TheGridFitsColumnsOf150To200Points)
{
    Panel p;
    for (int i = 0; i < 7; ++i)
        p.f.record(std::chrono::minutes(i + 1));
    p.open();
    const struct {
        int width;
        int columns;
    } cases[] = {{360, 2}, {520, 3}, {900, 5}};
    for (const auto &c : cases) {
        p.view->resize(c.width, 600);
        QApplication::processEvents();
        EXPECT_EQ(p.view->grid()->columnCount(), c.columns) << c.width;
        for (const HistoryGridView::Cell &cell : p.view->grid()->cells()) {
            EXPECT_GE(cell.rect.width(), 150);
            EXPECT_LE(cell.rect.width(), 200);
            EXPECT_GE(cell.rect.height(), 100);
        }
    }
}

// A cell tells apart what the user must tell apart: a missing picture from
// one that cannot be read (as its actions do), a favourite's star from the
// selection mark, and the focus from the selection.
TEST(HistoryPanelView, CellsTellTheirStatesApart)
{
    Panel p;
    const QUuid damaged = p.f.record(2min);
    const QUuid missing = p.f.record(1min);
    // The damaged capture keeps a file that is not a picture; the missing one has no file at all.
    writeFile(*p.f.store.imagePath(*p.f.store.item(damaged)), "not a picture");
    QFile::remove(*p.f.store.imagePath(*p.f.store.item(missing)));
    p.open();
    // Asking for each thumbnail starts loading it, and a failed load is what marks the picture as
    // unusable.
    for (const HistoryItem &item : p.model->items())
        p.model->thumbnail(item);
    ASSERT_TRUE(waitUntil([&] { return p.model->isPictureUnusable(damaged) && p.model->isPictureUnusable(missing); }));
    const auto cellText = [&](const QUuid &id) {
        return HistoryGridCell::pictureProblemText(p.view->grid()->look(*p.f.store.item(id)).picture);
    };
    EXPECT_EQ(cellText(missing), "Picture missing");
    EXPECT_EQ(cellText(damaged), "Picture cannot be read");

    // A 200 × 125 cell at (30, 30) leaves a 30-pixel margin in the 260 × 190 image, so the ring
    // drawn outside the cell's edge stays inside the image.
    const QRectF cell(30, 30, 200, 125);
    EXPECT_FALSE(HistoryGridCell::selectionMarkRect(cell).intersects(HistoryGridCell::favoriteBadgeRect(cell, true)));
    EXPECT_TRUE(cell.contains(HistoryGridCell::favoriteBadgeRect(cell, true)));

    HistoryItem favourite = *p.f.store.item(damaged);
    favourite.isFavorited = true;
    QImage thumbnail(400, 250, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkGray);
    const auto drawn = [&](const HistoryGridCell::Look &look) {
        QImage image(260, 190, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        HistoryGridCell::paint(painter, cell, favourite, thumbnail, look, p.view->palette(), p.f.now);
        return image;
    };
    HistoryGridCell::Look selected;
    selected.selectionMode = true;
    selected.selected = true;
    HistoryGridCell::Look focused = selected;
    focused.focused = true;
    // Just outside the cell's left edge, halfway down: the focus ring only.
    const QPoint ring(int(cell.left()) - 3, int(cell.center().y()));
    // Selected but not focused leaves that pixel white; adding focus must paint it.
    EXPECT_EQ(drawn(selected).pixelColor(ring), QColor(Qt::white));
    EXPECT_NE(drawn(focused).pixelColor(ring), QColor(Qt::white));
}

// The panel with many captures, selecting, filtered to favourites and
// filtered to nothing, on a light and a dark desktop, compared with golden
// pictures (FRAMELARK_UPDATE_GOLDEN=1 writes them afresh). The fixture's
// clock stands still, so the grids group their captures the same way
// whenever the test runs.
TEST(HistoryPanelView, PicturesWithManyItemsFilteredAndEmpty)
{
    // Text is laid out by the machine's fonts: a few pixels of glyph edges
    // may differ.
    const auto expectGolden = [](QWidget *view, const QString &name) {
        EXPECT_TRUE(matchesGolden(view->grab().toImage(), QStringLiteral(FRAMELARK_GOLDEN_DIR), name, 2, 400))
            << name.toStdString();
    };
    for (const bool dark : {false, true}) {
        // The theme is set before the Panel is built, so the view takes that round's palette.
        dark ? Theme::dark() : Theme::light();
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        Panel p;
        const HistoryCaptureMode modes[] = {HistoryCaptureMode::region, HistoryCaptureMode::window,
            HistoryCaptureMode::fullscreen, HistoryCaptureMode::scroll, HistoryCaptureMode::ocr};
        QUuid favourite;
        // Ages of 1, 14, 27, … up to 170 hours spread the captures over several days before the
        // fixed noon; the mode cycles with i % 5, and size and colour change with i.
        for (int i = 0; i < 14; ++i) {
            const CaptureMode mode = i % 5 == 1 ? CaptureMode::window(3)
                : i % 5 == 2                    ? CaptureMode::fullscreen(1)
                : i % 5 == 3                    ? CaptureMode::scroll({0, 0, 10, 10}, 1)
                : i % 5 == 4                    ? CaptureMode::ocr({0, 0, 10, 10}, 1)
                                                : CaptureMode::region({0, 0, 10, 10}, 1);
            const QUuid id = p.f.record(std::chrono::hours(i * 13 + 1), mode,
                testImage(320 + 40 * i, 200 + 10 * i, qRgb(40 + i * 12, 120, 220 - i * 9)));
            // Capture 2 is a fullscreen one, about 27 hours old; it is made a favourite before the
            // panel opens.
            if (i == 2)
                favourite = id;
        }
        Q_UNUSED(modes);
        p.f.store.toggleFavorite(favourite);
        p.open();
        const QList<HistoryGridView::Cell> cells = p.view->grid()->cells();
        // Thumbnails load asynchronously: all are requested, then the golden picture waits until
        // every one has arrived.
        for (const HistoryGridView::Cell &cell : cells)
            p.model->thumbnail(cell.item);
        ASSERT_TRUE(waitUntil([&] { return p.model->hasThumbnail(cells[5].item.id); }));
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(cells.begin(), cells.end(), [&](const auto &c) { return p.model->hasThumbnail(c.item.id); });
        }));
        p.model->setFocusedItemId(cells[1].item.id);
        // From elsewhere first: the pointer the last round left over the same
        // spot would bring no move.
        QTest::mouseMove(p.gridViewport(), QPoint(1, 1));
        QTest::mouseMove(p.gridViewport(), p.view->grid()->cellRect(cells[4].item.id).center().toPoint());
        // The hover look fades in, so the picture waits until it is full.
        ASSERT_TRUE(waitUntil([&] { return p.view->grid()->hoverLevel(cells[4].item.id) == 1; }));
        expectGolden(p.view.get(), "history-panel-" + theme);

        p.model->setSelectionMode(true);
        p.model->setSelectedIds({cells[0].item.id, cells[2].item.id});
        QApplication::processEvents();
        expectGolden(p.view.get(), "history-panel-selecting-" + theme);
        p.model->setSelectionMode(false);
        // Selection is reset, so the later pictures show only their filters.
        p.model->setSelectedIds({});

        // Favorites: only capture 2 is shown.
        p.view->filterChips()[4]->click();
        QApplication::processEvents();
        expectGolden(p.view.get(), "history-panel-favorites-" + theme);
        p.view->filterChips()[0]->click();
        // Today together with Scroll shows nothing: the scroll captures are 40, 105 and 170 hours
        // old, none of them from today.
        p.model->setModeFilter(HistoryCaptureMode::scroll);
        QApplication::processEvents();
        expectGolden(p.view.get(), "history-panel-empty-" + theme);
    }
    // Later tests expect the light theme.
    Theme::light();
}
