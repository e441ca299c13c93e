#pragma once

#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/WallpapersSectionView.h"

#include <QScrollArea>

namespace framelark {

class BackgroundSectionView;
class BlurPreviewCache;
class BlurredBackgroundsView;
class CanvasControlsView;
class SystemWallpaperDiscovery;

// The column beside the editor's canvas in which the user frames the
// screenshot: background (none, gradients, plain colours), wallpapers,
// blurred backgrounds, then the canvas controls. It owns no data: it shows
// the store's document and follows its every change (undo and redo
// included), and each control's change is one call of one store operation.
// A slider drag or a colour dialog is one undo step when it ends; a
// cancelled colour dialog leaves no step.
class EditorSidePanelView : public QScrollArea
{
    Q_OBJECT
public:
    // The blurred backgrounds are previewed by `blurPreviews`.
    EditorSidePanelView(EditorStateManager &store, SystemWallpaperDiscovery &discovery, BlurPreviewCache &blurPreviews,
        WallpapersSectionView::Options wallpaperOptions = {}, QWidget *parent = nullptr);
    ~EditorSidePanelView() override;

    // The narrowest the panel gets, unless its content needs more.
    static constexpr int minimumWidth = 200;
    static constexpr int idealWidth = 240;
    static constexpr int maximumWidth = 280;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    BackgroundSectionView *backgroundSection() const { return m_background; }
    WallpapersSectionView *wallpapersSection() const { return m_wallpapers; }
    BlurredBackgroundsView *blurredSection() const { return m_blurred; }
    CanvasControlsView *canvasControls() const { return m_controls; }

private:
    void refresh();
    void beginEdit();
    void finishEdit(bool keep);

    EditorStateManager &m_store;
    BackgroundSectionView *m_background;
    WallpapersSectionView *m_wallpapers;
    BlurredBackgroundsView *m_blurred;
    CanvasControlsView *m_controls;
    // The slider drag or colour dialog running, one undo step when it ends.
    std::optional<EditorStateManager::Gesture> m_edit;
};

} // namespace framelark
