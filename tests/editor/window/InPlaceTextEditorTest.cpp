/*
 * Exercises the in-place text editor inside a real editor window over a plain child widget
 * standing for the canvas. Host wires every panel command and every editor signal into one string
 * log, so each test compares the log with the exact sequence it expects. The helpers feed text in
 * three ways: as a single key event, through the clipboard with Ctrl+V, and as an input method
 * commit. The tests that need real pointer presses and drags use SyntheticInput and map points
 * from canvas coordinates to global ones.
 */
#include "editor/model/TextLayout.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/InPlaceTextEditor.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// The editor over a stand-in canvas inside a real editor window, with every
// report and every window command written to one log in the order they came.
struct Host {
    EditorPanel panel;
    // The canvas is a child of the panel and the editor a child of the canvas, so the editor's
    // geometry is in canvas coordinates; the tests rely on this when they pass box points to
    // canvas->mapToGlobal.
    QWidget *canvas = new QWidget(&panel);
    InPlaceTextEditor *editor = new InPlaceTextEditor(canvas);
    QStringList log;

    Host()
    {
        auto *layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(canvas);
        // ClickFocus lets a press on the canvas take focus from the editor, which is the focus
        // change the commit-on-leave test waits for.
        canvas->setFocusPolicy(Qt::ClickFocus);
        panel.resize(800, 600);
        panel.onSave = [this] { log << QStringLiteral("save"); };
        // The export command is logged as "saveAs", the name the Ctrl+Shift+S case expects.
        panel.onExport = [this] { log << QStringLiteral("saveAs"); };
        panel.onCopy = [this] { log << QStringLiteral("copy"); };
        panel.onUndo = [this] { log << QStringLiteral("undo"); };
        panel.onRedo = [this] { log << QStringLiteral("redo"); };
        panel.onClose = [this] { log << QStringLiteral("close"); };
        panel.onDone = [this] { log << QStringLiteral("done"); };
        panel.onZoom = [this](EditorPanel::Command) { log << QStringLiteral("zoom"); };
        QObject::connect(editor, &InPlaceTextEditor::committed, [this](const QString &text) {
            log << QStringLiteral("committed:") + text;
        });
        QObject::connect(editor, &InPlaceTextEditor::cancelled, [this] { log << QStringLiteral("cancelled"); });
        QObject::connect(editor, &InPlaceTextEditor::heightOverflowed, [this] { log << QStringLiteral("overflow"); });
        // The handle is logged as its integer value and the point is rounded to whole pixels, so
        // expectations can be built from integer widget coordinates.
        QObject::connect(editor, &InPlaceTextEditor::edgeDragStarted, [this](TextResizeHandle handle, QPointF p) {
            log << QStringLiteral("dragStart:%1@%2,%3").arg(int(handle)).arg(qRound(p.x())).arg(qRound(p.y()));
        });
        QObject::connect(editor, &InPlaceTextEditor::edgeDragged, [this](QPointF p) {
            log << QStringLiteral("drag@%1,%2").arg(qRound(p.x())).arg(qRound(p.y()));
        });
        QObject::connect(editor, &InPlaceTextEditor::edgeDragEnded, [this](QPointF p) {
            log << QStringLiteral("dragEnd@%1,%2").arg(qRound(p.x())).arg(qRound(p.y()));
        });
        // The focus waits in every test need an active window, so a window that cannot be
        // activated already fails here.
        panel.show();
        panel.activateWindow();
        EXPECT_TRUE(windowActive(&panel));
    }

    // Opens an edit as the canvas does: at `scale` view points per image
    // point, with the default text style.
    void open(const QString &text = {}, double scale = 1, QPoint at = {100, 80})
    {
        // Padding, widest box, start size and font all scale together. At scale 2 the padding is
        // 16, the widest box 800, the start size 232 by 92 and the font size 40.
        editor->setScaleFactor(scale);
        editor->setScaledPadding(8 * scale);
        editor->setMaxWidth(400 * scale);
        editor->showEditor(
            text, at, QSizeF(116, 46) * scale, TextLayout::font(20 * scale), Qt::red, TextAlignment::center);
        // Input is sent only once the editor holds focus, and waitUntil keeps checking until it
        // does.
        EXPECT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    }

    QString text() const { return editor->toPlainText(); }
};

