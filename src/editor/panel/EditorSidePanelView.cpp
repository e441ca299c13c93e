/*
 * Builds the side panel's scrolling column of sections and wires each section's signals to a
 * single store operation, followed by a refresh that reads back what the store kept. The store's
 * stateChanged triggers the same refresh, so undo, redo and changes from elsewhere reach the
 * controls by one path. Slider drags and colour dialogs bracket their changes with editStarted and
 * editFinished. beginEdit opens one gesture and ignores repeats. finishEdit ends or cancels it,
 * and the destructor ends any gesture still open.
 */
#include "editor/panel/EditorSidePanelView.h"

#include "editor/lifecycle/DocumentResources.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BackgroundSectionView.h"
#include "editor/panel/BlurredBackgroundsView.h"
#include "editor/panel/CanvasControlsView.h"
#include "settings/PageStyle.h"

#include <QFrame>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace framelark {

EditorSidePanelView::EditorSidePanelView(EditorStateManager &store, SystemWallpaperDiscovery &discovery,
    BlurPreviewCache &blurPreviews, WallpapersSectionView::Options wallpaperOptions, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_background(new BackgroundSectionView)
    , m_wallpapers(new WallpapersSectionView(
          discovery, store.resources().wallpapers, store.resources().tiles, std::move(wallpaperOptions)))
    , m_blurred(new BlurredBackgroundsView(blurPreviews, QSize(60, 40)))
    , m_controls(new CanvasControlsView)
{
    // Sideways scrolling is off and the content follows the viewport width, so the panel's width
    // comes from minimumSizeHint below, capped at maximumWidth.
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundRole(QPalette::Window);
    setMaximumWidth(maximumWidth);

    auto *content = new QWidget;
    content->setBackgroundRole(QPalette::Window);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(16);
    column->addWidget(m_background);
    column->addWidget(m_wallpapers);
    column->addWidget(m_blurred);
    // A 1 px plain rule drawn in a faint secondary fill; its own layout adds 4 px above and below,
    // on top of the column's 16 px spacing.
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    QPalette quiet = divider->palette();
    quiet.setColor(QPalette::WindowText, PageStyle::secondaryFill(quiet, 0.15));
    divider->setPalette(quiet);
    auto *dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(0, 4, 0, 4);
    dividerBox->addWidget(divider);
    column->addLayout(dividerBox);
    column->addWidget(m_controls);
    column->addStretch(1);
    setWidget(content);

    // Each change is one store call; the panel then shows what the store
    // kept, also when it refused or clamped the value.
    const auto write = [this](auto operation) {
        return [this, operation](auto... value) {
            operation(m_store, value...);
            refresh();
        };
    };
    // One slot shared by all three sources of a background choice.
    const auto setBackground = write([](EditorStateManager &s, const BackgroundStyle &b) { s.setBackground(b); });
    connect(m_background, &BackgroundSectionView::backgroundChosen, this, setBackground);
    connect(m_wallpapers, &WallpapersSectionView::backgroundChosen, this, setBackground);
    connect(m_blurred, &BlurredBackgroundsView::backgroundChosen, this, setBackground);
    connect(m_background, &BackgroundSectionView::editStarted, this, &EditorSidePanelView::beginEdit);
    connect(m_background, &BackgroundSectionView::editFinished, this, &EditorSidePanelView::finishEdit);

    connect(m_controls, &CanvasControlsView::paddingEdited, this,
        write([](EditorStateManager &s, double v) { s.setPadding(v); }));
    // Inset width, corner radius and border width have no setter of their own here, so they go
    // through update with a copy of the state changed in that one field.
    connect(m_controls, &CanvasControlsView::insetWidthEdited, this,
        write([](EditorStateManager &s, double v) { s.update(s.state().withInsetWidth(v)); }));
    connect(m_controls, &CanvasControlsView::autoBalanceToggled, this,
        write([](EditorStateManager &s, bool on) { s.setAutoBalance(on); }));
    connect(m_controls, &CanvasControlsView::alignmentChosen, this,
        write([](EditorStateManager &s, ImageAlignment a) { s.setAlignment(a); }));
    connect(m_controls, &CanvasControlsView::aspectRatioChosen, this,
        write([](EditorStateManager &s, AspectRatio r) { s.setAspectRatio(r); }));
    connect(m_controls, &CanvasControlsView::shadowBlurEdited, this,
        write([](EditorStateManager &s, double v) { s.setShadowBlur(v); }));
    connect(m_controls, &CanvasControlsView::cornerRadiusEdited, this,
        write([](EditorStateManager &s, double v) { s.update(s.state().withCornerRadius(v)); }));
    connect(m_controls, &CanvasControlsView::borderWidthEdited, this,
        write([](EditorStateManager &s, double v) { s.update(s.state().withBorderWidth(v)); }));
    connect(m_controls, &CanvasControlsView::borderColorChosen, this,
        write([](EditorStateManager &s, const Color &c) { s.setImageBorderColor(c); }));
    connect(m_controls, &CanvasControlsView::editStarted, this, &EditorSidePanelView::beginEdit);
    connect(m_controls, &CanvasControlsView::editFinished, this, &EditorSidePanelView::finishEdit);

    // Any store change, not only this panel's own writes, repaints every section from the store.
    connect(&m_store, &EditorStateManager::stateChanged, this, &EditorSidePanelView::refresh);
    // Fills the controls once before any change arrives.
    refresh();
}

EditorSidePanelView::~EditorSidePanelView()
{
    // A drag or a colour dialog cut short by the panel going away still
    // ends as one step.
    if (m_edit)
        m_store.endInteractiveDrag(*m_edit);
}

QSize EditorSidePanelView::sizeHint() const
{
    // The ideal width yields to a wider content minimum: a content minimum of 230 px gives 240,
    // one of 260 gives 260; the height is the scroll area's own.
    return {std::max(idealWidth, minimumSizeHint().width()), QScrollArea::sizeHint().height()};
}

QSize EditorSidePanelView::minimumSizeHint() const
{
    // The panel scrolls down, never sideways: it is at least as wide as its
    // content with the scroll bar beside it.
    const int content
        = widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    // Example: content 150 px plus a 15 px scroll bar and no frame gives 165, so the 200 px floor
    // wins.
    return {std::max(minimumWidth, content), QScrollArea::minimumSizeHint().height()};
}

void EditorSidePanelView::refresh()
{
    const EditorState &state = m_store.state();
    m_background->setBackground(state.canvas.background);
    m_wallpapers->setBackground(state.canvas.background);
    m_blurred->setBackground(state.canvas.background);
    // The blurred section gets the current image as well as the background.
    m_blurred->setSourceImage(state.image.image);
    m_controls->setValues({state.canvas.padding, state.canvas.inset.width, state.canvas.autoBalance,
        state.canvas.alignment, state.canvas.aspectRatio, state.shadow.blur, state.image.cornerRadius,
        state.image.borderWidth, state.image.borderColor});
}

void EditorSidePanelView::beginEdit()
{
    // An editStarted arriving while a gesture is open joins it, so overlapping starts from the
    // background section and the canvas controls still make one step.
    if (!m_edit)
        m_edit = m_store.beginInteractiveDrag();
}

void EditorSidePanelView::finishEdit(bool keep)
{
    // m_edit is cleared before the store is called, so the refresh that the store's change
    // triggers already sees no gesture open; a finish with none open does nothing.
    const auto edit = std::exchange(m_edit, std::nullopt);
    if (!edit)
        return;
    // Kept, the gesture becomes one undo step; cancelled, the store drops it and leaves no step.
    if (keep)
        m_store.endInteractiveDrag(*edit);
    else
        m_store.cancelInteractiveDrag(*edit);
    // After a cancel this shows the value the store went back to.
    refresh();
}

} // namespace framelark
