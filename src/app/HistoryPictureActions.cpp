#include "app/HistoryPictureActions.h"

#include "app/AppLogging.h"
#include "editor/lifecycle/EditorCoordinator.h"
#include "platform/Clipboard.h"
#include "platform/DesktopPlatform.h"
#include "platform/ImageCodec.h"
#include "platform/Notifications.h"
#include "platform/Workspace.h"
#include "settings/ExportError.h"
#include "settings/ExportManager.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <exception>
#include <optional>

namespace framelark {

namespace {

using Outcome = HistoryViewModel::Outcome;

// The file's picture as PNG bytes, checked to be whole (a picture stored in
// another format is written as PNG); none when the file cannot be read or
// holds no picture. The picture itself is not kept: the bytes are what the
// clipboard offers.
std::optional<QByteArray> pngOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (format == "png")
        return bytes;
    const std::optional<EncodedImage> png = encodePng(image);
    if (!png)
        return std::nullopt;
    return png->toByteArray();
}

QImage pictureOf(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

QCoro::Task<Outcome> copyPicture(QThreadPool *reader, Clipboard *clipboard, QString path)
{
    // The future is named first: g++ 12 destroys the captures of a lambda
    // written inside a co_await expression twice.
    auto reading = QtConcurrent::run(reader, [path] { return pngOf(path); });
    const std::optional<QByteArray> png = co_await reading;
    if (!png)
        co_return Outcome::unreadablePicture();
    if (!clipboard->setPng(*png, QImage()))
        co_return Outcome::failure(ExportError::clipboardFailed().description());
    co_return Outcome::done();
}

QCoro::Task<Outcome> savePictureAs(QThreadPool *reader, ExportManager *exports, QString path)
{
    auto reading = QtConcurrent::run(reader, [path] { return pictureOf(path); });
    QImage picture = co_await reading;
    // The future's copy goes now, so that the picture is freed by the worker
    // that writes it rather than here once it is written.
    reading = {};
    if (picture.isNull())
        co_return Outcome::unreadablePicture();
    QString failure;
    try {
        QCoro::Task<std::optional<QUrl>> saving = exports->saveAs(std::move(picture));
        co_await std::move(saving);
    } catch (const ExportError &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (failure.isEmpty())
        co_return Outcome::done();
    qCCritical(lcApp, "Saving a capture of the history failed: %s", qUtf8Printable(failure));
    co_return Outcome::failure(failure);
}

QCoro::Task<Outcome> openPicture(EditorCoordinator *editor, QString path)
{
    QCoro::Task<std::optional<EditorError>> opening = editor->openEditor(QUrl::fromLocalFile(path));
    const std::optional<EditorError> error = co_await std::move(opening);
    co_return error ? Outcome::unreadablePicture() : Outcome::done();
}

} // namespace

HistoryViewModel::Actions historyPictureActions(
    DesktopPlatform &platform, ExportManager &exports, EditorCoordinator &editor, QThreadPool &reader)
{
    HistoryViewModel::Actions actions;
    Clipboard *clipboard = &platform.clipboard();
    actions.copyImage
        = [reader = &reader, clipboard](const QString &path) { return copyPicture(reader, clipboard, path); };
    actions.saveAs
        = [reader = &reader, exports = &exports](const QString &path) { return savePictureAs(reader, exports, path); };
    actions.openInEditor = [editor = &editor](const QString &path) { return openPicture(editor, path); };
    actions.reveal = [&platform](const QString &path) { platform.workspace().revealFile(path); };
    actions.tellAfterClosing = [&platform](const QString &message) {
        platform.notifications().post(QStringLiteral("Screenshot History"), message);
    };
    return actions;
}

} // namespace framelark