// Sends one key press with no key code and no release, so the whole string reaches the editor as a
// single insertion. An emoji of two code units therefore arrives as one event, not as two halves.
void typeText(QWidget *widget, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Replaces the application clipboard's text and sends Ctrl+V, so the editor's own paste path and
// its length limit both run.
void paste(QWidget *widget, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// A commit string with no preedit text, as an input method sends when it finishes composing.
void commitByInputMethod(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one emoji, two code units
// The length cases below treat this sequence as one character that goes in whole or not at all.
const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString eAcuteCircumflex = QStringLiteral("e\u0301\u0302"); // one letter, three code units

} // namespace

TEST(InPlaceTextEditor, ShowsAPlaceholderOverAnEmptyText)
{
    // Pixels of the text's colour and of the hint's colour in the box.
    const auto inks = [](InPlaceTextEditor &editor) {
        const QImage picture = editor.grab().toImage();
        const QColor hint = editor.placeholderColor();
        int text = 0, placeholder = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                text += c.red() > 180 && c.green() < 90 && c.blue() < 90;
                placeholder += std::abs(c.red() - hint.red()) < 24 && std::abs(c.green() - hint.green()) < 24
                    && std::abs(c.blue() - hint.blue()) < 24 && c.red() < 200;
            }
        return std::pair {text, placeholder};
    };
    // Two themes times three scales gives six rounds, each with its own Host.
    const QList<std::pair<const char *, void (*)()>> desktops = {{"light", Theme::light}, {"dark", Theme::dark}};
    for (const auto &[desktop, setTheme] : desktops)
    for (const double scale : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        SCOPED_TRACE(desktop);
        // The theme is set before the Host of this round is built, so its panel and editor are
        // created under that theme.
        setTheme();
        Host host;
        host.open({}, scale);
        InPlaceTextEditor &editor = *host.editor;
        EXPECT_TRUE(editor.isActive());
        EXPECT_TRUE(editor.isPlaceholderShown());
        EXPECT_EQ(editor.placeholderText(), QStringLiteral("Type here..."));
        // The hint fits its box, in the hint colour, not the text's.
        EXPECT_GE(editor.width() - 2 * editor.scaledPadding(),
            QFontMetricsF(editor.font(), editor.viewport()).horizontalAdvance(editor.placeholderText()));
        const auto [textInk, hintInk] = inks(editor);
        EXPECT_EQ(textInk, 0);
        EXPECT_GT(hintInk, 10);
        // The picture keeps a 20 pixel margin around the box and is named by theme and by scale in
        // percent, so scale 0.5 gives "50".
        host.panel.grab(editor.geometry().adjusted(-20, -20, 20, 20))
            .save(shotPath(QStringLiteral("in-place-editor-placeholder-%1-%2.png")
                    .arg(QLatin1String(desktop))
                    .arg(qRound(scale * 100))));

        QTest::keyClicks(&editor, QStringLiteral("Hi"));
        EXPECT_EQ(host.text(), QStringLiteral("Hi"));
        EXPECT_FALSE(editor.isPlaceholderShown());
        EXPECT_GT(inks(editor).first, 10);
        // Two backspaces empty the text again, so the hint must come back.
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Backspace);
        EXPECT_TRUE(editor.isPlaceholderShown());
    }
    // Puts the light theme back so that later tests do not run under the dark one.
    Theme::light();
}

