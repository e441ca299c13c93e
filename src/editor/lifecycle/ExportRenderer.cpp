/*
 * Renders a document on a one-thread worker pool and hands the picture to a file writer or a
 * clipboard writer. renderImage draws a fresh noise key, runs DocumentRenderer there, and carries
 * a render error back as a value, to be thrown again on the awaiting side. exportFile and
 * copyToClipboardUnlessSame await renderImage, then give the picture to the writer and turn an
 * encoder's ExportError into EditorError. Each public coroutine counts itself in the shared
 * RunningWork while it runs. The destructor waits for the worker, whose tasks point into this
 * renderer.
 */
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

#include <algorithm>
#include <cstring>
#include <variant>

namespace framelark {

namespace {

using RenderResult = std::variant<QImage, EditorError>;

// The error is caught here and returned inside the variant, so the future carries it as data
// across the thread boundary. Only EditorError is caught this way.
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
    // Only encodingFailed becomes EditorError::exportFailed; save and clipboard failures keep
    // their own ExportError kind for the caller.
    if (error.kind() == ExportError::Kind::encodingFailed)
        throw EditorError::exportFailed(error.description());
    throw error;
}

// Whether two pictures of one size show the same colours, whatever formats
// they are kept in. Bands of rows are converted at a time, so that a tall
// picture is never held twice over.
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    // Converting both pictures to one premultiplied format makes fully transparent pixels equal
    // whatever colour they store, since their components all become 0.
    const auto common = QImage::Format_ARGB32_Premultiplied;
    const int band = 256;
    // A height of 600 gives bands starting at 0, 256 and 512, of 256, 256 and 88 rows.
    for (int top = 0; top < a.height(); top += band) {
        const int rows = std::min(band, a.height() - top);
        const QImage first = a.copy(0, top, a.width(), rows).convertToFormat(common);
        const QImage second = b.copy(0, top, b.width(), rows).convertToFormat(common);
        for (int y = 0; y < rows; ++y)
            if (std::memcmp(first.constScanLine(y), second.constScanLine(y), size_t(a.width()) * 4) != 0)
                return false;
    }
    return true;
}

} // namespace

// m_randomness is bound to the member m_systemRandomness, which is declared before it. m_running
// stays null, and the writer is default-constructed.
ExportRenderer::ExportRenderer(const ExportSettingsProtocol &settings, WallpaperImageCache &wallpapers)
    : m_settings(settings)
    , m_randomness(m_systemRandomness)
    , m_wallpapers(wallpapers)
{
    makeSerialWorker(m_worker, QStringLiteral("ExportRenderer"));
}

// shared.running is both kept here for this renderer's own counting and handed to the writer along
// with the rest of shared.
ExportRenderer::ExportRenderer(const ExportSettingsProtocol &settings, Randomness &randomness,
    WallpaperImageCache &wallpapers, FileExporter::Shared shared)
    : m_settings(settings)
    , m_randomness(randomness)
    , m_wallpapers(wallpapers)
    , m_running(shared.running)
    , m_writer(shared)
{
    makeSerialWorker(m_worker, QStringLiteral("ExportRenderer"));
}

ExportRenderer::~ExportRenderer()
{
    // Queued or running renders capture a pointer to m_wallpapers and use m_worker, so they must
    // finish before the members go away.
    m_worker.waitForDone();
}

QCoro::Task<QImage> ExportRenderer::renderImage(EditorState state)
{
    // The piece lives in the coroutine frame, so it counts the whole render, suspensions included,
    // until the coroutine returns or throws.
    const RunningWork::Piece running(m_running, RunningWork::Kind::save);
    RedactionNoise::Key key;
    try {
        // A failed draw becomes exportFailed, so callers only ever see EditorError from this
        // method.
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
    // The worker's lambda holds its own copies of state and key; the key becomes a RedactionNoise
    // only on the worker thread.
    RenderResult result = co_await rendering;
    // The render's error is thrown here, on the awaiting side, as if the render had run inline.
    if (const auto *error = std::get_if<EditorError>(&result))
        throw *error;
    co_return std::get<QImage>(std::move(result));
}

QCoro::Task<QUrl> ExportRenderer::exportFile(
    EditorState state, QUrl url, ImageFormat format, FileExporter::ExistingFile existing)
{
    const RunningWork::Piece running(m_running, RunningWork::Kind::save);
    QElapsedTimer timer;
    timer.start();
    // Quality is read once, before rendering: changing the setting during the render does not
    // affect this file. PNG gets 1.0.
    const double quality = format == ImageFormat::jpeg ? m_settings.jpegQuality() : 1.0;
    QCoro::Task<QImage> rendering = renderImage(std::move(state));
    QImage picture = co_await std::move(rendering);
    QUrl written;
    try {
        // The picture is moved into the writer; on an ExportError nothing reaches `written`.
        QCoro::Task<QUrl> writing = m_writer.write(std::move(picture), url, format, quality, existing);
        written = co_await std::move(writing);
    } catch (const ExportError &error) {
        rethrowWriteFailure(error);
    }
    // Elapsed time covers render and write together, in milliseconds with two decimals.
    qCDebug(lcEditorExport, "Exported %s in %.*fms", qUtf8Printable(written.fileName()), 2, timer.nsecsElapsed() / 1e6);
    co_return written;
}

QCoro::Task<void> ExportRenderer::copyToClipboard(EditorState state, ClipboardExporter &clipboard)
{
    // A null `unchanged` skips the comparison, so this always copies; the returned bool is
    // dropped.
    auto copying = copyToClipboardUnlessSame(std::move(state), clipboard, QImage());
    co_await std::move(copying);
}

QCoro::Task<bool> ExportRenderer::copyToClipboardUnlessSame(
    EditorState state, ClipboardExporter &clipboard, QImage unchanged)
{
    const RunningWork::Piece running(m_running, RunningWork::Kind::save);
    QCoro::Task<QImage> rendering = renderImage(std::move(state));
    QImage picture = co_await std::move(rendering);
    // A size mismatch already means the pictures differ, so the worker pass runs only when sizes
    // agree.
    if (!unchanged.isNull() && unchanged.size() == picture.size()) {
        // A pass over both pictures, away from the main thread.
        auto comparing = QtConcurrent::run(&m_worker, [picture, unchanged] { return samePixels(picture, unchanged); });
        // Equal pictures return false before the clipboard writer is called, leaving the clipboard
        // untouched.
        if (co_await comparing)
            co_return false;
    }
    try {
        QCoro::Task<void> copying = clipboard.copyToClipboard(std::move(picture));
        co_await std::move(copying);
    } catch (const ExportError &error) {
        rethrowWriteFailure(error);
    }
    co_return true;
}

} // namespace framelark
