#include "settings/FileExporter.h"

#include "platform/AtomicFile.h"
#include "platform/ImageCodec.h"
#include "platform/SerialWorker.h"
#include "settings/ExportError.h"
#include "settings/SettingsLogging.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QStyle>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorosignal.h>
#include <qcorotimer.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <variant>

namespace framelark {

namespace {

using WriteResult = std::variant<QUrl, ExportError>;

// "name.png" -> "name_1.png", "name_2.png", ... until one is free.
QString firstFreeName(const QString &path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QDir folder = info.dir();
    for (int n = 1;; ++n) {
        const QString candidate = folder.filePath(stem + u'_' + QString::number(n) + extension);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

std::optional<QString> createFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    // The reason first: a card or a notification that runs out of room cuts
    // the end of a message, and a long path would take the reason with it.
    if (error)
        return QStringLiteral("%1: could not create the folder \u201C%2\u201D")
            .arg(QString::fromLocal8Bit(error.message()), folder);
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("\u201C%1\u201D is not a folder").arg(folder);
    return std::nullopt;
}

WriteResult writeFile(const QImage &image, const QUrl &url, ImageFormat format, double quality,
    FileExporter::ExistingFile existing, const std::function<void(const QString &)> &beforeClaim)
{
    QElapsedTimer timer;
    timer.start();

    if (const std::optional<QString> refusal = tooLargeFor(format, image.size()))
        return ExportError::saveFailed(*refusal);
    const std::optional<EncodedImage> data = format == ImageFormat::jpeg ? encodeJpeg(image, quality) : encodePng(image);
    if (!data || data->isEmpty())
        return ExportError::encodingFailed();

    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return ExportError::saveFailed(
            QStringLiteral("\u201C%1\u201D is not a file on this computer").arg(url.toString()));
    QString path = QDir::cleanPath(url.toLocalFile());
    const QString folder = QFileInfo(path).absolutePath();
    if (const auto failure = createFolder(folder))
        return ExportError::saveFailed(*failure);
    // What a crash left behind in this folder goes with the next save into it.
    AtomicFile::removeStaleTemporaries(folder);

    QString error;
    const auto failed = [&] {
        return ExportError::saveFailed(QStringLiteral("%1: could not write \u201C%2\u201D").arg(error, path));
    };
    if (existing == FileExporter::ExistingFile::keep) {
        const std::optional<QString> temporary
            = AtomicFile::writeTemporary(folder, *data, AtomicFile::Access::document, &error);
        if (!temporary)
            return failed();
        const QString wanted = path;
        for (;;) {
            path = firstFreeName(wanted);
            if (beforeClaim)
                beforeClaim(path);
            const AtomicFile::Claim claim = AtomicFile::claim(*temporary, path, &error);
            if (claim == AtomicFile::Claim::claimed)
                break;
            if (claim == AtomicFile::Claim::failed)
                return failed();
        }
    } else if (!AtomicFile::write(path, *data, AtomicFile::Access::document, &error)) {
        return failed();
    }

    const double elapsedMs = timer.nsecsElapsed() / 1e6;
    qCDebug(lcFileExport, "Saved to %s (%s) in %.*fms", qUtf8Printable(QFileInfo(path).fileName()),
        qUtf8Printable(QLocale::c().formattedDataSize(data->size(), 1, QLocale::DataSizeSIFormat)), 2, elapsedMs);
    return QUrl::fromLocalFile(path);
}

// The extensions a file of the format may have, the usual one first.
QStringList extensionsOf(ImageFormat format)
{
    return format == ImageFormat::jpeg ? QStringList {QStringLiteral("jpg"), QStringLiteral("jpeg")}
                                       : QStringList {QStringLiteral("png")};
}

QString nameFilter(ImageFormat format)
{
    QStringList patterns = extensionsOf(format);
    for (QString &pattern : patterns)
        pattern.prepend(QLatin1String("*."));
    return (format == ImageFormat::jpeg ? QStringLiteral("JPEG Image (%1)") : QStringLiteral("PNG Image (%1)"))
        .arg(patterns.join(u' '));
}

// The format a file name's extension names, if it is one we write.
std::optional<ImageFormat> formatNamedBy(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    for (ImageFormat format : allCases<ImageFormat>())
        if (extensionsOf(format).contains(extension))
            return format;
    return std::nullopt;
}

// The path as it is written: a name with the extension of a format we write
// stays, any other gets the extension of `format` added.
QString withPictureExtension(const QString &path, ImageFormat format)
{
    return formatNamedBy(path) ? path : path + u'.' + extensionsOf(format).first();
}

// The name is completed before the dialog accepts it, so that the dialog's
// question before replacing a file is about the file really written. The
// name field is set directly: the dialog ignores selectFile() while the
// field has the focus, which it has when Return confirms.
//
// A dialog is made once and kept for the program's life, aimed anew at each
// Save As: Qt's file dialog writes its state file, and waits for the disk to
// take it, as it is destroyed, and building one costs several frames.
class SavePanel : public QFileDialog
{
public:
    // Made in `folder`: a dialog made without one starts in the process's
    // working folder, which it watches and lists only to leave it.
    explicit SavePanel(const QString &folder)
        : QFileDialog(nullptr, QString(), folder)
    {
        // Our own dialog rather than the desktop's: it behaves the same on
        // every desktop and can be driven in tests.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }

    // Ready for a Save As of `format` proposing `suggestedName` in `folder`
    // (where the dialog last was, when empty), above `parent`'s window. A
    // dialog taken is not taken again until it is let go.
    void take(ImageFormat format, const QString &folder, const QString &suggestedName, QWidget *parent)
    {
        m_taken = true;
        m_format = format;
        if (parentWidget() != parent)
            setParent(parent, windowFlags());
        setNameFilter(nameFilter(format));
        setDefaultSuffix(format.fileExtension());
        if (!folder.isEmpty())
            setDirectory(folder);
        selectFile(suggestedName);
        // The name is typed first, as in a new dialog.
        if (QLineEdit *field = nameField())
            field->setFocus();
    }

    // Free for the next Save As, belonging to no window: the window it
    // served may go, and would take the dialog with it.
    void letGo()
    {
        if (parentWidget())
            setParent(nullptr, windowFlags());
        m_taken = false;
    }

    bool isTaken() const { return m_taken; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && !QFileInfo(files.first()).isDir()) {
            const QString completed = withPictureExtension(files.first(), m_format);
            if (completed != files.first()) {
                if (QLineEdit *field = nameField())
                    field->setText(completed);
                else
                    selectFile(completed);
            }
        }
        QFileDialog::accept();
    }

private:
    QLineEdit *nameField() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

    ImageFormat m_format = ImageFormat::png;
    bool m_taken = false;
};

// Every dialog in the list is a SavePanel.
SavePanel *freeSavePanel(QList<QPointer<QFileDialog>> &panels)
{
    panels.removeAll(nullptr);
    for (QFileDialog *dialog : std::as_const(panels))
        if (auto *panel = static_cast<SavePanel *>(dialog); !panel->isTaken())
            return panel;
    return nullptr;
}

// What Qt's file dialog looks up the first time one is made in the process,
// and keeps: the theme's icons for its buttons (the theme's index read, its
// folders searched for each name, a missing one in every folder), the file
// types and their icons for what it lists. Looked up while the dialog is
// made, they held the main thread for one to two frames; looked up before,
// one a turn of the event loop, none holds it for more than a few
// milliseconds, and the dialog is made in a few more, in a turn of its own.
QCoro::Task<> readySavePanelParts(QString folder)
{
    const auto nextTurn = [] { return QCoro::sleepFor(std::chrono::milliseconds(0)); };
    static bool lookedUp = false;
    if (!std::exchange(lookedUp, true)) {
        static constexpr QStyle::StandardPixmap icons[] = {QStyle::SP_DialogOpenButton, QStyle::SP_DialogSaveButton,
            QStyle::SP_DialogCancelButton, QStyle::SP_ArrowBack, QStyle::SP_ArrowForward,
            QStyle::SP_FileDialogToParent, QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView,
            QStyle::SP_FileDialogDetailedView, QStyle::SP_DirHomeIcon, QStyle::SP_ComputerIcon};
        for (const QStyle::StandardPixmap icon : icons) {
            QApplication::style()->standardIcon(icon);
            co_await nextTurn();
        }
        const QFileIconProvider files;
        for (const QFileInfo &file :
            {QFileInfo(folder), QFileInfo(QDir(folder).filePath(QStringLiteral("picture.png")))}) {
            files.icon(file);
            files.type(file);
        }
    }
    co_await nextTurn();
}

// Where the dialog opens: the folder, or the nearest folder above it that
// exists; none for an empty or remote folder.
QString startingFolder(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return {};
    QDir dir(folder.toLocalFile());
    while (!dir.exists() && dir.cdUp()) { }
    return dir.exists() ? dir.absolutePath() : QString();
}

} // namespace

FileExporter::SavePanels::SavePanels() = default;

FileExporter::SavePanels::~SavePanels()
{
    close();
    for (QFileDialog *panel : std::exchange(m_panels, {}))
        delete panel;
}

void FileExporter::SavePanels::close()
{
    ++m_closings;
    for (QFileDialog *panel : std::as_const(m_panels)) {
        if (panel && panel->isVisible()) {
            qCDebug(lcFileExport) << "Closing an open save dialog";
            panel->reject();
        }
    }
}

FileExporter::FileExporter(Shared shared, std::function<void(const QString &)> beforeClaim)
    : m_running(shared.running)
    , m_ownPanels(shared.panels ? nullptr : std::make_unique<SavePanels>())
    , m_panels(shared.panels ? *shared.panels : *m_ownPanels)
    , m_beforeClaim(std::move(beforeClaim))
{
    makeSerialWorker(m_worker, QStringLiteral("FileExporter"));
}

FileExporter::~FileExporter()
{
    m_worker.waitForDone();
}

QCoro::Task<QUrl> FileExporter::write(QImage image, QUrl url, ImageFormat format, double quality, ExistingFile existing)
{
    // Counted on the main thread, from the call until the caller has the
    // result.
    const RunningWork::Piece running(m_running, RunningWork::Kind::save);
    // The future is named first: g++ 12 destroys the captures of a lambda
    // written inside a co_await expression twice. The picture goes to the
    // worker, and what the caller handed over is freed there once encoded:
    // unmapping a tall picture takes longer than a frame.
    auto writing = QtConcurrent::run(&m_worker, [=, this, picture = std::move(image)]() mutable {
        WriteResult result = writeFile(picture, url, format, quality, existing, m_beforeClaim);
        picture = QImage();
        return result;
    });
    const WriteResult result = co_await writing;
    if (const auto *error = std::get_if<ExportError>(&result))
        throw *error;
    co_return std::get<QUrl>(result);
}

QCoro::Task<std::optional<QImage>> FileExporter::read(QUrl url)
{
    auto reading = QtConcurrent::run(&m_worker, [url]() -> std::optional<QImage> {
        if (!url.isLocalFile())
            return std::nullopt;
        QImageReader reader(url.toLocalFile());
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<FileExporter::SaveTarget>> FileExporter::showSavePanel(
    QString suggestedName, ImageFormat format, QUrl folder, QWidget *parent)
{
    // open() makes the dialog modal to its parent's window.
    const QPointer<QWidget> owner(parent);
    const QString start = startingFolder(folder);
    SavePanels &panels = m_panels;
    QPointer<SavePanel> dialog = freeSavePanel(panels.m_panels);
    if (!dialog) {
        const int closings = panels.m_closings;
        QCoro::Task<> readying = readySavePanelParts(start.isEmpty() ? QDir::homePath() : start);
        co_await readying;
        // The window it was to serve went, or the dialogs were closed
        // meanwhile: as if cancelled. The window first: a writer of the
        // window's own may have gone with it, with dialogs of its own.
        if ((parent && !owner) || panels.m_closings != closings)
            co_return std::nullopt;
        // One made meanwhile by another Save As serves if that one let it go.
        dialog = freeSavePanel(panels.m_panels);
        if (!dialog) {
            dialog = new SavePanel(start);
            panels.m_panels.append(dialog.data());
        }
    }
    dialog->take(format, start, suggestedName, owner);
    dialog->open();
    dialog->raise();
    dialog->activateWindow();

    // Its end, or its going with the window it served before it ended
    // (which is no answer: cancelled). Awaiting `finished` alone, the wait
    // would never end then, and whatever waits on it would never go.
    auto ending = std::make_shared<QPromise<int>>();
    QFuture<int> ended = ending->future();
    ending->start();
    const auto end = [ending](int result) {
        if (ending->future().isFinished())
            return;
        ending->addResult(result);
        ending->finish();
    };
    const QMetaObject::Connection onFinished = QObject::connect(dialog, &QDialog::finished, dialog, end);
    const QMetaObject::Connection onGone
        = QObject::connect(dialog, &QObject::destroyed, [end] { end(QDialog::Rejected); });
    const int result = co_await ended;
    // The dialog serves the next Save As too.
    QObject::disconnect(onFinished);
    QObject::disconnect(onGone);
    // The window the dialog served takes the keyboard back.
    if (owner && owner->window()->isVisible())
        owner->window()->activateWindow();
    std::optional<SaveTarget> chosen;
    // Gone only with the window it served, closed meanwhile.
    if (dialog) {
        const QList<QUrl> urls = dialog->selectedUrls();
        if (result == QDialog::Accepted && !urls.isEmpty())
            chosen = SaveTarget {urls.first(), formatNamedBy(urls.first().toLocalFile()).value_or(format)};
        dialog->letGo();
    }
    co_return chosen;
}

} // namespace framelark
