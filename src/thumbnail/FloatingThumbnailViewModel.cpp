#include "thumbnail/FloatingThumbnailViewModel.h"

#include "editor/lifecycle/EditorCoordinator.h"
#include "platform/Clipboard.h"
#include "platform/Workspace.h"
#include "thumbnail/ThumbnailExport.h"
#include "thumbnail/ThumbnailFileStore.h"
#include "thumbnail/ThumbnailHistory.h"
#include "thumbnail/ThumbnailLogging.h"
#include "thumbnail/ThumbnailSettings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QUrlQuery>

#include <qcorotimer.h>

#include <cmath>

namespace framelark {

namespace {

// Long enough for any receiver to have copied or uploaded the file.
constexpr int dragFileLifetimeMs = 10 * 60 * 1000;

int savesRunning = 0;

// Counts one save for as long as it lives.
struct SaveInFlight {
    SaveInFlight() { ++savesRunning; }
    ~SaveInFlight() { --savesRunning; }
    SaveInFlight(const SaveInFlight &) = delete;
    SaveInFlight &operator=(const SaveInFlight &) = delete;
};

QString lastPathComponent(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

} // namespace

FloatingThumbnailViewModel::FloatingThumbnailViewModel(
    const ThumbnailServices &services, DismissCallback onDismiss, OpenEditorCallback onOpenEditor)
    : services(services)
    , onDismissCallback(std::move(onDismiss))
    , onOpenEditorCallback(std::move(onOpenEditor))
    , countdownTimer(services.makeTimer ? services.makeTimer() : CountdownTimer::create())
{
    Q_ASSERT(services.exportService && services.settings);
}

FloatingThumbnailViewModel::~FloatingThumbnailViewModel() = default;

void FloatingThumbnailViewModel::setThumbnailState(ThumbnailState value)
{
    assign(state, std::move(value));
}

void FloatingThumbnailViewModel::setImage(const QImage &value)
{
    if (image_.cacheKey() == value.cacheKey())
        return;
    image_ = value;
    Q_EMIT changed();
}

void FloatingThumbnailViewModel::setFileURL(std::optional<QUrl> value)
{
    assign(fileURL_, std::move(value));
}

void FloatingThumbnailViewModel::setCaptureDisplayID(DisplayID value)
{
    assign(displayID, std::move(value));
}

void FloatingThumbnailViewModel::setHovered(bool value)
{
    assign(hovered, std::move(value));
}

void FloatingThumbnailViewModel::setTemporarilyHidden(bool value)
{
    assign(hidden, std::move(value));
}

void FloatingThumbnailViewModel::setDragging(bool value)
{
    assign(dragging, std::move(value));
}

bool FloatingThumbnailViewModel::isCountingDown() const
{
    return countdownTimer->isActive();
}

double FloatingThumbnailViewModel::autoDismissDelay() const
{
    return services.settings->autoDismissDelay();
}

void FloatingThumbnailViewModel::setError(const QString &message)
{
    assign(error, message);
}

QCoro::Task<> FloatingThumbnailViewModel::recordAndConfigure(CaptureResult capture, std::function<void()> shown)
{
    auto self = shared_from_this();
    if (!usable(capture.image)) {
        // Nothing to show: recorded (or refused by the history) as any other
        // capture, then the thumbnail ends.
        if (services.history)
            co_await services.history->addItem(capture);
        configure(capture);
        co_return;
    }

    // The card shows the capture at once; encoding and writing it into the
    // history take longer than everything else between the capture and the
    // card, and run meanwhile on the history's worker.
    image_ = capture.image;
    fileURL_ = capture.fileURL;
    pinned = false;
    recording = true;
    Q_EMIT changed();
    startCountdown();
    if (shown)
        shown();

    std::optional<ThumbnailHistory::Record> record;
    if (services.history)
        record = co_await services.history->addItem(capture);
    // Files saved meanwhile belong to the new item, even when the save ended
    // the thumbnail.
    const QList<QUrl> saved = std::exchange(savedBeforeRecord, {});
    recording = false;
    if (record)
        recordedId = record->id;
    if (record && services.history)
        for (const QUrl &file : saved)
            services.history->updateSavedTo(record->id, file);
    if (released)
        co_return;
    if (record) {
        historyId_ = record->id;
        // Until an edit or a save replaces it, the thumbnail takes the
        // recorded file's picture, and the file is what a drag or a copy
        // hands out.
        const bool untouched = image_.cacheKey() == capture.image.cacheKey() && fileURL_ == capture.fileURL;
        if (untouched && adoptHistoryFile(record->imagePath))
            co_return;
        // Otherwise (or when the recorded file cannot be read back) the
        // picture in memory stays.
    }
    if (services.settings->autoCopyToClipboard())
        runAutoCopy(self, std::nullopt);
}

bool FloatingThumbnailViewModel::usable(const QImage &image)
{
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

bool FloatingThumbnailViewModel::adoptHistoryFile(const QString &historyFile)
{
    QImageReader reader(historyFile);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        qCWarning(lcFloatingVM, "Cannot read history image %s: %s", qUtf8Printable(historyFile),
            qUtf8Printable(reader.errorString()));
        return false;
    }
    image_ = loaded;
    fileURL_ = QUrl::fromLocalFile(historyFile);
    Q_EMIT changed();
    if (services.settings->autoCopyToClipboard())
        runAutoCopy(shared_from_this(), fileURL_);
    return true;
}

bool FloatingThumbnailViewModel::configure(const CaptureResult &capture)
{
    if (!usable(capture.image)) {
        qCCritical(lcFloatingVM, "Invalid image in CaptureResult");
        if (onDismissCallback)
            onDismissCallback(id_);
        return false;
    }
    image_ = capture.image;
    fileURL_ = capture.fileURL;
    pinned = false;
    Q_EMIT changed();
    startCountdown();
    if (services.settings->autoCopyToClipboard())
        runAutoCopy(shared_from_this(), std::nullopt);
    return true;
}

bool FloatingThumbnailViewModel::loadImage(const QString &historyFile)
{
    QImageReader reader(historyFile);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        qCWarning(lcFloatingVM, "Cannot read history image %s: %s", qUtf8Printable(historyFile),
            qUtf8Printable(reader.errorString()));
        return false;
    }
    image_ = loaded;
    fileURL_ = QUrl::fromLocalFile(historyFile);
    pinned = false;
    Q_EMIT changed();
    startCountdown();
    if (services.settings->autoCopyToClipboard())
        runAutoCopy(shared_from_this(), fileURL_);
    return true;
}

QCoro::Task<> FloatingThumbnailViewModel::runAutoCopy(
    std::shared_ptr<FloatingThumbnailViewModel> self, std::optional<QUrl> file)
{
    if (file) {
        co_await self->services.exportService->copyFileToClipboard(*file);
        co_return;
    }
    const auto result = co_await self->services.exportService->copyToClipboard(self->image_);
    if (result.failed())
        qCCritical(lcFloatingVM, "Auto-copy failed: %s", qUtf8Printable(result.error));
    else
        qCDebug(lcFloatingVM, "Auto-copied to clipboard");
}

void FloatingThumbnailViewModel::startCountdown()
{
    const double delay = services.settings->autoDismissDelay();
    if (!(delay > 0))
        return;
    remaining = delay;
    Q_EMIT changed();
    countdownTimer->start(tickIntervalMs, [this] { tick(); });
}

void FloatingThumbnailViewModel::stopCountdown()
{
    countdownTimer->stop();
}

void FloatingThumbnailViewModel::tick()
{
    if (state != ThumbnailState::preview || hovered || pinned || hidden || dragging)
        return;
    // Whole tenths, so that a 3 s delay ends on the thirtieth tick and not one
    // later because of rounding.
    remaining = std::max(0.0, std::round((remaining - 0.1) * 1000) / 1000);
    Q_EMIT changed();
    if (remaining <= 0)
        endCountdown();
}

void FloatingThumbnailViewModel::endCountdown()
{
    if (image_.isNull()) {
        stopCountdown();
        if (onDismissCallback)
            onDismissCallback(id_);
        return;
    }
    if (!beginAction())
        return;
    runExport(shared_from_this(), ExportKind::autoSave);
}

bool FloatingThumbnailViewModel::beginAction()
{
    if (image_.isNull() || busy)
        return false;
    busy = true;
    stopCountdown();
    Q_EMIT changed();
    return true;
}

void FloatingThumbnailViewModel::copy()
{
    if (beginAction())
        runExport(shared_from_this(), ExportKind::copy);
}

void FloatingThumbnailViewModel::save()
{
    if (beginAction())
        runExport(shared_from_this(), ExportKind::save);
}

void FloatingThumbnailViewModel::saveAs()
{
    if (beginAction())
        runExport(shared_from_this(), ExportKind::saveAs);
}

void FloatingThumbnailViewModel::linkSavedFile(const QUrl &file)
{
    setFileURL(file);
    if (recordedId && services.history)
        services.history->updateSavedTo(*recordedId, file);
    else if (recording)
        savedBeforeRecord.append(file);
}

QCoro::Task<> FloatingThumbnailViewModel::runExport(std::shared_ptr<FloatingThumbnailViewModel> self, ExportKind kind)
{
    ThumbnailExport &exporter = *self->services.exportService;
    const QImage picture = self->image_;
    std::optional<SaveInFlight> saving;
    if (kind != ExportKind::copy)
        saving.emplace();
    ThumbnailExport::Result result;
    switch (kind) {
    case ExportKind::copy:
        result = co_await exporter.copyToClipboard(picture);
        break;
    case ExportKind::save:
    case ExportKind::autoSave:
        result = co_await exporter.quickSave(picture);
        break;
    case ExportKind::saveAs:
        result = co_await exporter.saveAs(picture);
        break;
    }
    self->busy = false;

    if (result.failed()) {
        // The thumbnail stays with its picture so that nothing is lost; the
        // countdown tries again after the full delay.
        if (kind == ExportKind::autoSave)
            qCCritical(lcFloatingVM, "Auto-save failed: %s", qUtf8Printable(result.error));
        else if (kind != ExportKind::copy)
            qCCritical(lcFloatingVM, "Failed to save: %s", qUtf8Printable(result.error));
        else
            qCWarning(lcFloatingVM, "Copy failed: %s", qUtf8Printable(result.error));
        self->setError(result.error);
        if (self->state == ThumbnailState::preview)
            self->startCountdown();
        Q_EMIT self->changed();
        co_return;
    }

    self->setError({});
    if (result.file) {
        self->linkSavedFile(*result.file);
        if (kind == ExportKind::autoSave)
            qCInfo(lcFloatingVM, "Auto-saved screenshot to %s", qUtf8Printable(lastPathComponent(*result.file)));
        else
            qCInfo(lcFloatingVM, "Saved screenshot to %s", qUtf8Printable(lastPathComponent(*result.file)));
    }
    Q_EMIT self->changed();
    if (self->onDismissCallback)
        self->onDismissCallback(self->id_);
}

QCoro::Task<bool> FloatingThumbnailViewModel::saveForEviction()
{
    auto self = shared_from_this();
    stopCountdown();
    if (image_.isNull())
        co_return true;
    if (busy)
        co_return false;
    busy = true;
    Q_EMIT changed();
    const SaveInFlight saving;
    const auto result = co_await services.exportService->quickSave(image_);
    busy = false;
    if (result.failed()) {
        qCCritical(lcFloatingVM, "Failed to save: %s", qUtf8Printable(result.error));
        setError(result.error);
        if (state == ThumbnailState::preview)
            startCountdown();
        Q_EMIT changed();
        co_return false;
    }
    if (result.file) {
        linkSavedFile(*result.file);
        qCInfo(lcFloatingVM, "Saved screenshot to %s", qUtf8Printable(lastPathComponent(*result.file)));
    }
    co_return true;
}

int FloatingThumbnailViewModel::runningSaves()
{
    return savesRunning;
}

QCoro::Task<> FloatingThumbnailViewModel::waitForRunningSaves(std::chrono::milliseconds limit)
{
    QElapsedTimer waited;
    waited.start();
    while (savesRunning > 0 && waited.elapsed() < limit.count()) {
        QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(10));
        co_await pause;
    }
}

