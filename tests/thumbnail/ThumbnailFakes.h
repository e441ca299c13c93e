#pragma once

#include "editor/lifecycle/EditorCoordinator.h"
#include "thumbnail/CountdownTimer.h"
#include "thumbnail/ThumbnailExport.h"
#include "thumbnail/ThumbnailHistory.h"
#include "thumbnail/ThumbnailScreens.h"
#include "thumbnail/ThumbnailSettings.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>

#include <qcorotimer.h>

#include <chrono>
#include <memory>

namespace framelark::test {

// Counts a fake's operation as running from its call to its end, so that a
// test can wait for every one to finish before the fake goes: a coroutine
// still suspended in it would otherwise resume into a destroyed object.
class InFlight
{
public:
    explicit InFlight(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~InFlight() { --m_count; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    int &m_count;
};

// Export into a folder of the test; saves can be made to fail, and every
// export waits a moment so that a second press finds the first one running.
class FakeThumbnailExport : public ThumbnailExport
{
public:
    explicit FakeThumbnailExport(QString folder)
        : folder(std::move(folder))
    { }

    QCoro::Task<Result> copyToClipboard(QImage image) override
    {
        const InFlight running(pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        if (failCopy)
            co_return Result::failure(QStringLiteral("Clipboard unavailable"));
        copied.append(image);
        co_return Result::done();
    }
    QCoro::Task<Result> quickSave(QImage image) override
    {
        const InFlight running(pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_return write(image, QStringLiteral("quick-%1.png").arg(++counter));
    }
    QCoro::Task<Result> saveAs(QImage image) override
    {
        const InFlight running(pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        ++saveAsRequests;
        if (saveAsCancels)
            co_return Result::done();
        co_return write(image, QStringLiteral("chosen-%1.png").arg(++counter));
    }

    Result write(const QImage &image, const QString &name)
    {
        if (failSaves)
            return Result::failure(QStringLiteral("Failed to save: Permission denied"));
        const QString path = QDir(folder).filePath(name);
        if (!image.save(path, "PNG"))
            return Result::failure(QStringLiteral("Failed to save: cannot write"));
        saved.append(path);
        return Result::saved(QUrl::fromLocalFile(path));
    }

    QString folder;
    int delayMs = 5;
    bool failSaves = false;
    bool failCopy = false;
    bool saveAsCancels = false;
    int counter = 0;
    int saveAsRequests = 0;
    // Exports started and not yet finished.
    int pending = 0;
    QList<QString> saved;
    QList<QImage> copied;
};

class FakeThumbnailSettings : public ThumbnailSettings
{
public:
    bool showFloatingThumbnail() const override { return showThumbnail; }
    double autoDismissDelay() const override { return delay; }
    bool autoCopyToClipboard() const override { return autoCopy; }
    bool defaultFormatIsJpeg() const override { return jpeg; }
    double jpegQuality() const override { return 0.9; }
    QString generateFilename() const override
    {
        return QStringLiteral("Framelark_14_12_2026_10_00_00")
            + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    }

    bool showThumbnail = true;
    double delay = 0;
    bool autoCopy = false;
    bool jpeg = false;
};

// Records into a folder of the test like the real store: one PNG per item.
class FakeThumbnailHistory : public ThumbnailHistory
{
public:
    explicit FakeThumbnailHistory(QString folder)
        : folder(std::move(folder))
    { }

    QCoro::Task<std::optional<Record>> addItem(CaptureResult capture) override
    {
        const InFlight running(pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        while (held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (!enabled)
            co_return std::nullopt;
        Record record {QUuid::createUuid(), QDir(folder).filePath(QStringLiteral("history-%1.png").arg(items.size()))};
        if (!capture.image.save(record.imagePath, "PNG"))
            co_return std::nullopt;
        if (unreadable)
            QFile::remove(record.imagePath);
        items.append(record);
        co_return record;
    }
    void updateSavedTo(const QUuid &id, const QUrl &file) override { links.append({id, file}); }
    QCoro::Task<std::optional<Record>> replaceImage(QUuid id, QImage picture) override
    {
        const InFlight running(pending);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        for (const Record &record : items)
            if (record.id == id && !failReplace && picture.save(record.imagePath, "PNG")) {
                replaced.append(id);
                co_return record;
            }
        co_return std::nullopt;
    }

    QString folder;
    bool enabled = true;
    bool unreadable = false;
    // While set, records wait, as a slow disk would make them.
    bool held = false;
    // Records started and not yet written.
    int pending = 0;
    bool failReplace = false;
    QList<Record> items;
    QList<std::pair<QUuid, QUrl>> links;
    // Items whose picture the editor's replaced, in order.
    QList<QUuid> replaced;
};

// A tick source the test fires by hand; every timer made is listed.
class FakeCountdownTimer : public CountdownTimer
{
public:
    void start(int intervalMs, std::function<void()> onTick) override
    {
        interval = intervalMs;
        tick = std::move(onTick);
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }

    // Fires `count` ticks while the timer runs.
    void fire(int count = 1)
    {
        for (int i = 0; i < count && active; ++i)
            tick();
    }

    int interval = 0;
    bool active = false;
    std::function<void()> tick;
};

struct FakeTimers {
    std::function<std::unique_ptr<CountdownTimer>()> factory()
    {
        return [this] {
            auto timer = std::make_unique<FakeCountdownTimer>();
            made.append(timer.get());
            return timer;
        };
    }
    QList<FakeCountdownTimer *> made;
};

class FakeThumbnailScreens : public ThumbnailScreens
{
public:
    QList<Screen> screens() const override { return list; }
    QPoint cursorPosition() const override { return cursor; }

    QList<Screen> list;
    QPoint cursor;
};

class FakeEditorCoordinator : public EditorCoordinator
{
public:
    void openEditor(const QImage &image, DoneCallback onDone, CancelCallback onCancel) override
    {
        // As an editor with changes does: it comes forward, drops a pending
        // redaction and hands the picture back at once.
        if (visible && keepsItsPlace) {
            ++broughtToFront;
            autoRedact = false;
            if (onCancel)
                onCancel();
            return;
        }
        ++opened;
        openedImage = image;
        done = std::move(onDone);
        cancel = std::move(onCancel);
        visible = true;
    }
    QCoro::Task<std::optional<EditorError>> openEditor(QUrl url) override
    {
        openedUrls.append(url);
        co_return std::nullopt;
    }
    bool isEditorVisible() const override { return visible; }
    void bringEditorToFront() override { ++broughtToFront; }
    void requestClose() override { ++closeRequests; }
    void requestCloseThen(std::function<void(bool)> answered) override
    {
        ++closeRequests;
        if (answered)
            answered(!visible);
    }
    bool pendingAutoRedact() const override { return autoRedact; }
    void setPendingAutoRedact(bool value) override { autoRedact = value; }

    void finish(const QImage &rendered)
    {
        visible = false;
        auto callback = std::exchange(done, {});
        cancel = {};
        if (callback)
            callback(rendered);
    }
    void close()
    {
        visible = false;
        auto callback = std::exchange(cancel, {});
        done = {};
        if (callback)
            callback();
    }

    bool keepsItsPlace = true;
    int opened = 0;
    int broughtToFront = 0;
    int closeRequests = 0;
    bool visible = false;
    bool autoRedact = false;
    QImage openedImage;
    QList<QUrl> openedUrls;
    DoneCallback done;
    CancelCallback cancel;
};

} // namespace framelark::test