TEST(InPlaceTextEditor, HoldsAtMost500CodeUnitsAndNeverSplitsACharacter)
{
    // How the inserted text arrives; returnKey sends Return and ignores `inserted`.
    enum class Input { typed, pasted, inputMethod, returnKey };
    // Worked cases: 499 'a's plus "b" reach exactly 500, while at 500 the "b" is refused. Pasting
    // "xyz12" after 497 keeps only "xyz". With 3 of 500 selected, 497 remain, so only "123" of
    // "12345" fits. "x\r\ny" is stored as "x\ny", three units, so 497 + 3 = 500.
    const struct {
        const char *name;
        qsizetype before; // 'a's already there
        qsizetype selected; // of them, selected at the end
        Input input;
        QString inserted;
        QString expectedEnd; // what the text ends with afterwards
        qsizetype expectedLength;
    } cases[] = {
        {"the 500th letter", 499, 0, Input::typed, QStringLiteral("b"), QStringLiteral("ab"), 500},
        {"the 501st letter", 500, 0, Input::typed, QStringLiteral("b"), QStringLiteral("aa"), 500},
        {"an emoji one unit short", 499, 0, Input::typed, smile, QStringLiteral("aa"), 499},
        {"an emoji that fits", 498, 0, Input::typed, smile, QStringLiteral("a") + smile, 500},
        {"a paste cut to what fits", 497, 0, Input::pasted, QStringLiteral("xyz12"), QStringLiteral("axyz"), 500},
        {"a paste cut before an emoji", 497, 0, Input::pasted, QStringLiteral("xy") + smile,
            QStringLiteral("axy"), 499},
        {"a paste cut before a letter with its marks", 497, 0, Input::pasted,
            QStringLiteral("x") + eAcuteCircumflex, QStringLiteral("ax"), 498},
        {"a letter with its marks that fits", 497, 0, Input::pasted, eAcuteCircumflex,
            QStringLiteral("a") + eAcuteCircumflex, 500},
        {"an emoji sequence too long for the room", 495, 0, Input::pasted, family, QStringLiteral("aa"), 495},
        {"an emoji sequence that fits", 492, 0, Input::pasted, family, QStringLiteral("a") + family, 500},
        {"a paste over a selection", 500, 3, Input::pasted, QStringLiteral("12345"), QStringLiteral("a123"), 500},
        {"nothing fits: the selection stays", 500, 0, Input::pasted, QStringLiteral("1"), QStringLiteral("aa"), 500},
        {"a Windows line break counts once", 497, 0, Input::pasted, QStringLiteral("x\r\ny"),
            QStringLiteral("ax\ny"), 500},
        {"an input method's text is cut too", 498, 0, Input::inputMethod, QStringLiteral("xyz"),
            QStringLiteral("axy"), 500},
        {"Return at the limit", 500, 0, Input::returnKey, {}, QStringLiteral("aa"), 500},
        {"Return below the limit", 499, 0, Input::returnKey, {}, QStringLiteral("a\n"), 500},
    };
    // Each case starts over with a fresh Host, so the edits of one case cannot shift the counts of
    // the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.open(QString(c.before, u'a'));
        // The cursor goes to the end and then moves left with KeepAnchor, selecting the last
        // `selected` letters; with zero it only places the caret at the end.
        QTextCursor cursor = host.editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(c.selected));
        host.editor->setTextCursor(cursor);
        switch (c.input) {
        case Input::typed:
            typeText(host.editor, c.inserted);
            break;
        case Input::pasted:
            paste(host.editor, c.inserted);
            break;
        case Input::inputMethod:
            commitByInputMethod(host.editor, c.inserted);
            break;
        case Input::returnKey:
            QTest::keyClick(host.editor, Qt::Key_Return);
            break;
        }
        // Both the length and the last characters are checked, so a cut in the wrong place fails
        // even when the count is right; on failure the last 8 characters are printed.
        EXPECT_EQ(host.text().size(), c.expectedLength);
        EXPECT_TRUE(host.text().endsWith(c.expectedEnd)) << qPrintable(host.text().right(8));
        // Hitting the limit must never end the edit.
        EXPECT_TRUE(host.editor->isActive());
    }
}

TEST(InPlaceTextEditor, KeysEndTheEditOrGoOnToTheWindow)
{
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Expected log entries in order: where a command is passed on, the commit is logged before
        // the window command.
        QStringList expectedLog; // after typing "Hi"
        bool stillActive;
    } cases[] = {
        {"Return types a line break", Qt::Key_Return, Qt::NoModifier, {}, true},
        {"Ctrl+Return commits and is not Done", Qt::Key_Return, Qt::ControlModifier, {"committed:Hi"}, false},
        {"Ctrl+Enter commits", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, {"committed:Hi"}, false},
        {"Escape cancels and leaves the window open", Qt::Key_Escape, Qt::NoModifier, {"cancelled"}, false},
        {"Ctrl+S commits, then saves", Qt::Key_S, Qt::ControlModifier, {"committed:Hi", "save"}, false},
        {"Ctrl+Shift+S commits, then saves as", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
            {"committed:Hi", "saveAs"}, false},
        {"Ctrl+C commits, then copies", Qt::Key_C, Qt::ControlModifier, {"committed:Hi", "copy"}, false},
        {"Ctrl+W commits, then closes", Qt::Key_W, Qt::ControlModifier, {"committed:Hi", "close"}, false},
        {"Ctrl+Z undoes typing, not the document", Qt::Key_Z, Qt::ControlModifier, {}, true},
        {"Ctrl+= zooms and goes on typing", Qt::Key_Equal, Qt::ControlModifier, {"zoom"}, true},
    };
    // Every case types "Hi" into a fresh Host before its key, so the commit entries read
    // "committed:Hi".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.open();
        QTest::keyClicks(host.editor, QStringLiteral("Hi"));
        QTest::keyClick(host.editor, c.key, c.modifiers);
        EXPECT_EQ(host.log, c.expectedLog);
        EXPECT_EQ(host.editor->isActive(), c.stillActive);
    }

    // The line break, and undo inside the box.
    Host host;
    host.open();
    QTest::keyClicks(host.editor, QStringLiteral("Hi"));
    QTest::keyClick(host.editor, Qt::Key_Return);
    QTest::keyClicks(host.editor, QStringLiteral("there"));
    EXPECT_EQ(host.text(), QStringLiteral("Hi\nthere"));
    QTest::keyClick(host.editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(host.text(), QStringLiteral("Hi\nthere"));
    EXPECT_TRUE(host.log.isEmpty());
}