std::optional<QString> FloatingThumbnailViewModel::exportedFile()
{
    if (fileURL_ && fileURL_->isLocalFile() && QFileInfo::exists(fileURL_->toLocalFile()))
        return fileURL_->toLocalFile();
    if (image_.isNull() || !services.files)
        return std::nullopt;
    return services.files->write(image_);
}

std::optional<QString> FloatingThumbnailViewModel::fileForDrag()
{
    const bool saved = fileURL_ && fileURL_->isLocalFile() && QFileInfo::exists(fileURL_->toLocalFile());
    const auto path = exportedFile();
    if (path && saved)
        qCDebug(lcDragDrop, "Drag with existing file: %s", qUtf8Printable(QFileInfo(*path).fileName()));
    if (path && !saved && services.files)
        services.files->removeLater(*path, dragFileLifetimeMs);
    return path;
}

void FloatingThumbnailViewModel::share(ShareTarget target)
{
    if (image_.isNull())
        return;
    const auto path = exportedFile();
    if (!path) {
        setError(services.files ? services.files->lastError() : QStringLiteral("Failed to encode image"));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(*path);
    bool ok = false;
    switch (target) {
    case ShareTarget::openWithDefaultApplication:
        ok = services.workspace && services.workspace->openUrl(url);
        break;
    case ShareTarget::showInFileManager:
        ok = services.workspace && services.workspace->revealFile(*path);
        break;
    case ShareTarget::email: {
        // The attach parameter is what desktop mail clients (and xdg-email)
        // take for a file to attach.
        QUrl mail(QStringLiteral("mailto:"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("attach"), *path);
        mail.setQuery(query);
        ok = services.workspace && services.workspace->openUrl(mail);
        break;
    }
    case ShareTarget::copyFilePath:
        ok = services.clipboard && services.clipboard->setText(*path);
        break;
    }
    setError(ok ? QString() : QStringLiteral("Could not share the screenshot"));
}

void FloatingThumbnailViewModel::edit()
{
    if (image_.isNull())
        return;
    if (state == ThumbnailState::editing) {
        if (EditorCoordinator *editor = services.editorCoordinator())
            editor->bringEditorToFront();
        return;
    }
    setThumbnailState(ThumbnailState::editing);
    stopCountdown();
    if (onOpenEditorCallback)
        onOpenEditorCallback(id_, image_);
}

void FloatingThumbnailViewModel::pin()
{
    pinned = !pinned;
    Q_EMIT changed();
    if (pinned)
        stopCountdown();
    else if (state == ThumbnailState::preview && !busy)
        startCountdown();
}

void FloatingThumbnailViewModel::dismiss()
{
    stopCountdown();
    if (onDismissCallback)
        onDismissCallback(id_);
}

void FloatingThumbnailViewModel::endEditing()
{
    if (state != ThumbnailState::editing)
        return;
    setThumbnailState(ThumbnailState::preview);
    startCountdown();
}

void FloatingThumbnailViewModel::finishEditing(const QImage &rendered)
{
    stopCountdown();
    setImage(rendered);
    // The saved or recorded file holds the picture before editing; from now
    // on a drag or a share must write the edited one.
    setFileURL(std::nullopt);
    setThumbnailState(ThumbnailState::preview);
    startCountdown();
}

void FloatingThumbnailViewModel::cleanup()
{
    released = true;
    stopCountdown();
    image_ = QImage();
    fileURL_.reset();
    historyId_.reset();
    Q_EMIT changed();
}

} // namespace framelark
