/*
 * Tests the floating thumbnail card: its countdown ring, hover controls, editing badge and
 * messages, the standalone tip, swipe-to-dismiss and drag data. CardTest puts a
 * FloatingThumbnailView showing a drawn sample picture into a shown FloatingThumbnailPanel.
 * SwipeTest adds hand-built mouse events whose timestamps the test chooses, so decisions based on
 * speed come out the same on every run. Several tests also save screenshots through shoot so a
 * person can check them.
 */
#include "ThumbnailFixture.h"

#include "thumbnail/DraggableImageView.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailView.h"
#include "thumbnail/PillButton.h"
#include "thumbnail/ThumbnailTipView.h"
#include "support/WindowWaits.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <thread>

namespace framelark::test {
namespace {

// A picture with something to recognise: a light window with a title bar
// and lines of "text".
QImage samplePicture()
{
    QImage image(800, 500, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 800, 500);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(200, 120, 160));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(80, 60, 640, 380), QColor(245, 245, 245));
    p.fillRect(QRect(80, 60, 640, 40), QColor(220, 220, 225));
    p.setBrush(QColor(240, 90, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(104, 80), 8, 8);
    // Eight grey bars of uneven width, 300 + (i * 53) % 250; for example, i = 5 gives 300 + 15 =
    // 315 px.
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRect(110, 130 + i * 36, 300 + (i * 53) % 250, 14), QColor(120, 120, 130));
    return image;
}

class CardTest : public ThumbnailFixture
{
protected:
    // The picture is set after the card is handed to the panel, and the panel is exposed before
    // any test grabs pixels from it.
    CardTest()
    {
        // A swipe's throw and snap-back end at once.
        card->imageView()->animated = [] { return false; };
        panel.setContent(card);
        card->setImage(samplePicture());
        panel.move(100, 100);
        panel.show();
        EXPECT_TRUE(windowExposed(&panel));
    }

    // Saves what the card looks like, for a person to check.
    void shoot(const QString &name)
    {
        // FRAMELARK_SHOT_DIR overrides the directory; without it, shots go to the test's temporary
        // directory as card-<name>.png.
        const QString dir = qEnvironmentVariable("FRAMELARK_SHOT_DIR", testTempDir());
        const QImage shot = panel.grab().toImage();
        ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("card-%1.png").arg(name))));
    }

    // Searches every descendant button, so hidden ones are filtered out here by their current
    // visibility.
    QList<QAbstractButton *> visibleButtons() const
    {
        QList<QAbstractButton *> shown;
        for (auto *button : card->findChildren<QAbstractButton *>())
            if (button->isVisible())
                shown.append(button);
        return shown;
    }

    // Grabs the card, not the panel, so the point is in card coordinates; every call renders
    // again.
    QColor pixel(QPoint at) { return card->grab().toImage().pixelColor(at); }

    FloatingThumbnailPanel panel {false, windowHints};
    // Created with new and handed to the panel in the fixture's constructor.
    FloatingThumbnailView *card = new FloatingThumbnailView;
};

TEST_F(CardTest, countdownRing)
{
    // A zero duration leaves no ring at all.
    card->setCountdown(0, 0);
    EXPECT_FALSE(card->isCountdownVisible());
    shoot(QStringLiteral("plain"));

    card->setCountdown(5, 2.5);
    EXPECT_TRUE(card->isCountdownVisible());
    // 2.5 of 5 gives exactly 0.5.
    EXPECT_DOUBLE_EQ(card->countdownFraction(), 0.5);
    shoot(QStringLiteral("countdown-half"));

    // The arc runs clockwise from the top: after half the time the right half
    // is bright and the left half dim.
    const QPoint centre(200 - 6 - 7, 125 - 6 - 7);
    const QColor right = pixel(centre + QPoint(6, 0));
    const QColor left = pixel(centre - QPoint(6, 0));
    EXPECT_GT(right.lightness(), left.lightness() + 40);
}

