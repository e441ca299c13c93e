#include "editor/window/EditorView.h"

#include "editor/interaction/ActionReducer.h"
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/EditorSidePanelView.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/window/EditorZoom.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace framelark {

namespace {

// The room between the window's edge and the canvas column's content, and
// around the palette.
constexpr int sectionMargin = 12;
constexpr int paletteMargin = 12;

} // namespace

EditorView::EditorView(EditorStateManager &store, SystemWallpaperDiscovery &wallpapers, BlurPreviewCache &blurPreviews,
    PluginRegistry &plugins, EditorToolbar::Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewModel(std::make_unique<EditorViewModel>(store, plugins))
{
    // The window's colour, also around the canvas: a screenshot's white edges
    // or transparent corners stand out from it.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *section = new QWidget(this);
    auto *sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(sectionMargin, sectionMargin, sectionMargin, sectionMargin);
    sectionColumn->setSpacing(0);
    auto *paletteRow = new QHBoxLayout;
    paletteRow->setContentsMargins(paletteMargin, 8, paletteMargin, 8);
    m_palette = new FloatingAnnotationToolbar(m_viewModel->styleManager(), section);
    paletteRow->addWidget(m_palette);
    paletteRow->addStretch(1);
    sectionColumn->addLayout(paletteRow);
    m_container = new ZoomableCanvasContainer(*m_viewModel, section);
    sectionColumn->addWidget(m_container, 1);
    row->addWidget(section, 1);

    auto *sideDivider = new QFrame(this);
    sideDivider->setFrameShape(QFrame::VLine);
    m_sideDivider = sideDivider;
    row->addWidget(m_sideDivider);
    m_sidePanel = new EditorSidePanelView(store, wallpapers, blurPreviews, {}, this);
    row->addWidget(m_sidePanel);
    column->addLayout(row, 1);

    connect(m_palette, &ToolbarGridView::deleteSelectedRequested, this,
        [this] { m_viewModel->dispatch(EditorActions::DeleteSelected {}); });
    m_palette->setAutoRedactAvailable(true);
    connect(m_palette, &ToolbarGridView::autoRedactRequested, this,
        [this] { m_viewModel->dispatch(EditorActions::AutoRedactPii {}); });
    connect(m_viewModel.get(), &EditorViewModel::autoRedactingChanged, m_palette, &ToolbarGridView::setAutoRedacting);
    connect(m_viewModel.get(), &EditorViewModel::uiStateChanged, this, [this] { followViewModel(); });
    followViewModel();

    m_zoomIndicator = new ZoomIndicator(m_container);
    m_container->installEventFilter(this);
    // The scroll bars coming and going move the viewport's corner.
    m_canvasViewport = m_container->viewport();
    m_canvasViewport->installEventFilter(this);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("editorError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 6, 16, 6);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xd0, 0x30, 0x30));
    m_error->setPalette(errorPalette);
    m_error->hide();
    column->addWidget(m_error);
    // Over the canvas's corner, like the zoom badge: the canvas keeps its
    // place while the notice comes and goes.
    m_notice = new QLabel(m_container);
    m_notice->setObjectName(QStringLiteral("editorNotice"));
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->setContentsMargins(10, 4, 10, 4);
    m_notice->setBackgroundRole(QPalette::ToolTipBase);
    m_notice->setForegroundRole(QPalette::ToolTipText);
    m_notice->setAutoFillBackground(true);
    m_notice->hide();
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(noticeMs);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::hide);
    // A redaction that failed says why, until the next one starts: the
    // screenshot it was asked to hide things in is still as it was.
    connect(m_viewModel.get(), &EditorViewModel::autoRedactFailed, this, [this](const QString &message) {
        showError(tr("Redact failed, nothing was hidden: %1").arg(message));
    });
    // A run that found nothing says so: otherwise it looks like one that
    // never ran.
    connect(m_viewModel.get(), &EditorViewModel::autoRedactFinished, this, [this](int lines) {
        showNotice(lines == 0 ? tr("No personal data found")
                              : lines == 1 ? tr("1 line hidden") : tr("%1 lines hidden").arg(lines));
    });
    connect(m_viewModel.get(), &EditorViewModel::autoRedactingChanged, this, [this](bool running) {
        if (running)
            clearError();
    });

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    actions.zoomIn = [this] { zoom(EditorPanel::Command::zoomIn); };
    actions.zoomOut = [this] { zoom(EditorPanel::Command::zoomOut); };
    actions.zoomToFit = [this] { zoom(EditorPanel::Command::zoomToFit); };
    actions.toggleSidePanel = [this] { toggleSidePanel(); };
    m_toolbar = new EditorToolbar(store, std::move(actions), this);
    column->addWidget(m_toolbar);
    m_toolbar->setSidePanelShown(m_viewModel->viewState().showSidePanel);

    connect(m_container, &ZoomableCanvasContainer::zoomLevelChanged, this, [this] {
        m_zoomIndicator->show(m_container->shownScale());
        placeZoomIndicator();
    });
    // The room or the screen changes the scale too: the texts follow
    // without the badge coming up for it.
    connect(m_container, &ZoomableCanvasContainer::shownScaleChanged, this, [this](double scale) {
        m_toolbar->setShownScale(scale);
        if (m_zoomIndicator->isShowing())
            m_zoomIndicator->show(scale);
    });
    m_toolbar->setShownScale(m_container->shownScale());
}

EditorView::~EditorView()
{
    // The widgets hold the view model and its style palette: they go first.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

AnnotationStyleManager &EditorView::styleManager() const
{
    return m_viewModel->styleManager();
}

double EditorView::zoomLevel() const
{
    return m_container->zoomLevel();
}

void EditorView::zoom(EditorPanel::Command command)
{
    switch (command) {
    case EditorPanel::Command::zoomIn:
        m_viewModel->dispatch(EditorActions::ZoomIn {});
        break;
    case EditorPanel::Command::zoomOut:
        m_viewModel->dispatch(EditorActions::ZoomOut {});
        break;
    case EditorPanel::Command::zoomToFit:
        m_viewModel->dispatch(EditorActions::ZoomToFit {});
        break;
    case EditorPanel::Command::zoomToActualSize:
        m_viewModel->dispatch(EditorActions::ZoomToActualSize {});
        break;
    default:
        break;
    }
}

void EditorView::showNotice(const QString &message)
{
    if (message.isEmpty())
        return;
    m_error->hide();
    m_notice->setText(message);
    placeNotice();
    m_notice->show();
    m_notice->raise();
    m_noticeTimer->start();
}

QString EditorView::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void EditorView::showError(const QString &message)
{
    m_notice->hide();
    m_error->setText(message);
    m_error->show();
}

void EditorView::clearError()
{
    m_error->clear();
    m_error->hide();
}

QString EditorView::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

bool EditorView::handleToolKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    Q_UNUSED(key);
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (m_viewModel->editingTextId())
        return false;
    AnnotationStyleManager &styles = m_viewModel->styleManager();
    const QString letter = text.toLower();
    if (const auto tool = ActionReducer::toolTypeForShortcut(letter)) {
        styles.setActiveToolType(*tool);
        return true;
    }
    static const QList<std::pair<QString, ObfuscateMode>> modes = {{QStringLiteral("1"), ObfuscateMode::blurSmooth},
        {QStringLiteral("2"), ObfuscateMode::blurSecure}, {QStringLiteral("3"), ObfuscateMode::pixelate},
        {QStringLiteral("4"), ObfuscateMode::blackout}};
    for (const auto &[name, mode] : modes) {
        if (letter == name) {
            if (styles.activeToolType() == ToolType::obfuscate)
                styles.setObfuscateMode(mode);
            return true;
        }
    }
    return false;
}

void EditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPalette();
}

void EditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opening shows the starting zoom for a moment, counted from when the
    // window comes up rather than from when it was made.
    if (!std::exchange(m_shownOnce, true)) {
        m_zoomIndicator->show(m_container->shownScale());
        placeZoomIndicator();
    }
}

