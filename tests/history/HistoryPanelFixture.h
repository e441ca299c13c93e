#pragma once

#include "HistoryTestSupport.h"

#include "history/HistoryViewModel.h"
#include "platform/SettingsWriter.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QStringList>

namespace framelark::test {

// A store with captures at chosen times and a view model over it whose clock
// stands still and whose actions are recorded.
struct HistoryPanelFixture {
    // Wednesday noon, local time.
    QDateTime now {QDate(2026, 3, 11), QTime(12, 0)};
    HistoryStorageService store {storeOptions(freshStoreRoot())};
    // The program's settings, where the panel keeps its frame.
    SettingsWriter settings {QSettings().fileName(), QSettings().format()};
    QStringList copied, saved, edited, revealed, toldAfterClosing;
    // What the picture actions answer: unreadablePicture as for a picture
    // that cannot be read.
    HistoryViewModel::Outcome answer = HistoryViewModel::Outcome::done();

    static QCoro::Task<HistoryViewModel::Outcome> answered(HistoryViewModel::Outcome outcome) { co_return outcome; }

    HistoryViewModel::Actions actions()
    {
        HistoryViewModel::Actions a;
        a.copyImage = [this](QString path) {
            copied << path;
            return answered(answer);
        };
        a.saveAs = [this](QString path) {
            saved << path;
            return answered(answer);
        };
        a.openInEditor = [this](QString path) {
            edited << path;
            return answered(answer);
        };
        a.reveal = [this](const QString &path) { revealed << path; };
        a.tellAfterClosing = [this](const QString &message) { toldAfterClosing << message; };
        a.now = [this] { return now; };
        return a;
    }

    // Records a capture taken `ago` before now; returns its id.
    QUuid record(std::chrono::seconds ago, CaptureMode mode = CaptureMode::region({0, 0, 64, 48}, 1),
        const QImage &image = testImage())
    {
        return *runTask(store.addItem(image, now.addSecs(-ago.count()), mode, {0, 0, 64, 48}));
    }
};

inline QList<QUuid> idsOf(const QList<HistoryItem> &items)
{
    QList<QUuid> ids;
    for (const HistoryItem &item : items)
        ids << item.id;
    return ids;
}

} // namespace framelark::test
