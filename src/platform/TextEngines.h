#pragma once

#include "platform/engines/TextEnginesAbi.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace framelark {

// The text engines module, loaded on first use and kept for the process's
// life: the libraries it brings hold symbols the system's loader never
// unloads, so closing it would give nothing back. It is found from the
// program's own location, never from where it was built, so a copy of the
// program finds the module installed with it. Thread-safe.
class TextEngines
{
public:
    FramelarkLineReaderOpen openLineReader = nullptr;
    FramelarkLineReaderClose closeLineReader = nullptr;
    FramelarkLineReaderRead readLine = nullptr;
    FramelarkEnginesFree free = nullptr;
    FramelarkEnginesForget forget = nullptr;
    FramelarkFindPhoneNumbers findPhoneNumbers = nullptr;

    // The module's entry points; null when it can't be loaded, and `error`
    // then says why.
    static const TextEngines *load(QString *error = nullptr);
    // Where the module is looked for, in this order: beside the program (the
    // build folder, and every test program, has it there), then in the
    // program's own library folder (lib/framelark of an installed prefix).
    static QStringList places();

    // The files of the module and of the libraries it brought with it
    // (loading it first, when it is not yet).
    static QSet<QString> libraries();
    // Lets go of the resident pages of those libraries that hold nothing
    // but their files' bytes (their code, most of them: 13 MB), for when
    // text goes unread a while. The next reading takes them in again from
    // the system's cache of the files, a few milliseconds. Gives how many
    // KiB went.
    static qint64 giveBackPages();
};

} // namespace framelark
