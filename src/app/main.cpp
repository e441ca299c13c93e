#include "app/FramelarkApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication::setOrganizationName(QStringLiteral("Framelark"));
    QApplication::setApplicationName(QStringLiteral("Framelark"));
    QApplication::setApplicationVersion(QStringLiteral(FRAMELARK_VERSION));
    QApplication app(argc, argv);
    framelark::FramelarkApp framelark;
    framelark.start();
    return app.exec();
}
