#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurThumbnail.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "settings/ExportSettings.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"
#include "support/WindowWaits.h"

#include "EditorWindowFixture.h"

#include <QBackingStore>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <set>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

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
        if (file)
            ASSERT_NO_FATAL_FAILURE(f.openFile(screenshot({1600, 1000})));
        else
            ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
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

// An opening editor on a large screen, where the side panel's column fits,
// draws no scroll bar it then takes away: the window's first frame drew the
// column's bar, 1,400 rows tall at 4K, decided at the size the panel was
// made with, and the next turn hid it.
TEST(EditorWindow, AnOpeningEditorDrawsNoScrollBarItTakesAway)
{
    for (const bool file : {false, true}) {
        Fixture f;
        f.area = QRect(0, 0, 3840, 2160);
        PaintCount paints;
        if (file)
            ASSERT_NO_FATAL_FAILURE(f.openFile(screenshot({1600, 1000})));
        else
            ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
        ASSERT_TRUE(waitUntil([&] { return paints.of(&f.editor.view()->toolbar()) > 0; })) << file;
        // What the opening still has coming.
        waitUntil([] { return false; }, 300);
        const QList<QScrollBar *> bars = f.editor.panel()->findChildren<QScrollBar *>();
        ASSERT_FALSE(bars.isEmpty());
        for (const QScrollBar *bar : bars) {
            if (bar->isVisible())
                continue;
            EXPECT_EQ(paints.of(bar), 0) << file << ' ' << bar->parentWidget()->parentWidget()->metaObject()->className()
                                         << ' ' << bar->height();
        }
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
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
    f.editor.closeEditor();
    ASSERT_TRUE(f.waitClosed());
    const auto faults = [] {
        rusage used {};
        getrusage(RUSAGE_THREAD, &used);
        return qint64(used.ru_minflt);
    };
    const qint64 before = faults();
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1600, 1000})));
    ASSERT_TRUE(windowExposed(f.editor.panel()));
    const qint64 pages = qint64(f.editor.panel()->width()) * f.editor.panel()->height() * 4 / 4096;
    EXPECT_LT(faults() - before, pages) << pages << " pages of window memory";
}

// Quit waits for the editor's question: Discard closes it and lets the quit
// go on, Cancel keeps it and calls the quit off.
TEST(EditorWindow, ACloseRequestLearnsWhetherTheEditorWent)
{
    for (const char *button : {"Discard", "Cancel"}) {
        Fixture f;
        ASSERT_NO_FATAL_FAILURE(f.openImage());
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