TEST_F(CardTest, hoverShowsTheControlsAndHidesTheRing)
{
    QList<bool> reported;
    card->onHoverChange = [&](bool value) { reported.append(value); };
    card->setCountdown(5, 4);
    EXPECT_TRUE(visibleButtons().isEmpty());

    card->setHovered(true);
    EXPECT_TRUE(card->isOverlayVisible());
    EXPECT_FALSE(card->isCountdownVisible());
    // Redact waits for automatic redaction.
    EXPECT_EQ(visibleButtons().size(), 6);
    card->setRedactAvailable(true);
    EXPECT_EQ(visibleButtons().size(), 7);
    shoot(QStringLiteral("hover"));

    card->setHovered(false);
    EXPECT_TRUE(visibleButtons().isEmpty());
    EXPECT_TRUE(card->isCountdownVisible());
    // Each change is reported once, in order.
    EXPECT_EQ(reported, (QList<bool> {true, false}));
}

TEST_F(CardTest, controlsCallTheirActions)
{
    QStringList calls;
    card->onCopy = [&] { calls << QStringLiteral("copy"); };
    card->onSave = [&] { calls << QStringLiteral("save"); };
    card->onDismiss = [&] { calls << QStringLiteral("dismiss"); };
    card->onPin = [&] { calls << QStringLiteral("pin"); };
    card->onEdit = [&] { calls << QStringLiteral("edit"); };
    card->onAutoRedact = [&] { calls << QStringLiteral("redact"); };
    card->onShare = [&](QWidget *anchor) { calls << QStringLiteral("share:") + anchor->accessibleName(); };
    card->setHovered(true);

    // These are accessible names, not labels; "Close" maps to onDismiss. The list order fixes the
    // order expected in calls.
    const QStringList names = {"Copy", "Save", "Close", "Pin", "Edit", "Redact", "Share"};
    for (const QString &name : names) {
        QAbstractButton *button = nullptr;
        // If several buttons share a name, the last one found is clicked.
        for (auto *b : card->findChildren<QAbstractButton *>())
            if (b->accessibleName() == name)
                button = b;
        ASSERT_TRUE(button) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Share passes its own button as the anchor, hence "share:Share".
    EXPECT_EQ(calls, (QStringList {"copy", "save", "dismiss", "pin", "edit", "redact", "share:Share"}));
}

TEST_F(CardTest, editingShowsTheBadgeAndNoControls)
{
    int edits = 0;
    card->onEdit = [&] { ++edits; };
    // Editing overrides hover: no overlay, no buttons and no dragging.
    card->setThumbnailState(ThumbnailState::editing);
    card->setHovered(true);
    EXPECT_FALSE(card->isOverlayVisible());
    EXPECT_TRUE(visibleButtons().isEmpty());
    EXPECT_FALSE(card->imageView()->isDragEnabled);
    shoot(QStringLiteral("editing"));

    // While editing, a click on the picture asks to edit; back in preview the same click no longer
    // does, so edits stays 1.
    QTest::mouseClick(card->imageView(), Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(edits, 1);

    card->setThumbnailState(ThumbnailState::preview);
    QTest::mouseClick(card->imageView(), Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(edits, 1);
}

// A failure shows on the card itself, reason and all, until the pointer
// brings the controls; a notice looks calmer than a failure.
TEST_F(CardTest, messagesShowOnTheCardWithTheirReason)
{
    const QString reason = QStringLiteral(
        "Failed to save: Permission denied: could not write "
        "\u201C/home/someone/Desktop/Framelark_14_12_2026_10_00_00.png\u201D");
    card->setMessage(reason, true);
    shoot(QStringLiteral("error"));
    // The reason wraps onto two to four lines, and the text before the colon starts the first one.
    const QStringList lines = card->messageLines();
    EXPECT_GE(lines.size(), 2);
    EXPECT_LE(lines.size(), 4);
    EXPECT_TRUE(lines.join(QLatin1Char(' ')).contains(QStringLiteral("Permission denied")))
        << lines.join('|').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Failed to save")));
    // The top-left corner of an error banner is strongly red.
    const QColor banner = pixel({8, 8});
    EXPECT_GT(banner.red(), 150);
    EXPECT_LT(banner.green(), 90);

    // A message longer than the card has room for ends in an ellipsis.
    card->setMessage(reason.repeated(4), true);
    EXPECT_EQ(card->messageLines().size(), 4);
    EXPECT_TRUE(card->messageLines().last().endsWith(QChar(0x2026)));

    card->setMessage(QStringLiteral("New email opened: attach the screenshot from the folder shown"), false);
    shoot(QStringLiteral("notice"));
    const QColor calm = pixel({8, 8});
    EXPECT_LT(calm.red(), 60);

    // Pinned and hovered, the message gives way to the controls and moves into the tool tip.
    card->setPinned(true);
    card->setHovered(true);
    shoot(QStringLiteral("pinned-hover"));
    EXPECT_FALSE(card->isMessageVisible());
    EXPECT_EQ(card->toolTip(), QStringLiteral("New email opened: attach the screenshot from the folder shown"));
}

// The tip goes by itself after its time, or earlier by its button; either
// way it reports once.
TEST(ThumbnailTip, goesByItselfOrByItsButtonAndReportsOnce)
{
    // With the button, the timeout is 300 ms so the click comes first; without it, the timeout is
    // 50 ms.
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "button" : "time");
        ThumbnailTipView tip(
            QStringLiteral("Hover for actions: Copy, Save, Edit, Share"), nullptr, byButton ? 300 : 50);
        int dismissed = 0;
        tip.onDismiss = [&] { ++dismissed; };
        tip.show();
        ASSERT_TRUE(windowExposed(&tip));
        if (byButton)
            QTest::mouseClick(tip.findChild<QAbstractButton *>(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return dismissed == 1; }));
        EXPECT_FALSE(tip.isVisible());
        // Waits past both timeouts so that a second report would show up.
        QTest::qWait(400);
        EXPECT_EQ(dismissed, 1);
    }
}

