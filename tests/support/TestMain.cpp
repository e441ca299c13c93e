#include "support/CrashReport.h"

#include <QApplication>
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
    return RUN_ALL_TESTS();
}
