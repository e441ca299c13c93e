/*
 * Shared setup for the side-panel tests: a fixture owns an editor state store built from a drawn
 * screenshot, fake screens and desktop pictures fed to the wallpaper discovery, and a blur-preview
 * cache, then builds the side panel over them on demand. Tests steer the wallpaper section through
 * two hooks: the picture the file picker should return is read from nextPick at each pick, and
 * every line the section prints lands in printed. A test sets up files or fakes first and calls
 * openPanel or makePanel afterwards, since the panel exists only from then on.
 */
#pragma once

#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurPreviewCache.h"
#include "editor/panel/EditorSidePanelView.h"
#include "fakes/FakeDesktopPictures.h"
#include "fakes/FakeScreens.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace framelark::test {

// A screenshot with something to see in a blurred preview: a sky, a light
// window and lines of "text".
inline QImage samplePicture(QSize size = {800, 500})
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(200, 120, 160));
    p.fillRect(image.rect(), sky);
    // For the default 800 x 500 this gives a window at (80, 62) sized 640 x 375; integer division
    // drops the half pixel of 500 / 8.
    const QRect window(size.width() / 10, size.height() / 8, size.width() * 8 / 10, size.height() * 3 / 4);
    p.fillRect(window, QColor(245, 245, 245));
    // Bar i starts at y = 102 + 37 i and is 14 high; its width 213 + (53 i mod 213) varies, e.g.
    // 213 for i = 0 and 265 for i = 5, so the rows differ with no randomness and the picture is
    // the same on every run.
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRect(window.x() + 30, window.y() + 40 + i * window.height() / 10,
                       window.width() / 3 + (i * 53) % (window.width() / 3), window.height() / 30 + 2),
            QColor(120, 120, 130));
    return image;
}

// The desktop's look: light or dark, as the user's theme has it.
inline void useDesktopLook(bool dark)
{
    // Style and palette are application-wide, so a dark look stays until the next call; the
    // fixtures call this with false in their constructors so each test starts light.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The light look is Fusion's standard palette unchanged; the dark look overrides only the
    // roles below.
    QPalette palette = QApplication::style()->standardPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(40, 40, 42));
        palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
        palette.setColor(QPalette::Base, QColor(28, 28, 30));
        palette.setColor(QPalette::Text, QColor(235, 235, 235));
        palette.setColor(QPalette::Button, QColor(55, 55, 58));
        palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
        palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
        palette.setColor(QPalette::HighlightedText, Qt::white);
    }
    QApplication::setPalette(palette);
}

// A document store, desktop pictures on one screen, and the side panel on
// screen with its own folder of added pictures and its printed lines kept.
class PanelFixture : public ::testing::Test
{
protected:
    // The screenshot defaults to samplePicture at 800 x 500; a subclass may pass its own.
    explicit PanelFixture(QImage screenshot = samplePicture())
        : store(EditorState::fromImage(screenshot, {}))
        , discovery(pictures, screens)
    {
        useDesktopLook(false);
        // Only the path is made here, not the folder: s_run gives each fixture its own name
        // (CustomWallpapers-1, -2, ...), and a test may create the folder, fill it, or put a file
        // in its place before the panel lists it.
        wallpaperFolder = QDir(testTempDir()).filePath(QStringLiteral("CustomWallpapers-%1").arg(++s_run));
    }

    void openPanel()
    {
        makePanel();
        panel->show();
        // Waits for the window system to expose the panel before any test reads or grabs it.
        ASSERT_TRUE(windowExposed(panel.get()));
    }

    // The panel made, before any event is handled.
    void makePanel()
    {
        WallpapersSectionView::Options options;
        options.folder = wallpaperFolder;
        // Every line the section prints is appended here, in order, for tests to compare exactly.
        options.printLine = [this](const QString &line) { printed << line; };
        // Read when a pick happens, not when the panel is made, so a test can change nextPick
        // between clicks.
        options.pickPicture = [this](QWidget *) { return nextPick; };
        // The panel member is declared last, so it is destroyed first, before the objects it was
        // built from.
        panel = std::make_unique<EditorSidePanelView>(store, discovery, blurPreviews, options);
        panel->resize(EditorSidePanelView::idealWidth, 900);
    }

    // A live reference into the store; copy it, as tests do with before, to keep a state across
    // changes.
    const EditorState &document() const { return store.state(); }

    EditorStateManager store;
    FakeDesktopPictures pictures;
    FakeScreens screens;
    // Built from pictures and screens, which are declared above it and so already exist when it is
    // constructed.
    SystemWallpaperDiscovery discovery;
    BlurPreviewCache blurPreviews;
    QString wallpaperFolder;
    QStringList printed;
    WallpapersSectionView::PickResult nextPick;
    std::unique_ptr<EditorSidePanelView> panel;

private:
    static inline int s_run = 0;
};

} // namespace framelark::test
