#pragma once

#include "core/RunningWork.h"
#include "editor/model/EditorState.h"
#include "platform/SystemRandomness.h"
#include "settings/FileExporter.h"
#include "settings/ImageFormat.h"

#include <QImage>
#include <QThreadPool>
#include <QUrl>

#include <qcorotask.h>

namespace framelark {

class ClipboardExporter;
class ExportSettingsProtocol;
class WallpaperImageCache;

// Renders an editor document to its final picture, or to a PNG or JPEG file,
// on a worker of its own (one render at a time) that the main thread awaits,
// so the editor stays responsive. Every call renders the document value it is
// given; edits made meanwhile do not change the result. Each editor window
// has its own renderer.
//
// Every render leaves the program, so each draws a fresh key from
// `randomness` for the noise of its secure blurs and pixellations: no two
// copies of a redacted area are alike, and none can be matched against
// guesses redacted the same way.
class ExportRenderer
{
public:
    // Reads the JPEG quality from `settings` when a JPEG is written, and a
    // wallpaper background's picture from `wallpapers` (which must outlive
    // the renderer); the keys come from the system's random numbers.
    ExportRenderer(const ExportSettingsProtocol &settings, WallpaperImageCache &wallpapers);
    // As above, with the keys from `randomness`, and what the program's
    // file writers share: each render, export and copy, and each file
    // written, is counted in `shared.running` while it runs (the program's
    // end waits for them, so that a file the user asked for is written
    // before it ends), and the save dialog is one of `shared.panels`.
    ExportRenderer(const ExportSettingsProtocol &settings, Randomness &randomness, WallpaperImageCache &wallpapers,
        FileExporter::Shared shared = {});
    ~ExportRenderer();
    ExportRenderer(const ExportRenderer &) = delete;
    ExportRenderer &operator=(const ExportRenderer &) = delete;

    // The document's final picture, its size the canvas's output size.
    // Throws EditorError::exportFailed when it cannot be rendered (its
    // effects included: a picture is never given without its redactions)
    // or the system has no random numbers for its noise.
    QCoro::Task<QImage> renderImage(EditorState state);

    // Renders the document and writes it to `url` in `format`, creating the
    // missing folders; the file appears whole or not at all. A file of the
    // same name is replaced, or kept with `existing` keep (the new one then
    // gets the first free "_1", "_2", ... name). Gives the file written.
    // Throws EditorError::exportFailed when the document cannot be rendered
    // or encoded (nothing is written then), and the file writer's
    // ExportError::saveFailed when the folder or the file cannot be written.
    QCoro::Task<QUrl> exportFile(EditorState state, QUrl url, ImageFormat format,
        FileExporter::ExistingFile existing = FileExporter::ExistingFile::replace);

    // Renders the document and puts the picture on the clipboard through
    // `clipboard`, replacing what it held; no file is involved. Throws
    // EditorError::exportFailed when the document cannot be rendered or
    // encoded (the clipboard is left as it was), and the clipboard writer's
    // ExportError::clipboardFailed when the clipboard refuses the picture.
    QCoro::Task<void> copyToClipboard(EditorState state, ClipboardExporter &clipboard);
    // As above, unless the rendered picture is `unchanged`, pixel for pixel:
    // the clipboard then keeps what it held. Gives whether it copied.
    QCoro::Task<bool> copyToClipboardUnlessSame(EditorState state, ClipboardExporter &clipboard, QImage unchanged);

    // The file writer, whose save dialog asks where a document goes.
    FileExporter &writer() { return m_writer; }

private:
    const ExportSettingsProtocol &m_settings;
    SystemRandomness m_systemRandomness;
    Randomness &m_randomness;
    WallpaperImageCache &m_wallpapers;
    RunningWork *m_running = nullptr;
    QThreadPool m_worker;
    FileExporter m_writer;
};

} // namespace framelark
