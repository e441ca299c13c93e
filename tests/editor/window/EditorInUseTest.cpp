// The editor as a person uses it: real windows on the test's own X server,
// the keyboard and the pointer driven through XTest, and after each gesture
// a check that the next one still works.

#include "EditorWindowFixture.h"

#include <QApplication>
#include <QScreen>

using namespace framelark;
using namespace framelark::test;

namespace {

// What the X server shows at a point of a widget now, repaints included.
QColor shownAt(const QWidget &widget, QPointF local)
{
    const QPoint at = widget.mapToGlobal(local.toPoint());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

QImage white(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

} // namespace

TEST(EditorInUse, ASpotlightDimsThePictureOnScreenWhileDrawnAndOnceAdded)
{
    Fixture f;
    f.openImage(white({800, 500}));
    EditorView &view = *f.editor.view();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    const QPointF far = canvas.viewPointAt({700, 420});
    ASSERT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));

    view.styleManager().setActiveToolType(ToolType::spotlight);
    // While the spot is drawn, the picture around it dims already.
    input.moveTo(screenPoint(canvas, canvas.viewPointAt({100, 100})));
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        input.moveTo(screenPoint(canvas, canvas.viewPointAt(QPointF(100, 100) + QPointF(40, 30) * i)));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() < 200; }));
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return store.state().effects.size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() < 200; }));

    // Undone, the whole picture is bright again.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().effects.isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));
    f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-spotlight-undone.png")));
}
