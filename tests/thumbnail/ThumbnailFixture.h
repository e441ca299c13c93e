#pragma once

#include "ThumbnailFakes.h"

#include "fakes/FakeClipboard.h"
#include "fakes/FakeWorkspace.h"
#include "platform/SettingsWriter.h"
#include "platform/X11Compositor.h"
#include "platform/X11OwnWindows.h"
#include "platform/X11WindowHints.h"
#include "support/TestSupport.h"
#include "thumbnail/FloatingThumbnailPanelService.h"
#include "thumbnail/ThumbnailFileStore.h"
#include "thumbnail/ThumbnailServices.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace framelark::test {

// The collaborators of the thumbnails as fakes, with real files in a
// temporary folder.
class ThumbnailFixture : public ::testing::Test
{
protected:
    ThumbnailFixture()
        : saveFolder(QDir(testTempDir()).filePath(QStringLiteral("save-XXXXXX")))
        , historyFolder(QDir(testTempDir()).filePath(QStringLiteral("history-XXXXXX")))
        , exporter(saveFolder.path())
        , history(historyFolder.path())
        , cacheFolder(QDir(testTempDir()).filePath(QStringLiteral("cache-XXXXXX")))
        , files(settings, cacheFolder.path())
    {
        // The first-capture tip makes panels taller; its own test asks for it.
        QSettings().setValue(QStringLiteral("coach.seenThumbnailTip"), true);
    }

    // A test may end while a thumbnail's record or export is still running
    // (a card that appeared by itself, a save a click started); it finishes
    // here, while every fake it works on still exists.
    ~ThumbnailFixture() override
    {
        const bool settled = waitUntil([this] { return history.pending == 0 && exporter.pending == 0; });
        EXPECT_TRUE(settled) << history.pending << " history records and " << exporter.pending
                             << " exports were still running when the test ended";
    }

    ThumbnailServices services()
    {
        ThumbnailServices s;
        s.exportService = &exporter;
        s.settings = &settings;
        s.history = &history;
        s.editor = &editor;
        s.workspace = &workspace;
        s.clipboard = &clipboard;
        s.screens = &screens;
        s.files = &files;
        s.ownWindows = &ownWindows;
        s.compositor = &desktopCompositor;
        s.windowHints = &windowHints;
        s.flags = &flags;
        s.running = &running;
        s.makeTimer = timers.factory();
        // Cards stand where they end at once; a test of the slides asks for them.
        s.animated = false;
        return s;
    }

public:
    static QImage picture(QColor colour, QSize size = {320, 200})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

protected:
    static CaptureResult capture(QColor colour, CaptureMode mode = CaptureMode::region({0, 0, 320, 200}, 1))
    {
        return CaptureResult {picture(colour), std::nullopt, QDateTime::currentDateTime(), mode, {0, 0, 320, 200}};
    }

    QTemporaryDir saveFolder;
    QTemporaryDir historyFolder;
    FakeThumbnailExport exporter;
    FakeThumbnailSettings settings;
    FakeThumbnailHistory history;
    FakeEditorCoordinator editor;
    FakeWorkspace workspace;
    FakeClipboard clipboard;
    FakeThumbnailScreens screens;
    FakeTimers timers;
    QTemporaryDir cacheFolder;
    ThumbnailFileStore files;
    X11OwnWindows ownWindows;
    X11Compositor desktopCompositor;
    X11WindowHints windowHints;
    // The program's flags' writer, on the test's own settings file; going
    // with the fixture, it waits for what the cards handed it.
    SettingsWriter flags {QSettings().fileName(), QSettings().format()};
    // The saves under way, as the program's root counts them.
    RunningWork running;
};

} // namespace framelark::test
