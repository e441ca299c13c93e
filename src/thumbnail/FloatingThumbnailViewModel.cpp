#include "thumbnail/FloatingThumbnailViewModel.h"

#include "editor/lifecycle/EditorCoordinator.h"
#include "thumbnail/ThumbnailExport.h"
#include "thumbnail/ThumbnailHistory.h"
#include "thumbnail/ThumbnailLogging.h"
#include "thumbnail/ThumbnailSettings.h"

#include <QFileInfo>

#include <cmath>

namespace framelark {

namespace {

QString lastPathComponent(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

} // namespace

FloatingThumbnailViewModel::FloatingThumbnailViewModel(
    const ThumbnailServices &services, DismissCallback onDismiss, OpenEditorCallback onOpenEditor)
    : m_services(services)
    , m_onDismiss(std::move(onDismiss))
    , m_onOpenEditor(std::move(onOpenEditor))
    , m_sharing(services.files, services.workspace, services.clipboard)
    , m_countdownTimer(services.makeTimer ? services.makeTimer() : CountdownTimer::create())
{
    Q_ASSERT(m_services.exportService && m_services.settings);
}

FloatingThumbnailViewModel::~FloatingThumbnailViewModel() = default;

void FloatingThumbnailViewModel::setThumbnailState(ThumbnailState value)
{
    assign(m_state, std::move(value));
}

void FloatingThumbnailViewModel::setImage(const QImage &value)
{
    if (m_image.cacheKey() == value.cacheKey())
        return;
    m_image = value;
    emit changed();
}

void FloatingThumbnailViewModel::setFileURL(std::optional<QUrl> value)
{
    assign(m_fileURL, std::move(value));
}

void FloatingThumbnailViewModel::setCaptureDisplayID(DisplayID value)
{
    assign(m_displayID, std::move(value));
}

void FloatingThumbnailViewModel::setHovered(bool value)
{
    assign(m_hovered, std::move(value));
}

void FloatingThumbnailViewModel::setTemporarilyHidden(bool value)
{
    assign(m_hidden, std::move(value));
}

void FloatingThumbnailViewModel::setDragging(bool value)
{
    assign(m_dragging, std::move(value));
}

bool FloatingThumbnailViewModel::isCountingDown() const
{
    return m_countdownTimer->isActive();
}

double FloatingThumbnailViewModel::autoDismissDelay() const
{
    return m_services.settings->autoDismissDelay();
}

void FloatingThumbnailViewModel::setMessages(const QString &error, const QString &notice)
{
    assign(m_error, error);
    assign(m_notice, notice);
}

QCoro::Task<> FloatingThumbnailViewModel::recordAndConfigure(
    CaptureResult capture, std::function<void()> shown, std::optional<QUuid> recordedAs)
{
    auto self = shared_from_this();
    if (!usable(capture.image)) {
        // Nothing to show: recorded (or refused by the history) as any other
        // capture, then the thumbnail ends.
        if (m_services.history)
            co_await m_services.history->addItem(capture);
        configure(capture);
        co_return;
    }

    // The card shows the capture at once; encoding and writing it into the
    // history take longer than everything else between the capture and the
    // card, and run meanwhile on the history's worker.
    m_image = capture.image;
    m_fileURL = capture.fileURL;
    m_pinned = false;
    m_recording = true;
    m_notice = capture.note;
    emit changed();
    startCountdown();
    // The copy goes out with the card and does not wait for the history:
    // the card may end (saved, dismissed) before its record is written.
    if (m_services.settings->autoCopyToClipboard())
        runAutoCopy(m_services.exportService, capture.image);
    if (shown)
        shown();

    std::optional<ThumbnailHistory::Record> record;
    if (m_services.history && recordedAs) {
        QCoro::Task<std::optional<ThumbnailHistory::Record>> replacing
            = m_services.history->replaceImage(*recordedAs, capture.image);
        record = co_await std::move(replacing);
    } else if (m_services.history) {
        record = co_await m_services.history->addItem(capture);
    }
    // Files saved meanwhile belong to the new item, even when the save ended
    // the thumbnail.
    const QList<QUrl> saved = std::exchange(m_savedBeforeRecord, {});
    m_recording = false;
    if (record)
        m_recordedId = record->id;
    if (record && m_services.history)
        for (const QUrl &file : saved)
            m_services.history->updateSavedTo(record->id, file);
    // An edit sent back meanwhile replaces what was just recorded.
    if (record && !m_editedBeforeRecord.isNull())
        replaceRecordedPicture(self, std::exchange(m_editedBeforeRecord, QImage()));
    if (m_released)
        co_return;
    if (record) {
        m_historyId = record->id;
        // Until an edit or a save replaces it, the thumbnail takes the
        // recorded file's picture, and the file is what a drag or a copy
        // hands out.
        const bool untouched = m_image.cacheKey() == capture.image.cacheKey() && m_fileURL == capture.fileURL;
        if (untouched && adoptHistoryFile(record->imagePath))
            co_return;
        // Otherwise (or when the recorded file cannot be read back) the
        // picture in memory stays.
    }
}

bool FloatingThumbnailViewModel::usable(const QImage &image)
{
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

bool FloatingThumbnailViewModel::adoptHistoryFile(const QString &historyFile)
{
    // The file holds the picture's own pixels (PNG is lossless), so the
    // picture in memory stays: decoding a screen-sized file here would block
    // the main thread, take a second picture's worth of memory and lose the
    // screen's pixel ratio.
    if (!QFileInfo(historyFile).isReadable()) {
        qCWarning(lcFloatingVM, "Cannot read history image %s", qUtf8Printable(historyFile));
        return false;
    }
    m_fileURL = QUrl::fromLocalFile(historyFile);
    emit changed();
    return true;
}

bool FloatingThumbnailViewModel::configure(const CaptureResult &capture)
{
    if (!usable(capture.image)) {
        qCCritical(lcFloatingVM, "Invalid image in CaptureResult");
        if (m_onDismiss)
            m_onDismiss(m_id);
        return false;
    }
    m_image = capture.image;
    m_fileURL = capture.fileURL;
    m_pinned = false;
    m_notice = capture.note;
    emit changed();
    startCountdown();
    if (m_services.settings->autoCopyToClipboard())
        runAutoCopy(m_services.exportService, m_image);
    return true;
}

QCoro::Task<> FloatingThumbnailViewModel::runAutoCopy(ThumbnailExport *exporter, QImage picture)
{
    const auto result = co_await exporter->copyToClipboard(std::move(picture));
    if (result.failed())
        qCCritical(lcFloatingVM, "Auto-copy failed: %s", qUtf8Printable(result.error));
    else
        qCDebug(lcFloatingVM, "Auto-copied to clipboard");
}

void FloatingThumbnailViewModel::startCountdown()
{
    const double delay = m_services.settings->autoDismissDelay();
    if (!(delay > 0))
        return;
    m_remaining = delay;
    emit changed();
    m_countdownTimer->start(tickIntervalMs, [this] { tick(); });
}

void FloatingThumbnailViewModel::stopCountdown()
{
    if (!m_countdownTimer->isActive())
        return;
    m_countdownTimer->stop();
    emit changed();
}

void FloatingThumbnailViewModel::tick()
{
    if (m_state != ThumbnailState::preview || m_hovered || m_pinned || m_hidden || m_dragging)
        return;
    // Whole tenths, so that a 3 s delay ends on the thirtieth tick and not one
    // later because of rounding.
    m_remaining = std::max(0.0, std::round((m_remaining - 0.1) * 1000) / 1000);
    emit changed();
    if (m_remaining <= 0)
        endCountdown();
}

void FloatingThumbnailViewModel::endCountdown()
{
    if (m_image.isNull()) {
        stopCountdown();
        if (m_onDismiss)
            m_onDismiss(m_id);
        return;
    }
    if (!beginAction())
        return;
    runExport(shared_from_this(), ExportKind::autoSave);
}

bool FloatingThumbnailViewModel::beginAction()
{
    if (m_image.isNull() || m_busy)
        return false;
    m_busy = true;
    stopCountdown();
    assign(m_notice, QString());
    emit changed();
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
    if (m_recordedId && m_services.history)
        m_services.history->updateSavedTo(*m_recordedId, file);
    else if (m_recording)
        m_savedBeforeRecord.append(file);
}

QCoro::Task<> FloatingThumbnailViewModel::runExport(std::shared_ptr<FloatingThumbnailViewModel> self, ExportKind kind)
{
    ThumbnailExport &exporter = *self->m_services.exportService;
    const QImage picture = self->m_image;
    // A copy is not waited for at the quit; every save is.
    const RunningWork::Piece saving(
        kind != ExportKind::copy ? self->m_services.running : nullptr, RunningWork::Kind::save);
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
    self->m_busy = false;

    if (result.failed()) {
        // The thumbnail stays with its picture so that nothing is lost. After
        // the user's own attempt the countdown tries again after the full
        // delay; after its own attempt it waits for the user (the folder is
        // read-only or full, and trying again would only fail again).
        if (kind == ExportKind::autoSave)
            qCCritical(lcFloatingVM, "Auto-save failed: %s", qUtf8Printable(result.error));
        else if (kind != ExportKind::copy)
            qCCritical(lcFloatingVM, "Failed to save: %s", qUtf8Printable(result.error));
        else
            qCWarning(lcFloatingVM, "Copy failed: %s", qUtf8Printable(result.error));
        self->setMessages(result.error, {});
        if (kind != ExportKind::autoSave && self->m_state == ThumbnailState::preview && !self->m_pinned)
            self->startCountdown();
        emit self->changed();
        co_return;
    }

    self->setMessages({}, {});
    if (result.file) {
        self->linkSavedFile(*result.file);
        if (kind == ExportKind::autoSave)
            qCDebug(lcFloatingVM, "Auto-saved screenshot to %s", qUtf8Printable(lastPathComponent(*result.file)));
        else
            qCDebug(lcFloatingVM, "Saved screenshot to %s", qUtf8Printable(lastPathComponent(*result.file)));
    }
    emit self->changed();
    if (self->m_onDismiss)
        self->m_onDismiss(self->m_id);
}

QCoro::Task<bool> FloatingThumbnailViewModel::saveForEviction()
{
    auto self = shared_from_this();
    stopCountdown();
    if (m_image.isNull())
        co_return true;
    if (m_busy)
        co_return false;
    m_busy = true;
    emit changed();
    const RunningWork::Piece saving(m_services.running, RunningWork::Kind::save);
    const auto result = co_await m_services.exportService->quickSave(m_image);
    m_busy = false;
    if (result.failed()) {
        qCCritical(lcFloatingVM, "Failed to save: %s", qUtf8Printable(result.error));
        setMessages(result.error, {});
        if (m_state == ThumbnailState::preview && !m_pinned)
            startCountdown();
        emit changed();
        co_return false;
    }
    if (result.file) {
        linkSavedFile(*result.file);
        qCDebug(lcFloatingVM, "Saved screenshot to %s", qUtf8Printable(lastPathComponent(*result.file)));
    }
    co_return true;
}

std::optional<ThumbnailFileStore::Pending> FloatingThumbnailViewModel::fileForDrag()
{
    return m_sharing.fileForDrag(m_image, m_fileURL);
}

void FloatingThumbnailViewModel::share(ThumbnailSharing::Target target)
{
    if (!m_image.isNull())
        runShare(shared_from_this(), target);
}

QCoro::Task<> FloatingThumbnailViewModel::runShare(
    std::shared_ptr<FloatingThumbnailViewModel> self, ThumbnailSharing::Target target)
{
    QCoro::Task<ThumbnailSharing::Outcome> sharing = self->m_sharing.share(target, self->m_image, self->m_fileURL);
    const ThumbnailSharing::Outcome outcome = co_await sharing;
    self->setMessages(outcome.error, outcome.notice);
}

void FloatingThumbnailViewModel::edit()
{
    if (m_image.isNull())
        return;
    if (m_state == ThumbnailState::editing) {
        if (EditorCoordinator *editor = m_services.editor)
            editor->bringEditorToFront();
        return;
    }
    setThumbnailState(ThumbnailState::editing);
    stopCountdown();
    if (m_onOpenEditor)
        m_onOpenEditor(m_id, m_image);
}

void FloatingThumbnailViewModel::pin()
{
    m_pinned = !m_pinned;
    emit changed();
    if (m_pinned)
        stopCountdown();
    else if (m_state == ThumbnailState::preview && !m_busy)
        startCountdown();
}

void FloatingThumbnailViewModel::dismiss()
{
    stopCountdown();
    if (m_onDismiss)
        m_onDismiss(m_id);
}

void FloatingThumbnailViewModel::endEditing()
{
    if (m_state != ThumbnailState::editing)
        return;
    setThumbnailState(ThumbnailState::preview);
    startCountdown();
}

void FloatingThumbnailViewModel::finishEditing(const QImage &rendered)
{
    // The editor gave back the very picture it was handed: the card keeps
    // its file, and the history its record.
    if (!m_image.isNull() && rendered.cacheKey() == m_image.cacheKey()) {
        stopCountdown();
        setThumbnailState(ThumbnailState::preview);
        startCountdown();
        return;
    }
    stopCountdown();
    setImage(rendered);
    // The saved or recorded file holds the picture before editing; from now
    // on a drag or a share must write the edited one.
    setFileURL(std::nullopt);
    setThumbnailState(ThumbnailState::preview);
    startCountdown();
    // What was edited out (a redacted secret, most of all) must not stay in
    // the history, whose panel opens and copies the recorded picture.
    if (m_recordedId)
        replaceRecordedPicture(shared_from_this(), rendered);
    else if (m_recording)
        m_editedBeforeRecord = rendered;
}

QCoro::Task<> FloatingThumbnailViewModel::replaceRecordedPicture(
    std::shared_ptr<FloatingThumbnailViewModel> self, QImage picture)
{
    if (!self->m_services.history || !self->m_recordedId)
        co_return;
    QCoro::Task<std::optional<ThumbnailHistory::Record>> replacing
        = self->m_services.history->replaceImage(*self->m_recordedId, picture);
    const std::optional<ThumbnailHistory::Record> record = co_await std::move(replacing);
    if (!record) {
        qCWarning(lcFloatingVM, "The history keeps the picture before editing");
        co_return;
    }
    // The recorded file shows the card's picture again, unless something
    // changed meanwhile: it is what a drag or a share hands out.
    if (!self->m_released && !self->m_fileURL && self->m_image.cacheKey() == picture.cacheKey())
        self->adoptHistoryFile(record->imagePath);
}

void FloatingThumbnailViewModel::cleanup()
{
    m_released = true;
    stopCountdown();
    m_image = QImage();
    m_fileURL.reset();
    m_historyId.reset();
    emit changed();
}

} // namespace framelark