TEST(InPlaceTextEditor, LeavingTheBoxCommitsUnlessThePressResizesIt)
{
    // Real pointer presses are needed for focus to move to the canvas; without the synthetic input
    // device the test stops here.
    SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    Host host;
    host.open(QStringLiteral("Note"));
    // The box is taken once, in canvas coordinates, and every press below is placed relative to
    // it.
    const QRect box = host.editor->geometry();
    // A full click at a canvas point, followed by sync so the events are delivered before the next
    // check.
    const auto pressOnCanvas = [&](QPoint canvasPoint) {
        input.moveTo(host.canvas->mapToGlobal(canvasPoint));
        input.buttonDown();
        input.buttonUp();
        input.sync();
    };

    // Just beside the left edge, and near a corner: the canvas will resize
    // the text; the edit goes on.
    pressOnCanvas(QPoint(box.left() - 6, box.center().y()));
    EXPECT_TRUE(waitUntil([&] { return host.canvas->hasFocus(); }));
    EXPECT_TRUE(host.editor->isActive());
    // Focus is given back to the editor before each press, so each press is a fresh focus loss.
    host.editor->ensureFocus();
    EXPECT_TRUE(waitUntil([&] { return host.editor->hasFocus(); }));
    // The same holds 5 pixels right of and 6 pixels below the bottom-right corner.
    pressOnCanvas(QPoint(box.right() + 5, box.bottom() + 6));
    EXPECT_TRUE(waitUntil([&] { return host.canvas->hasFocus(); }));
    EXPECT_TRUE(host.editor->isActive());
    EXPECT_TRUE(host.log.isEmpty());

    // Anywhere else commits.
    host.editor->ensureFocus();
    EXPECT_TRUE(waitUntil([&] { return host.editor->hasFocus(); }));
    // 60 pixels away on both axes is outside every resize zone, so the edit commits its text
    // "Note".
    pressOnCanvas(QPoint(box.right() + 60, box.bottom() + 60));
    // The commit may come after the press events have been handled, so the test waits for a log
    // entry instead of checking at once.
    EXPECT_TRUE(waitUntil([&] { return !host.log.isEmpty(); }));
    EXPECT_EQ(host.log, QStringList {QStringLiteral("committed:Note")});
    EXPECT_FALSE(host.editor->isActive());

    // Hiding commits nothing.
    host.log.clear();
    // hideEditor ends the edit without emitting either committed or cancelled.
    host.open(QStringLiteral("Other"));
    host.editor->hideEditor();
    EXPECT_FALSE(host.editor->isVisible());
    EXPECT_FALSE(host.editor->isActive());
    EXPECT_TRUE(host.log.isEmpty());
}

