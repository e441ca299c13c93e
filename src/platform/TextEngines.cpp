#include "platform/TextEngines.h"

#include "platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace framelark {

namespace {

struct Loaded {
    TextEngines engines;
    QString error;
};

Loaded loadModule()
{
    Loaded result;
    QStringList places;
    if (QCoreApplication::instance())
        places.append(QCoreApplication::applicationDirPath() + QStringLiteral("/framelark_text_engines.so"));
    places.append(QStringLiteral(FRAMELARK_TEXT_ENGINES_MODULE));
    QString path;
    for (const QString &place : std::as_const(places)) {
        if (QFileInfo::exists(place)) {
            path = place;
            break;
        }
    }
    if (path.isEmpty()) {
        result.error = QStringLiteral("The text engines module is not installed (looked for %1)")
                           .arg(places.join(QStringLiteral(", ")));
        return result;
    }
    // Never unloaded: engines made by it may live until the process ends.
    auto *library = new QLibrary(path);
    library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library->load()) {
        result.error = QStringLiteral("The text engines module could not be loaded: %1").arg(library->errorString());
        delete library;
        return result;
    }
    TextEngines &e = result.engines;
    e.openLineReader = reinterpret_cast<FramelarkLineReaderOpen>(library->resolve("framelark_line_reader_open"));
    e.closeLineReader = reinterpret_cast<FramelarkLineReaderClose>(library->resolve("framelark_line_reader_close"));
    e.readLine = reinterpret_cast<FramelarkLineReaderRead>(library->resolve("framelark_line_reader_read"));
    e.free = reinterpret_cast<FramelarkEnginesFree>(library->resolve("framelark_engines_free"));
    e.findPhoneNumbers = reinterpret_cast<FramelarkFindPhoneNumbers>(library->resolve("framelark_find_phone_numbers"));
    if (!e.openLineReader || !e.closeLineReader || !e.readLine || !e.free || !e.findPhoneNumbers) {
        result.error = QStringLiteral("The text engines module %1 lacks an entry point").arg(path);
        return result;
    }
    qCInfo(lcPlatform, "Text engines loaded from %s", qUtf8Printable(path));
    return result;
}

} // namespace

const TextEngines *TextEngines::load(QString *error)
{
    static const Loaded module = loadModule();
    if (!module.error.isEmpty()) {
        if (error)
            *error = module.error;
        return nullptr;
    }
    return &module.engines;
}

} // namespace framelark
