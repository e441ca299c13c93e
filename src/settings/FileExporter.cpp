#include "settings/FileExporter.h"

#include "platform/ImageCodec.h"
#include "settings/ExportError.h"
#include "settings/SettingsLogging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorosignal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace framelark {

namespace {

using WriteResult = std::variant<QUrl, ExportError>;

// Enough for a 20000 x 20000 capture.
constexpr int maxReadMegabytes = 2048;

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

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Writes `data` to a new file of a unique name beside `path` and flushes it to
// disk. Gives its name, or none with `error` set.
std::optional<QString> writeTemporaryBeside(const QString &path, const QByteArray &data, QString *error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp
            = path + QStringLiteral(".%1.tmp").arg(QString::number(QRandomGenerator::global()->generate(), 16));
        const QByteArray name = QFile::encodeName(temp);
        // 0666 before the umask, as for any file the user creates.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = systemError(errno);
            return std::nullopt;
        }
        const char *p = data.constData();
        qsizetype left = data.size();
        bool ok = true;
        while (ok && left > 0) {
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok) {
                p += n;
                left -= n;
            }
        }
        ok = ok && ::fsync(fd) == 0;
        if (!ok)
            *error = systemError(errno);
        if (::close(fd) != 0 && ok) {
            *error = systemError(errno);
            ok = false;
        }
        if (!ok) {
            ::unlink(name.constData());
            return std::nullopt;
        }
        return temp;
    }
    *error = QStringLiteral("No free temporary file name");
    return std::nullopt;
}

enum class Claim { claimed, taken, unsupported, failed };

// Gives the finished file `temp` the name `target` only if no file has that
// name, in one step: another program (or another instance of this one) may
// create a file there at any moment, and it must not be replaced.
Claim claimName(const QString &temp, const QString &target, QString *error)
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Claim::claimed;
    if (errno == EEXIST)
        return Claim::taken;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = systemError(errno);
        return Claim::failed;
    }
    // A file system without an exclusive rename: a hard link fails as well
    // when the name exists.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Claim::claimed;
    }
    if (errno == EEXIST)
        return Claim::taken;
    return Claim::unsupported;
}

std::optional<QString> createFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        return QStringLiteral("Could not create the folder \u201C%1\u201D: %2")
            .arg(folder, QString::fromLocal8Bit(error.message()));
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("\u201C%1\u201D is not a folder").arg(folder);
    return std::nullopt;
}

WriteResult writeFile(const QImage &image, const QUrl &url, ImageFormat format, double quality,
    FileExporter::ExistingFile existing, const std::function<void(const QString &)> &beforeClaim)
{
    QElapsedTimer timer;
    timer.start();

    const std::optional<QByteArray> data = format == ImageFormat::jpeg ? encodeJpeg(image, quality) : encodePng(image);
    if (!data || data->isEmpty())
        return ExportError::encodingFailed();

    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return ExportError::saveFailed(
            QStringLiteral("\u201C%1\u201D is not a file on this computer").arg(url.toString()));
    QString path = QDir::cleanPath(url.toLocalFile());
    if (const auto failure = createFolder(QFileInfo(path).absolutePath()))
        return ExportError::saveFailed(*failure);
    if (existing == FileExporter::ExistingFile::keep) {
        QString error;
        const std::optional<QString> temp = writeTemporaryBeside(path, *data, &error);
        if (!temp)
            return ExportError::saveFailed(QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, error));
        const QString wanted = path;
        for (;;) {
            path = firstFreeName(wanted);
            if (beforeClaim)
                beforeClaim(path);
            Claim claim = claimName(*temp, path, &error);
            if (claim == Claim::taken)
                continue;
            if (claim == Claim::unsupported) {
                // Neither is possible here: the plain rename, after the check
                // above, is the best left.
                claim = ::rename(QFile::encodeName(*temp).constData(), QFile::encodeName(path).constData()) == 0
                    ? Claim::claimed
                    : Claim::failed;
                if (claim == Claim::failed)
                    error = systemError(errno);
            }
            if (claim == Claim::claimed)
                break;
            ::unlink(QFile::encodeName(*temp).constData());
            return ExportError::saveFailed(QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, error));
        }
    } else {
        // QSaveFile writes to a temporary file beside the target and renames
        // it over the target on commit, so a reader never sees half a picture
        // and a failed write leaves nothing behind.
        QSaveFile file(path);
        const auto failure = [&] {
            return ExportError::saveFailed(
                QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, file.errorString()));
        };
        if (!file.open(QIODevice::WriteOnly))
            return failure();
        if (file.write(*data) != data->size() || !file.commit()) {
            const ExportError error = failure();
            file.cancelWriting();
            return error;
        }
    }

    const double elapsedMs = timer.nsecsElapsed() / 1e6;
    qCInfo(lcFileExport, "Saved to %s (%s) in %.*fms", qUtf8Printable(QFileInfo(path).fileName()),
        qUtf8Printable(QLocale::c().formattedDataSize(data->size(), 1, QLocale::DataSizeSIFormat)), 2, elapsedMs);
    return QUrl::fromLocalFile(path);
}

QString nameFilter(ImageFormat format)
{
    return format == ImageFormat::jpeg ? QStringLiteral("JPEG Image (*.jpg *.jpeg)")
                                       : QStringLiteral("PNG Image (*.png)");
}

} // namespace

FileExporter::FileExporter(std::function<void(const QString &)> beforeClaim)
    : m_beforeClaim(std::move(beforeClaim))
{
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("FileExporter"));
}

FileExporter::~FileExporter()
{
    m_worker.waitForDone();
}

QCoro::Task<QUrl> FileExporter::write(QImage image, QUrl url, ImageFormat format, double quality, ExistingFile existing)
{
    // A named future, not a temporary: g++ 12 destroys temporaries of a
    // co_await expression a second time when the coroutine later throws.
    auto writing = QtConcurrent::run(
        &m_worker, [=, this] { return writeFile(image, url, format, quality, existing, m_beforeClaim); });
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
        // The reader's default limit refuses any picture above 32 million
        // pixels, which a tall scrolling capture easily is.
        reader.setAllocationLimit(maxReadMegabytes);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<QUrl>> FileExporter::showSavePanel(QString suggestedName, ImageFormat format)
{
    // Our own dialog rather than the desktop's: it behaves the same on every
    // desktop and can be driven in tests.
    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(format));
    dialog->setDefaultSuffix(format.fileExtension());
    dialog->selectFile(suggestedName);
    dialog->open();

    auto finished = qCoro(dialog.data(), &QFileDialog::finished);
    const auto result = co_await finished;
    std::optional<QUrl> chosen;
    if (dialog) {
        const QList<QUrl> urls = dialog->selectedUrls();
        if (result == QDialog::Accepted && !urls.isEmpty())
            chosen = urls.first();
        dialog->deleteLater();
    }
    co_return chosen;
}

} // namespace framelark