TEST(InPlaceTextEditor, EdgesDragInsteadOfMovingTheCaret)
{
    SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    Host host;
    host.open(QStringLiteral("Some words here"));
    InPlaceTextEditor &editor = *host.editor;
    const QRect box = editor.geometry();

    // Points are in the editor's own coordinates. 3 pixels inside the left or right edge pick that
    // edge, and 4 pixels in from both the right and the bottom picks the corner. The centre and a
    // point 12 pixels from the left are text area.
    const struct {
        QPointF point;
        std::optional<TextResizeHandle> handle;
    } zones[] = {
        {{3, box.height() / 2.0}, TextResizeHandle::left},
        {{box.width() - 3.0, 5}, TextResizeHandle::right},
        {{box.width() - 4.0, box.height() - 4.0}, TextResizeHandle::bottomRight},
        {{box.width() / 2.0, box.height() / 2.0}, std::nullopt},
        {{12, box.height() / 2.0}, std::nullopt},
    };
    for (const auto &zone : zones)
        EXPECT_EQ(editor.edgeHandle(zone.point), zone.handle) << zone.point.x() << "," << zone.point.y();

    // A drag on the right edge reports the canvas's points and leaves the
    // caret where it was.
    const int caret = editor.textCursor().position();
    // The drag starts 3 pixels inside the right edge at mid height, given in canvas coordinates.
    const QPoint from = box.topLeft() + QPoint(box.width() - 3, box.height() / 2);
    // A 40 pixel drag to the right in 4 steps.
    input.drag(host.canvas->mapToGlobal(from), host.canvas->mapToGlobal(from + QPoint(40, 0)), 4);
    input.sync();
    // Waits until there are at least two entries and the last one is the drag's end.
    EXPECT_TRUE(waitUntil([&] { return host.log.size() >= 2 && host.log.last().startsWith(QStringLiteral("dragEnd")); }));
    ASSERT_FALSE(host.log.isEmpty());
    // The reported points equal `from` and `from` + 40, which are canvas coordinates; the editor
    // reports the drag in its parent's coordinates, not its own.
    EXPECT_EQ(host.log.first(), QStringLiteral("dragStart:%1@%2,%3")
                                    .arg(int(TextResizeHandle::right))
                                    .arg(from.x())
                                    .arg(from.y()));
    EXPECT_EQ(host.log.last(), QStringLiteral("dragEnd@%1,%2").arg(from.x() + 40).arg(from.y()));
    EXPECT_TRUE(host.log.contains(QStringLiteral("drag@%1,%2").arg(from.x() + 40).arg(from.y())));
    EXPECT_FALSE(editor.isEdgeDragging());
    EXPECT_EQ(editor.textCursor().position(), caret);
    EXPECT_TRUE(editor.isActive());

    // Inside, a press moves the caret and reports nothing.
    host.log.clear();
    // A press at the box centre lies outside every edge zone, so it is a normal text press.
    input.moveTo(host.canvas->mapToGlobal(box.topLeft() + QPoint(box.width() / 2, box.height() / 2)));
    input.buttonDown();
    input.buttonUp();
    input.sync();
    EXPECT_TRUE(waitUntil([&] { return editor.textCursor().position() != caret; }));
    EXPECT_TRUE(host.log.isEmpty());
}

