#pragma once

#include <QByteArray>
#include <QString>

namespace framelark {

// What reading a file of the program's own gave: the program writes these
// files itself, as plain files of a bounded size, so anything else under the
// name (a FIFO, a device, a link to one, a file far larger than any it
// writes) is refused without blocking and without reading past the bound.
struct RegularFileContents {
    enum class Outcome {
        read,
        // Nothing under the name (or a link that leads nowhere).
        missing,
        // Something other than a plain file: a FIFO, a device, a folder.
        notRegular,
        // Larger than the bound; nothing of it is kept.
        tooLarge,
        // It could not be opened or read; `error` says why.
        failed,
    };

    Outcome outcome = Outcome::missing;
    QByteArray data;
    QString error;
};

// Reads the whole file at `path` when it is a plain file of at most
// `maxBytes` bytes. Links are followed; what they lead to is judged. Callable
// from any thread.
RegularFileContents readRegularFile(const QString &path, qint64 maxBytes);

} // namespace framelark
