#include "app/AppLogging.h"
#include "app/FramelarkApp.h"
#include "app/RunningInstance.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char **argv)
{
    // Routine lines stay out of the terminal; QT_LOGGING_RULES (read after
    // these rules) turns them on again.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.debug=false"));
    QApplication::setOrganizationName(QStringLiteral("Framelark"));
    QApplication::setApplicationName(QStringLiteral("Framelark"));
    QApplication::setApplicationVersion(QStringLiteral(FRAMELARK_VERSION));
    // Before anything touches the display, the hot keys or the history: a
    // second start changes nothing of the first.
    framelark::RunningInstance instance;
    if (!instance.claim()) {
        qCInfo(lcApp, "Framelark is already running");
        return 0;
    }
    QApplication app(argc, argv);
    framelark::FramelarkApp framelark;
    framelark.start();
    return app.exec();
}
