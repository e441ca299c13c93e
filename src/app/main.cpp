#include <QApplication>

int main(int argc, char **argv)
{
    QApplication::setOrganizationName(QStringLiteral("Framelark"));
    QApplication::setApplicationName(QStringLiteral("Framelark"));
    QApplication app(argc, argv);
    // A tray program: closing a window never ends it.
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}
