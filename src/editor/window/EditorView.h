#pragma once

#include "editor/window/EditorPanel.h"
#include "editor/window/EditorToolbar.h"

#include <QWidget>

#include <memory>

class QLabel;
class QTimer;

namespace framelark {

class AnnotationStyleManager;
class BlurPreviewCache;
class EditorSidePanelView;
class EditorStateManager;
class EditorViewModel;
class FloatingAnnotationToolbar;
class PluginRegistry;
class SystemWallpaperDiscovery;
class ZoomIndicator;
class ZoomableCanvasContainer;

// The editor window's content: the canvas section (the tool palette's row,
// the zoomable canvas with its zoom badge), the side panel on the right
// while the view model shows it, a line for errors and the toolbar along the
// bottom. It owns the
// editor's view model, answers the tool, obfuscation-mode and Delete keys,
// and shows what the flows report.
class EditorView : public QWidget
{
    Q_OBJECT
public:
    // `actions` are the toolbar's flows; the zoom buttons are the view's own.
    // The side panel offers the desktop pictures `wallpapers` finds, and
    // the screenshot blurred as `blurPreviews` previews it; the tools come
    // from `plugins`.
    EditorView(EditorStateManager &store, SystemWallpaperDiscovery &wallpapers, BlurPreviewCache &blurPreviews,
        PluginRegistry &plugins, EditorToolbar::Actions actions, QWidget *parent = nullptr);
    ~EditorView() override;

    EditorViewModel &viewModel() const { return *m_viewModel; }

    ZoomableCanvasContainer &canvasContainer() const { return *m_container; }
    EditorToolbar &toolbar() const { return *m_toolbar; }
    ZoomIndicator &zoomIndicator() const { return *m_zoomIndicator; }
    FloatingAnnotationToolbar &palette() const { return *m_palette; }
    EditorSidePanelView &sidePanel() const { return *m_sidePanel; }
    AnnotationStyleManager &styleManager() const;

    double zoomLevel() const;
    // The zoom commands, as the view model's zoom actions.
    void zoom(EditorPanel::Command command);
    // Shows or hides the side panel (the toolbar's button, F9), leaving the
    // canvas the room on a small screen.
    void toggleSidePanel();

    // A failed flow's message, shown until the next flow starts or succeeds.
    void showError(const QString &message);
    void clearError();
    QString errorText() const;
    // A short word on what just happened ("Saved to ~/Desktop/Shot.png"),
    // shown for a few seconds over the canvas's lower left corner.
    void showNotice(const QString &message);
    QString noticeText() const;
    static constexpr int noticeMs = 5000;

    // The tool and obfuscation-mode letters: v o a r e l n t h s choose a
    // tool in the style palette, 1 to 4 the obfuscation mode while
    // obfuscating; only without Ctrl, Alt or Super held, and never while a
    // text is typed in place. True when the key was one of them.
    bool handleToolKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeZoomIndicator();
    void placeNotice();
    void followViewModel();
    void fitPalette();

    EditorStateManager &m_store;
    std::unique_ptr<EditorViewModel> m_viewModel;
    ZoomableCanvasContainer *m_container = nullptr;
    // The container's viewport, whose size places the badge and the notice.
    QWidget *m_canvasViewport = nullptr;
    FloatingAnnotationToolbar *m_palette = nullptr;
    QWidget *m_sideDivider = nullptr;
    EditorSidePanelView *m_sidePanel = nullptr;
    ZoomIndicator *m_zoomIndicator = nullptr;
    EditorToolbar *m_toolbar = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_notice = nullptr;
    QTimer *m_noticeTimer = nullptr;
    bool m_shownOnce = false;
};

} // namespace framelark
