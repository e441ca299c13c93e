#include "editor/lifecycle/ExportRenderer.h"

#include "editor/model/EditorError.h"
#include "editor/rendering/DocumentRenderer.h"
#include "editor/rendering/RenderingLogging.h"
#include "platform/PlatformError.h"
#include "platform/SerialWorker.h"
#include "settings/ClipboardExporter.h"
#include "settings/ExportError.h"
#include "settings/ExportSettingsProtocol.h"

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <variant>

namespace framelark {

namespace {

using RenderResult = std::variant<QImage, EditorError>;

// Counted on the main thread, for as long as a render, an export or a copy
// runs there or on the workers it awaits.
int exportsRunning = 0;

class RunningExport
{
public:
    RunningExport() { ++exportsRunning; }
    ~RunningExport() { --exportsRunning; }
    RunningExport(const RunningExport &) = delete;
    RunningExport &operator=(const RunningExport &) = delete;
};

RenderResult renderOnWorker(const EditorState &state, const RedactionNoise &noise, WallpaperImageCache &wallpapers)
{
    try {
        return DocumentRenderer::render(state, noise, wallpapers);
    } catch (const EditorError &error) {
        return error;
    }
}

// An encoder that fails is the render's failure; folders, files and a
// clipboard that cannot be written are the writers', passed on as they are.
[[noreturn]] void rethrowWriteFailure(const ExportError &error)
{
    if (error.kind() == ExportError::Kind::encodingFailed)
        throw EditorError::exportFailed(error.description());
    throw error;
}

} // namespace

ExportRenderer::ExportRenderer(const ExportSettingsProtocol &settings, WallpaperImageCache &wallpapers)
    : m_settings(settings)
    , m_randomness(m_systemRandomness)
    , m_wallpapers(wallpapers)
{
    makeSerialWorker(m_worker, QStringLiteral("ExportRenderer"));
}

ExportRenderer::ExportRenderer(
    const ExportSettingsProtocol &settings, Randomness &randomness, WallpaperImageCache &wallpapers)
    : m_settings(settings)
    , m_randomness(randomness)
    , m_wallpapers(wallpapers)
{
    makeSerialWorker(m_worker, QStringLiteral("ExportRenderer"));
}

ExportRenderer::~ExportRenderer()
{
    m_worker.waitForDone();
}

int ExportRenderer::runningExports()
{
    return exportsRunning;
}

QCoro::Task<QImage> ExportRenderer::renderImage(EditorState state)
{
    const RunningExport running;
    RedactionNoise::Key key;
    try {
        m_randomness.fill(key.data(), sizeof key);
    } catch (const PlatformError &error) {
        qCCritical(
            lcEditorExport, "No random numbers for the redactions' noise: %s", qUtf8Printable(error.description()));
        throw EditorError::exportFailed(error.description());
    }
    // The future is named first: g++ 12 destroys the captures of a lambda
    // written inside a co_await expression twice.
    auto rendering = QtConcurrent::run(&m_worker,
        [state, key, wallpapers = &m_wallpapers] { return renderOnWorker(state, RedactionNoise(key), *wallpapers); });
    RenderResult result = co_await rendering;
    if (const auto *error = std::get_if<EditorError>(&result))
        throw *error;
    co_return std::get<QImage>(std::move(result));
}

QCoro::Task<QUrl> ExportRenderer::exportFile(
    EditorState state, QUrl url, ImageFormat format, FileExporter::ExistingFile existing)
{
    const RunningExport running;
    QElapsedTimer timer;
    timer.start();
    const double quality = format == ImageFormat::jpeg ? m_settings.jpegQuality() : 1.0;
    QCoro::Task<QImage> rendering = renderImage(std::move(state));
    QImage picture = co_await std::move(rendering);
    QUrl written;
    try {
        QCoro::Task<QUrl> writing = m_writer.write(std::move(picture), url, format, quality, existing);
        written = co_await std::move(writing);
    } catch (const ExportError &error) {
        rethrowWriteFailure(error);
    }
    qCDebug(lcEditorExport, "Exported %s in %.*fms", qUtf8Printable(written.fileName()), 2, timer.nsecsElapsed() / 1e6);
    co_return written;
}

QCoro::Task<void> ExportRenderer::copyToClipboard(EditorState state, ClipboardExporter &clipboard)
{
    const RunningExport running;
    QCoro::Task<QImage> rendering = renderImage(std::move(state));
    QImage picture = co_await std::move(rendering);
    try {
        QCoro::Task<void> copying = clipboard.copyToClipboard(std::move(picture));
        co_await std::move(copying);
    } catch (const ExportError &error) {
        rethrowWriteFailure(error);
    }
}

} // namespace framelark
