#pragma once

#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurPreviewCache.h"
#include "editor/plugins/PluginRegistry.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/InPlaceTextEditor.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeDesktopPictures.h"
#include "fakes/FakeEventSounds.h"
#include "fakes/FakeScreens.h"
#include "ocr/PiiDetectionService.h"
#include "platform/SettingsWriter.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "platform/TesseractTextRecognizer.h"
#include "settings/ClipboardExporter.h"
#include "settings/ExportSettings.h"
#include "support/FixedNoise.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace framelark::test {

// A light screenshot with a blue and a dark block on it.
inline QImage screenshot(QSize size = {640, 400})
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(236, 238, 242));
    QPainter painter(&picture);
    painter.fillRect(QRect(40, 40, size.width() / 2, size.height() / 3), QColor(0, 122, 255));
    painter.fillRect(QRect(size.width() / 2, size.height() / 2, size.width() / 3, size.height() / 4), QColor(40, 40, 48));
    return picture;
}

// The editor window's coordinator with a clipboard, sounds, settings and a save
// folder of the test's own.
struct Fixture {
    QTemporaryDir dir {QDir(testTempDir()).filePath(QStringLiteral("editor-window-XXXXXX"))};
    SettingsWriter settingsFile {dir.filePath(QStringLiteral("Framelark.conf")), QSettings::IniFormat};
    ExportSettings settings {&settingsFile};
    FakeClipboard clipboard;
    ClipboardExporter clipboardWriter {clipboard};
    FakeEventSounds sounds;
    // The view's redactions look the same run after run.
    FixedKeyRandomness randomness;
    // The screen area the window opens in.
    QRect area {0, 0, 1440, 900};
    // A desktop that shows no picture of its own.
    FakeDesktopPictures pictures;
    FakeScreens screens;
    SystemWallpaperDiscovery wallpapers {pictures, screens};
    BlurPreviewCache blurPreviews;
    PluginRegistry plugins;
    // Redactions read the text as the program's do.
    TesseractTextRecognizer recognizer;
    PiiDetectionService detection {PiiDetectionService::phoneRegions()};
    // What a new document starts with.
    DocumentDefaults defaults;
    // How often closing said it copied the picture.
    int copiesTold = 0;
    // The last document's store, which the editor lets go of last, once
    // what closing does after its window went has ended too.
    std::weak_ptr<EditorStateManager> lastStore;
    EditorWindowCoordinator editor {{
        .makeStore =
            [this](EditorStateManager::Prepared document) {
                auto store
                    = std::make_shared<EditorStateManager>(std::move(document), settings, clipboardWriter, randomness);
                lastStore = store;
                return store;
            },
        .documentDefaults = [this] { return defaults; },
        .availableArea = [this] { return area; },
        .sounds = &sounds,
        .copiedOnClose = [this] { ++copiesTold; },
        .wallpapers = &wallpapers,
        .blurPreviews = &blurPreviews,
        .plugins = &plugins,
        .autoRedaction = {&recognizer, &detection},
    }};
    int doneCalls = 0;
    int cancelCalls = 0;
    QImage returned;

    Fixture() { settings.setSaveFolder(QUrl::fromLocalFile(saveFolder())); }
    QString saveFolder() const { return dir.filePath(QStringLiteral("saved")); }
    QStringList savedFiles() const { return QDir(saveFolder()).entryList(QDir::Files); }

    void openImage(const QImage &image = screenshot())
    {
        editor.openEditor(
            image,
            [this](const QImage &rendered) {
                ++doneCalls;
                returned = rendered;
            },
            [this] { ++cancelCalls; });
        // A loaded machine may take long to show the window; a test stops here if it never does.
        ASSERT_TRUE(waitUntil([&] { return editor.panel() && editor.panel()->isVisible(); }, 20000));
        EXPECT_TRUE(waitUntil([&] { return editor.panel()->isActiveWindow(); }, 20000));
    }
    // The picture saved as a file and opened from there; as openImage, a test
    // stops here if the window never shows.
    void openFile(const QImage &image = screenshot())
    {
        const QString path = dir.filePath(QStringLiteral("Picture.png"));
        ASSERT_TRUE(image.save(path));
        ASSERT_FALSE(runTask(editor.openEditor(QUrl::fromLocalFile(path))));
        ASSERT_TRUE(waitUntil([&] { return editor.panel() && editor.panel()->isVisible(); }, 20000));
        EXPECT_TRUE(waitUntil([&] { return editor.panel()->isActiveWindow(); }, 20000));
    }
    // The window gone, and what closing does after it (a file's picture
    // rendered, compared with the file and copied) ended.
    bool waitClosed()
    {
        return waitUntil([&] {
            // The window is deleted later, from the event loop the tests
            // only turn by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !editor.panel() && lastStore.expired();
        });
    }
    // One undoable edit.
    void edit()
    {
        ArrowAnnotation arrow;
        arrow.id = QUuid::createUuid();
        arrow.startPoint = {40, 300};
        arrow.endPoint = {300, 80};
        editor.store()->updateArrows({arrow});
    }
    QPushButton *sheetButton(const QString &title)
    {
        if (!editor.sheet())
            return nullptr;
        // A button's own key shows as an underlined letter, "&" in its text.
        for (QAbstractButton *button : editor.sheet()->buttons())
            if (button->text().remove(u'&') == title)
                return qobject_cast<QPushButton *>(button);
        return nullptr;
    }
};

// Saves what a window looks like, for a person to check.
inline void shootWindow(QWidget &window, const QString &name)
{
    EXPECT_TRUE(window.grab().toImage().save(shotPath(name + QStringLiteral(".png"))));
}

inline QPoint screenPoint(const QWidget &widget, QPointF local)
{
    return widget.mapToGlobal(local.toPoint());
}

// Where a picture point stands on the screen once the canvas stands still:
// the same place over a few turns of the event loop.
inline QPoint settledScreenPoint(const CanvasView &canvas, QPointF at)
{
    QPoint spot;
    int same = 0;
    EXPECT_TRUE(waitUntil([&] {
        const QPoint now = screenPoint(canvas, canvas.viewPointAt(at));
        same = now == spot ? same + 1 : 0;
        spot = now;
        return same >= 3;
    }));
    return spot;
}

// Opens a text at `at` (image points) with the text tool and waits for its
// in-place editor to take the keys.
inline InPlaceTextEditor &startText(Fixture &f, SyntheticInput &input, QPointF at)
{
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    CanvasView &canvas = container.canvas();
    InPlaceTextEditor &editor = container.textEditing().editor();
    view.viewModel().dispatch(EditorActions::SelectTool {ToolType::text});
    EXPECT_TRUE(waitUntil([&] {
        const QPoint inCanvas = canvas.viewPointAt(at).toPoint();
        container.ensureVisible(inCanvas.x(), inCanvas.y(), 300, 200);
        return container.viewport()->rect().contains(canvas.mapTo(container.viewport(), inCanvas));
    }));
    input.moveTo(screenPoint(canvas, canvas.viewPointAt(at)));
    input.buttonDown();
    input.buttonUp();
    EXPECT_TRUE(waitUntil([&] { return editor.isActive() && editor.hasFocus(); }));
    return editor;
}

inline void typeLetters(SyntheticInput &input, const QString &letters)
{
    for (const QChar letter : letters)
        input.tap(letter.unicode());
    input.sync();
}

} // namespace framelark::test
