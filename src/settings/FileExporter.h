#pragma once

#include "core/RunningWork.h"
#include "settings/ImageFormat.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace framelark {

// Encodes pictures as PNG or JPEG and writes them to files, one call at a
// time on a worker thread of its own; callers await it from the main thread.
class FileExporter
{
public:
    // What a write does when a file of the target name exists already.
    enum class ExistingFile {
        replace,
        // Keep it and write under the first free name "<name>_1.<ext>",
        // "<name>_2.<ext>", ...
        keep,
    };

    // The save dialogs of one program: made once (the first of a run takes
    // several frames) and aimed anew at each Save As, and closed together.
    // Main thread only.
    class SavePanels
    {
    public:
        SavePanels();
        // Ends the dialogs, as the program ends: Qt's dialog then keeps its
        // state (its folders, its view) for the next run, a write it makes
        // on the main thread.
        ~SavePanels();
        SavePanels(const SavePanels &) = delete;
        SavePanels &operator=(const SavePanels &) = delete;

        // Closes every save dialog still open as if the user had cancelled
        // it, so that a quit or the end of the session never waits on a
        // question; a Save As still making its dialog then opens none.
        void close();

    private:
        friend class FileExporter;

        // One, unless Save As was asked again while a dialog was open. One
        // that went with the window it served is dropped.
        QList<QPointer<QFileDialog>> m_panels;
        // How many times they were closed.
        int m_closings = 0;
    };

    // What the file writers of one program share, handed from its root:
    // each write is counted in `running` while it runs (the program's end
    // waits for it, so that a file the user asked for is written whole
    // before the program ends), and the save dialogs are `panels`. A writer
    // given neither counts nowhere and keeps dialogs of its own.
    // `{}` is neither.
    struct Shared {
        RunningWork *running;
        SavePanels *panels;
    };

    // `beforeClaim` runs on the worker once a kept file's data is on disk,
    // just before it takes the free name it is given. Lets tests put another
    // file in the way at the worst moment.
    explicit FileExporter(Shared shared = {}, std::function<void(const QString &path)> beforeClaim = {});
    ~FileExporter();
    FileExporter(const FileExporter &) = delete;
    FileExporter &operator=(const FileExporter &) = delete;

    // Writes the picture to the file, creating its folder and every missing
    // folder above it. The file appears whole or not at all. `quality` (0...1)
    // is used for JPEG only. Returns the file written (another name than `url`
    // only with ExistingFile::keep). Throws ExportError: encodingFailed when
    // the picture cannot be encoded (nothing is created then), saveFailed when
    // the folder or the file cannot be written.
    QCoro::Task<QUrl> write(
        QImage image, QUrl url, ImageFormat format, double quality, ExistingFile existing = ExistingFile::replace);

    // Reads the picture stored in a file, on the worker; none when the file
    // cannot be read or holds no picture.
    QCoro::Task<std::optional<QImage>> read(QUrl url);

    // Where the user chose to save, and the format the file's name asks for.
    struct SaveTarget {
        QUrl url;
        ImageFormat format;
        bool operator==(const SaveTarget &) const = default;
    };

    // Asks the user where to save, starting in `folder` (or the nearest folder
    // above it that exists), proposing `suggestedName` in `format`. A name
    // typed with the extension of a format we write is written in that
    // format; any other name gets the extension of `format` added, so the
    // file's bytes always match its name, however the dialog is confirmed.
    // With a `parent` the dialog blocks that window and stays above it. None
    // when the user cancels, and when the dialogs are closed or `parent` goes
    // before the dialog could show (the first of a run takes a few turns of
    // the event loop to make). Writes nothing.
    QCoro::Task<std::optional<SaveTarget>> showSavePanel(
        QString suggestedName, ImageFormat format, QUrl folder, QWidget *parent = nullptr);
    // The dialogs this writer asks with.
    SavePanels &savePanels() { return m_panels; }

private:
    RunningWork *m_running;
    std::unique_ptr<SavePanels> m_ownPanels;
    SavePanels &m_panels;
    std::function<void(const QString &)> m_beforeClaim;
    QThreadPool m_worker;
};

} // namespace framelark
