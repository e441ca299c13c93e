#include "support/CrashReport.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gmock/gmock.h>

#include <memory>

namespace {

using framelark::test::SyntheticInput;
using framelark::test::waitUntil;

// Qt keeps the last place it saw the pointer and takes a move to that same
// place for no move at all. A pointer moved where none of this program's
// windows are leaves that place stale, and a later move onto it (a test's
// hover over the spot an earlier test left the pointer on) would go unseen.
// A small window of ours at the pointer's new place lets Qt see it arrive.
void showQtThePointerAt(SyntheticInput &input, QPoint point)
{
    QWidget marker(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    marker.setAttribute(Qt::WA_ShowWithoutActivating);
    marker.setMouseTracking(true);
    marker.setGeometry(QRect(point - QPoint(8, 8), QSize(17, 17)));
    struct LastMove : QObject
    {
        QPoint seen {-1, -1};
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseMove)
                seen = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            return false;
        }
    } lastMove;
    marker.installEventFilter(&lastMove);
    marker.show();
    if (waitUntil([&] { return marker.windowHandle() && marker.windowHandle()->isExposed(); }, 2000)) {
        input.moveTo(point + QPoint(1, 1));
        input.moveTo(point);
        waitUntil([&] { return lastMove.seen == point; }, 2000);
    }
    marker.hide();
    input.sync();
}

// The tests of one program share one X server: each starts with the pointer
// where the server put it and no key or button held, as when it runs alone.
// A pointer left resting where a window will appear (a card the last test
// clicked) would hover that window and change what it does.
class FreshInputForEachTest : public ::testing::EmptyTestEventListener
{
public:
    FreshInputForEachTest()
        : m_start(m_input.state())
    {
    }
    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (m_input.restore(m_start))
            showQtThePointerAt(m_input, m_start.pointer);
    }

private:
    SyntheticInput m_input;
    SyntheticInput::State m_start;
};

} // namespace

// Every test program shares this main: one QApplication for the whole run,
// with the program's own organisation and application names so settings land
// where the program itself keeps them (inside the test's private HOME).
int main(int argc, char **argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    framelark::test::installCrashReport();
    QApplication::setOrganizationName(QStringLiteral("Framelark"));
    QApplication::setApplicationName(QStringLiteral("Framelark"));
    QApplication app(argc, argv);
    // run-isolated shows fontconfig the test font package's fonts only and
    // names their family; the widgets take it whatever the platform's theme
    // would choose, so a picture with text is the same on every machine.
    if (const QString family = qEnvironmentVariable("FRAMELARK_TEST_FONT"); !family.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamilies({family});
        QApplication::setFont(font);
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto listener = std::make_unique<FreshInputForEachTest>();
        ::testing::UnitTest::GetInstance()->listeners().Append(listener.release());
    }
    return RUN_ALL_TESTS();
}
