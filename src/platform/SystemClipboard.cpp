#include "platform/SystemClipboard.h"

#include "platform/PlatformLogging.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace framelark {

namespace {

// A file holding a picture's PNG bytes and nothing else, open for as long
// as the picture is offered. It has no name: no other program, and no
// cleaning of the folder, can change or remove it, and it goes with the
// last descriptor, whenever and however the program ends.
class BytesFile
{
public:
    explicit BytesFile(int fd, qint64 size)
        : m_fd(fd)
        , m_size(size)
    {
    }
    ~BytesFile() { ::close(m_fd); }
    BytesFile(const BytesFile &) = delete;
    BytesFile &operator=(const BytesFile &) = delete;

    // The bytes again; none when the file can't be read.
    QByteArray read() const
    {
        QByteArray bytes(m_size, Qt::Uninitialized);
        qint64 done = 0;
        while (done < m_size) {
            const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(m_size - done), off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                qCCritical(lcClipboard, "The copied picture could not be read back: %s",
                    got < 0 ? std::strerror(errno) : "it is shorter than it was");
                return {};
            }
            done += got;
        }
        return bytes;
    }

private:
    int m_fd;
    qint64 m_size;
};

// Writes `bytes` into a new file without a name in `folder`; null when the
// folder is held in memory (nothing would be given back) or the file can't
// be written whole (the bytes then stay where they are).
std::shared_ptr<const BytesFile> writeBytesFile(const QString &folder, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder)) {
        qCDebug(lcClipboard, "No folder %s for the copied picture", qUtf8Printable(folder));
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(folder);
    struct statfs system {};
    if (::statfs(path.constData(), &system) == 0
        && (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC)) {
        qCDebug(lcClipboard, "%s is held in memory: the copied picture stays", path.constData());
        return nullptr;
    }
    int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without files made nameless: one made with a name,
        // which goes at once.
        QByteArray name = path + "/.framelark-clipboard-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0) {
        qCDebug(lcClipboard, "No file for the copied picture in %s: %s", path.constData(), std::strerror(errno));
        return nullptr;
    }
    auto file = std::make_shared<const BytesFile>(fd, bytes.size());
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            qCDebug(lcClipboard, "The copied picture stays in memory: %s", std::strerror(errno));
            return nullptr;
        }
        done += wrote;
    }
    return file;
}

} // namespace

// A picture's PNG bytes: in memory, or in a file once they have moved there.
struct SystemClipboard::PngBytes {
    QByteArray bytes;
    std::shared_ptr<const BytesFile> file;
    // Whether a file was tried for them, after the rest.
    bool rested = false;

    QByteArray read() const { return file ? file->read() : bytes; }
};

namespace {

// Hands the content to the clipboard; true when the clipboard now holds it
// (on X11: when this process became the selection's owner).
bool offer(QMimeData *content)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete content;
        qCWarning(lcClipboard, "No clipboard");
        return false;
    }
    clipboard->setMimeData(content, QClipboard::Clipboard);
    if (clipboard->mimeData(QClipboard::Clipboard) != content) {
        qCWarning(lcClipboard, "The clipboard did not take the content");
        return false;
    }
    return true;
}

// A picture offered to other programs as PNG only. Qt would otherwise offer a
// dozen more types, each encoded on the main thread when asked for; a
// clipboard manager asks for every one of them while the program exits, and
// the exit waits for all of it. Only the bytes are kept: the clipboard is
// held until another program takes it, for hours maybe, and a tall capture's
// picture is many times its PNG. A reader in this process that asks for the
// picture gets it decoded from them.
class PngMimeData : public QMimeData
{
public:
    explicit PngMimeData(std::shared_ptr<SystemClipboard::PngBytes> png)
        : m_png(std::move(png))
    {
    }

    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }
    QStringList formats() const override { return {QStringLiteral("image/png")}; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String("image/png"))
            return m_png->read();
        if (mimeType == QLatin1String("application/x-qt-image"))
            return QImage::fromData(m_png->read(), "PNG");
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<SystemClipboard::PngBytes> m_png;
};

} // namespace

SystemClipboard::SystemClipboard(std::chrono::milliseconds rest, QString folder)
    : m_folder(folder.isEmpty()
              ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Framelark")
              : std::move(folder))
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(rest);
    // Pastes mostly come within seconds of the copy; after a rest the bytes
    // go to a file, written by a worker so that the main thread does not
    // wait for the disk, and replace the ones in memory once written.
    QObject::connect(&m_rest, &QTimer::timeout, &m_replies, [this] {
        const std::shared_ptr<PngBytes> offered = m_offered.lock();
        if (!offered || offered->rested)
            return;
        QtConcurrent::run([folder = m_folder, bytes = offered->bytes] { return writeBytesFile(folder, bytes); })
            .then(&m_replies, [this, written = m_offered](std::shared_ptr<const BytesFile> file) {
                const std::shared_ptr<PngBytes> png = written.lock();
                if (!png)
                    return;
                png->rested = true;
                if (!file)
                    return;
                png->file = std::move(file);
                png->bytes = QByteArray();
                qCDebug(lcClipboard, "The copied picture's bytes moved to a file");
            });
    });
}

SystemClipboard::~SystemClipboard() = default;

bool SystemClipboard::setPng(const QByteArray &png, const QImage &)
{
    if (png.isEmpty()) {
        qCWarning(lcClipboard, "No picture to copy");
        return false;
    }
    auto bytes = std::make_shared<PngBytes>(PngBytes {png, nullptr, false});
    if (!offer(new PngMimeData(bytes)))
        return false;
    m_offered = bytes;
    m_rest.start();
    return true;
}

bool SystemClipboard::setText(const QString &text)
{
    auto *content = new QMimeData;
    content->setText(text);
    m_offered.reset();
    m_rest.stop();
    return offer(content);
}

SystemClipboard::PngPlace SystemClipboard::pngPlace() const
{
    const std::shared_ptr<PngBytes> offered = m_offered.lock();
    if (!offered)
        return PngPlace::none;
    if (offered->file)
        return PngPlace::file;
    return offered->rested ? PngPlace::keptInMemory : PngPlace::memory;
}

} // namespace framelark
