/*
 * Loads the text engines module once per process, from the first of its places that exists, and
 * resolves its six entry points into a TextEngines table. The result is cached in a function-local
 * static, including a failure's message, so a failed load is not retried and every later load()
 * reports the same error. It also records which files the load newly mapped, so giveBackPages()
 * can later release their resident pages.
 */
#include "platform/TextEngines.h"

#include "platform/PlatformLogging.h"
#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace framelark {

namespace {

const QString moduleName = QStringLiteral("framelark_text_engines.so");

struct Loaded {
    TextEngines engines;
    QString error;
    // Kept, never deleted: engines made by the module may live until the
    // process ends, so it is never unloaded.
    QLibrary *library = nullptr;
    // The files loading it mapped.
    QSet<QString> libraries;
};

// Comparing the mapped files before and after load() gives the files this load brought in: the
// module and any of its libraries not already mapped.
Loaded loadModule()
{
    Loaded result;
    const QStringList places = TextEngines::places();
    QString path;
    for (const QString &place : places) {
        if (QFileInfo::exists(place)) {
            path = place;
            break;
        }
    }
    if (path.isEmpty()) {
        result.error = QStringLiteral("Text recognition is not installed: its module %1 is missing (looked for %2)")
                           .arg(moduleName, places.join(QStringLiteral(", ")));
        return result;
    }
    auto loading = std::make_unique<QLibrary>(path);
    // PreventUnloadHint keeps the module mapped even if the QLibrary is unloaded, since engines it
    // made may outlive any owner.
    loading->setLoadHints(QLibrary::PreventUnloadHint);
    const QSet<QString> before = ProcessMemory::mappedFiles();
    if (!loading->load()) {
        result.error
            = QStringLiteral("Text recognition could not load its module %1: %2").arg(path, loading->errorString());
        return result;
    }
    // Only on success is the QLibrary released from the unique_ptr and kept. On a failed load it
    // is deleted on return.
    QLibrary *library = loading.release();
    result.library = library;
    result.libraries = ProcessMemory::mappedFiles() - before;
    TextEngines &e = result.engines;
    e.openLineReader = reinterpret_cast<FramelarkLineReaderOpen>(library->resolve("framelark_line_reader_open"));
    e.closeLineReader = reinterpret_cast<FramelarkLineReaderClose>(library->resolve("framelark_line_reader_close"));
    e.readLine = reinterpret_cast<FramelarkLineReaderRead>(library->resolve("framelark_line_reader_read"));
    e.free = reinterpret_cast<FramelarkEnginesFree>(library->resolve("framelark_engines_free"));
    e.forget = reinterpret_cast<FramelarkEnginesForget>(library->resolve("framelark_engines_forget"));
    e.findPhoneNumbers = reinterpret_cast<FramelarkFindPhoneNumbers>(library->resolve("framelark_find_phone_numbers"));
    // All six entry points are required, and one missing makes the whole module count as not
    // loaded.
    if (!e.openLineReader || !e.closeLineReader || !e.readLine || !e.free || !e.forget || !e.findPhoneNumbers) {
        result.error = QStringLiteral("The text engines module %1 lacks an entry point").arg(path);
        return result;
    }
    qCDebug(lcPlatform, "Text engines loaded from %s", qUtf8Printable(path));
    return result;
}

const Loaded &loadedModule()
{
    // The static is initialised once even when workers call here concurrently; they wait for the
    // first load to finish.
    static const Loaded module = loadModule();
    return module;
}

} // namespace

QStringList TextEngines::places()
{
    // Without an application object the program folder is unknown, so there are no places and the
    // load fails as "missing".
    if (!QCoreApplication::instance())
        return {};
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder + QLatin1Char('/') + moduleName,
        QDir::cleanPath(programFolder + QStringLiteral("/" FRAMELARK_TEXT_ENGINES_FROM_PROGRAM "/") + moduleName)};
}

const TextEngines *TextEngines::load(QString *error)
{
    const Loaded &module = loadedModule();
    if (!module.error.isEmpty()) {
        if (error)
            *error = module.error;
        return nullptr;
    }
    return &module.engines;
}

QSet<QString> TextEngines::libraries()
{
    return loadedModule().libraries;
}

qint64 TextEngines::giveBackPages()
{
    const QSet<QString> files = libraries();
    // With a failed load or no newly mapped files there is nothing to release, so it returns 0
    // without calling.
    return files.isEmpty() ? 0 : ProcessMemory::giveBackFilePages(files);
}

} // namespace framelark