class SwipeTest : public CardTest
{
protected:
    void press(QPointF local, double seconds)
    {
        // The pointer's screen position does not follow the panel as it moves.
        origin = card->imageView()->mapToGlobal(QPointF(0, 0));
        // press must come before move and release, because it sets origin.
        send(QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton, seconds);
    }
    void move(QPointF local, double seconds) { send(QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton, seconds); }
    void release(QPointF local, double seconds)
    {
        send(QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton, seconds);
    }
    void send(QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons, double seconds)
    {
        DraggableImageView *view = card->imageView();
        const QPointF global = origin + local;
        QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
        // Seconds become milliseconds; for example, 10.1 s gives 10100.
        event.setTimestamp(quint64(seconds * 1000));
        QCoreApplication::sendEvent(view, &event);
    }

    QPointF origin;
};

TEST_F(SwipeTest, aLeftwardSwipeIsThrownOutOrSnapsBack)
{
    struct Case {
        const char *name;
        double dx; // release, relative to the press
        double stepMs; // time between the samples of the swipe
        bool dismissed;
    };
    // A slow swipe is thrown only beyond 20 px to the left; a fast one counts at 8 px (8 px over
    // 20 ms). A swipe back to the right is never thrown.
    const QList<Case> cases = {
        {"slow, 20 px", -20, 1000, false},
        {"slow, 21 px", -21, 1000, true},
        {"fast flick, 8 px", -8, 10, true},
        {"back to the right", 15, 1000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Position and opacity are reset because the previous case may have left the panel moved
        // or faded.
        panel.move(100, 100);
        panel.setWindowOpacity(1);
        int thrown = 0;
        card->onSwipeDismiss = [&] { ++thrown; };
        press({150, 60}, 10);
        // 4 px to the left starts the swipe, and the panel follows by the same 4 px.
        move({146, 60}, 10.1); // decided: a swipe
        EXPECT_TRUE(card->imageView()->isSwiping());
        EXPECT_EQ(panel.pos(), QPoint(96, 100));
        // The middle sample lies halfway to the release, one step later; the release comes one
        // more step after it.
        move({150 + c.dx / 2, 60}, 10.1 + c.stepMs / 1000);
        release({150 + c.dx, 60}, 10.1 + 2 * c.stepMs / 1000);
        QTest::qWait(20);
        EXPECT_EQ(thrown, c.dismissed ? 1 : 0);
        // Only an unthrown swipe is expected back at its starting place.
        if (!c.dismissed) {
            EXPECT_EQ(panel.pos(), QPoint(100, 100));
        }
    }
}

TEST_F(SwipeTest, theSwipeFollowsOnlyToTheLeftAndFades)
{
    // Window opacity is kept in 255 steps.
    constexpr double opacityStep = 1.0 / 255;
    panel.setWindowOpacity(1);
    press({150, 60}, 1);
    move({140, 60}, 1.1);
    // From these numbers, opacity falls by 1/200 per pixel: 10 px gives 0.95 and 100 px gives 0.5.
    EXPECT_NEAR(panel.windowOpacity(), 1 - 10.0 / 200, opacityStep);
    // Right of the press the panel stays at its start, fully opaque.
    move({190, 60}, 1.2);
    EXPECT_EQ(panel.pos(), QPoint(100, 100));
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1);
    move({50, 60}, 1.3);
    EXPECT_EQ(panel.pos(), QPoint(0, 100));
    EXPECT_NEAR(panel.windowOpacity(), 0.5, opacityStep);
    // Never fainter than the floor, however far it goes.
    move({-150, 60}, 1.4);
    EXPECT_NEAR(panel.windowOpacity(), DraggableImageView::minimumOpacity, opacityStep);
    // A slow release close to where it started snaps back, opaque.
    move({140, 60}, 2);
    release({140, 60}, 5);
    EXPECT_TRUE(waitUntil([&] { return panel.pos() == QPoint(100, 100) && panel.windowOpacity() == 1; }));
}