TEST(InPlaceTextEditor, SizesTheBoxFromItsText)
{
    Host host;
    InPlaceTextEditor &editor = *host.editor;
    QList<QSizeF> reported;
    // Collects every size the editor reports, so each check can compare the last report with the
    // widget's real size.
    QObject::connect(&editor, &InPlaceTextEditor::sizeChanged, [&](QSizeF size) { reported << size; });

    // A short text: the minimum, 2p + 100s by 2p + 30s, at any scale. An
    // empty one is as wide as its placeholder needs, if that is wider.
    for (const double scale : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        editor.hideEditor();
        host.open(QStringLiteral("Hi"), scale);
        // The minimum is 2p + 100s by 2p + 30s with p = 8s. At scale 0.5 that is 58 by 23, and at
        // scale 2 it is 232 by 92, the start size open() passes.
        const QSizeF minimum(16 * scale + 100 * scale, 16 * scale + 30 * scale);
        EXPECT_EQ(editor.minimumBoxSize(), minimum);
        // The widget's size is whole pixels, so its width is checked to lie between the floor and
        // the ceiling of the fractional minimum.
        EXPECT_GE(editor.width(), qFloor(minimum.width()));
        EXPECT_LE(editor.width(), qCeil(minimum.width()));
        EXPECT_GE(editor.height(), qFloor(minimum.height()));
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_EQ(reported.last(), QSizeF(editor.size()));

        editor.hideEditor();
        host.open({}, scale);
        // An empty box must be wide enough for the hint plus the padding on both sides; the upper
        // bound allows 3 pixels of rounding.
        const double hint = QFontMetricsF(editor.font(), editor.viewport()).horizontalAdvance(editor.placeholderText());
        EXPECT_GE(editor.width(), std::max(minimum.width(), 16 * scale + hint));
        EXPECT_LE(editor.width(), std::max(minimum.width(), 16 * scale + hint) + 3);
    }

    // Growing with the widest line up to the widest box, then wrapping.
    editor.hideEditor();
    host.open({}, 1);
    // The height of one line of text at scale 1, compared against as lines are added.
    const int oneLine = editor.height();
    QTest::keyClicks(&editor, QStringLiteral("Wide"));
    const int shortWidth = editor.width();
    QTest::keyClicks(&editor, QStringLiteral(" and wider words"));
    EXPECT_GT(editor.width(), shortWidth);
    EXPECT_EQ(editor.height(), oneLine);
    // Past the widest box of 400 at scale 1, the width stops growing and the text wraps, so the
    // height rises.
    QTest::keyClicks(&editor, QStringLiteral(" until the line is longer than the widest box allows"));
    EXPECT_LE(editor.width(), 400);
    EXPECT_GT(editor.width(), 350);
    EXPECT_GT(editor.height(), oneLine);
    EXPECT_EQ(reported.last(), QSizeF(editor.size()));

    // A line narrower than the widest box stays one line, at any scale.
    for (const double scale : {0.5, 0.6, 0.65625, 1.0, 1.2, 1.3125, 1.5, 2.0, 3.3}) {
        for (const QString &line : {QStringLiteral("hello there"), QStringLiteral("Wide and wider words"),
                 QStringLiteral("MMMM iiii WWWW")}) {
            editor.hideEditor();
            host.open({}, scale);
            QTest::keyClicks(&editor, line);
            // Only the first block is checked, since the typed line has no line break.
            EXPECT_EQ(editor.document()->firstBlock().layout()->lineCount(), 1) << scale << " " << qPrintable(line);
        }
    }

    // The font follows the scale: the same text is twice as large at 2.
    editor.hideEditor();
    host.open(QStringLiteral("Scaled words grow too"), 1);
    const QSize atOne = editor.size();
    editor.hideEditor();
    host.open(QStringLiteral("Scaled words grow too"), 2);
    // A tolerance of 4 pixels allows for font metrics and widget sizes that do not scale exactly.
    EXPECT_NEAR(editor.width(), 2 * atOne.width(), 4);
    EXPECT_NEAR(editor.height(), 2 * atOne.height(), 4);

    // A user width wraps the text; a user height too low for it is told and
    // gives way, one high enough is kept.
    editor.hideEditor();
    host.open(QStringLiteral("one two three four five six seven"), 1);
    // A user width of 120 is kept exactly and wraps the seven words onto more lines.
    editor.setScaledUserWidth(120);
    EXPECT_EQ(editor.width(), 120);
    const int wrapped = editor.height();
    EXPECT_GT(wrapped, oneLine);
    // A height of 40 cannot hold the wrapped text, so the editor emits heightOverflowed once and
    // keeps the wrapped height.
    editor.setScaledUserHeight(40);
    EXPECT_EQ(host.log, QStringList {QStringLiteral("overflow")});
    EXPECT_EQ(editor.height(), wrapped);
    // A user height taller than the text needs is kept as given.
    editor.setScaledUserHeight(wrapped + 50);
    EXPECT_EQ(editor.height(), wrapped + 50);
}

TEST(InPlaceTextEditor, ASecondShowKeepsWhatWasTypedAndMovesTheBox)
{
    Host host;
    host.open(QStringLiteral("Old"));
    QTest::keyClicks(host.editor, QStringLiteral(" and new"));
    const QSize size = host.editor->size();
    // Shows again with the same starting text, a new point, a 10 by 10 size, blue and left
    // alignment. The typed text and the box size are kept, while the position, colour and
    // alignment follow the new call.
    host.editor->showEditor(QStringLiteral("Old"), QPointF(150, 90), QSizeF(10, 10), TextLayout::font(20), Qt::blue,
        TextAlignment::left);
    EXPECT_EQ(host.text(), QStringLiteral("Old and new"));
    EXPECT_EQ(host.editor->pos(), QPoint(150, 90));
    EXPECT_EQ(host.editor->size(), size);
    EXPECT_EQ(host.editor->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(host.editor->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_TRUE(host.editor->isActive());
}
