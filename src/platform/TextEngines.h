#pragma once

#include "platform/TextEnginesAbi.h"

#include <QString>

namespace framelark {

// The text engines module, loaded on first use (from the program's own folder,
// else from where the build put it) and kept for the process's life.
// Thread-safe.
class TextEngines
{
public:
    FramelarkLineReaderOpen openLineReader = nullptr;
    FramelarkLineReaderClose closeLineReader = nullptr;
    FramelarkLineReaderRead readLine = nullptr;
    FramelarkEnginesFree free = nullptr;
    FramelarkFindPhoneNumbers findPhoneNumbers = nullptr;

    // The module's entry points; null when it can't be loaded, and `error`
    // then says why.
    static const TextEngines *load(QString *error = nullptr);
};

} // namespace framelark
