#include "settings/ClipboardExporter.h"

#include "platform/Clipboard.h"
#include "platform/ImageCodec.h"
#include "platform/PlatformLogging.h"
#include "platform/SerialWorker.h"
#include "settings/ExportError.h"

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

namespace framelark {

ClipboardExporter::ClipboardExporter(Clipboard &clipboard)
    : m_clipboard(clipboard)
{
    makeSerialWorker(m_worker, QStringLiteral("ClipboardExporter"));
}

ClipboardExporter::~ClipboardExporter()
{
    m_worker.waitForDone();
}

QCoro::Task<void> ClipboardExporter::copyToClipboard(QImage image)
{
    QElapsedTimer timer;
    timer.start();

    // The future is named first: g++ 12 destroys the captures of a lambda
    // written inside a co_await expression twice.
    auto encoding = QtConcurrent::run(&m_worker, [image] { return encodePng(image); });
    const std::optional<EncodedImage> png = co_await encoding;
    if (!png || png->isEmpty())
        throw ExportError::encodingFailed();
    // Offering the encoded bytes keeps the clipboard from encoding the picture
    // again for every paste.
    if (!m_clipboard.setPng(png->toByteArray(), image))
        throw ExportError::clipboardFailed();

    qCDebug(lcClipboard, "Copied to clipboard in %.*fms", 2, timer.nsecsElapsed() / 1e6);
}

} // namespace framelark
