#include "support/CrashReport.h"

#include <QApplication>
#include <QFont>
#include <gmock/gmock.h>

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
    return RUN_ALL_TESTS();
}