TEST_F(SwipeTest, aTapWithoutMovementIsNoDrag)
{
    int taps = 0;
    card->imageView()->onTap = [&] { ++taps; };
    // A 1 px move each way stays below the swipe threshold, so the release counts as a tap.
    press({100, 60}, 1);
    move({101, 61}, 1.1);
    release({101, 61}, 1.2);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(panel.pos(), QPoint(100, 100));
}

// The drag starts while its file is written; the receiver gets the file's
// URL once the file is complete, and none when writing it failed.
TEST_F(CardTest, dragDataIsTheFileURLOnceTheFileIsWritten)
{
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("drag.png"));
    const struct {
        const char *name;
        QString failure;
        QList<QUrl> urls;
    } cases[] = {
        {"written", {}, {QUrl::fromLocalFile(path)}},
        {"failed", QStringLiteral("Failed to encode image"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The promise is started but not finished, standing for a file still being written.
        QPromise<QString> writing;
        writing.start();
        // An empty failure string marks a good write, which yields the URL; a non-empty one yields
        // no URLs.
        card->fileForDrag = [&]() -> std::optional<ThumbnailFileStore::Pending> {
            return ThumbnailFileStore::Pending {path, writing.future()};
        };
        std::unique_ptr<QMimeData> data(card->imageView()->createDragData());
        ASSERT_TRUE(data);
        // What the drag offers is known before the file is written.
        EXPECT_TRUE(data->hasUrls());
        // data->urls() is read on this thread while the writer is still asleep; finding written
        // true afterwards shows the read waited for the future to finish.
        std::atomic<bool> written = false;
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            written = true;
            writing.addResult(c.failure);
            writing.finish();
        });
        EXPECT_EQ(data->urls(), c.urls);
        EXPECT_TRUE(written);
        writer.join();
    }

    // With no file to offer, there is no drag data at all.
    card->fileForDrag = []() -> std::optional<ThumbnailFileStore::Pending> { return std::nullopt; };
    EXPECT_FALSE(card->imageView()->createDragData());
}

} // namespace
} // namespace framelark::test
