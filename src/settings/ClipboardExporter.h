#pragma once

#include <QImage>
#include <QThreadPool>

#include <qcorotask.h>

namespace framelark {

class Clipboard;

// Puts pictures on the clipboard as PNG. Encoding runs one call at a time on
// a worker thread of its own; the clipboard itself is set from the main
// thread, where callers await it.
class ClipboardExporter
{
public:
    explicit ClipboardExporter(Clipboard &clipboard);
    ~ClipboardExporter();
    ClipboardExporter(const ClipboardExporter &) = delete;
    ClipboardExporter &operator=(const ClipboardExporter &) = delete;

    // Replaces the clipboard's content with the picture as PNG data. Throws
    // ExportError: encodingFailed (the clipboard is left as it was) or
    // clipboardFailed.
    QCoro::Task<void> copyToClipboard(QImage image);

private:
    Clipboard &m_clipboard;
    QThreadPool m_worker;
};

} // namespace framelark