void EditorView::fitPalette()
{
    // The canvas column is as wide as the palette needs: a palette wider
    // than what the side panel leaves would push the panel out of the
    // window, so it wraps within that instead.
    int room = width() - 2 * (sectionMargin + paletteMargin);
    if (!m_sidePanel->isHidden())
        room -= m_sidePanel->minimumSizeHint().width() + m_sideDivider->sizeHint().width();
    m_palette->setAvailableWidth(room);
}

void EditorView::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && !m_viewModel->editingTextId()) {
        m_viewModel->dispatch(EditorActions::DeleteSelected {});
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        toggleSidePanel();
        event->accept();
        return;
    }
    if (handleToolKey(event->key(), event->modifiers(), event->text())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool EditorView::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: as the window goes, the container is taken
    // apart while its children still send events here.
    if (event->type() == QEvent::Resize && (watched == m_container || watched == m_canvasViewport)) {
        placeZoomIndicator();
        placeNotice();
    }
    return QWidget::eventFilter(watched, event);
}

void EditorView::toggleSidePanel()
{
    m_viewModel->dispatch(EditorActions::ToggleSidePanel {});
}

void EditorView::followViewModel()
{
    m_palette->setHasSelection(m_viewModel->hasSelection());
    const bool side = m_viewModel->viewState().showSidePanel;
    m_sideDivider->setVisible(side);
    m_sidePanel->setVisible(side);
    fitPalette();
    if (m_toolbar)
        m_toolbar->setSidePanelShown(side);
}

// The badge and the notice sit in the corners of what shows of the canvas,
// clear of the scroll bars.
void EditorView::placeZoomIndicator()
{
    const QRect shown = m_container->viewport()->geometry();
    const QSize size = m_zoomIndicator->sizeHint();
    m_zoomIndicator->resize(size);
    m_zoomIndicator->move(shown.right() + 1 - size.width() - 12, shown.bottom() + 1 - size.height() - 12);
}

void EditorView::placeNotice()
{
    const QRect shown = m_container->viewport()->geometry();
    const QSize hint = m_notice->sizeHint();
    const int room = std::max(shown.width() - 24, 0);
    m_notice->resize(std::min(hint.width(), room), hint.height());
    m_notice->move(shown.left() + 12, shown.bottom() + 1 - hint.height() - 12);
}

} // namespace framelark
