#include "history/HistoryCoordinator.h"

#include "history/HistoryGridView.h"
#include "history/HistoryLogging.h"
#include "history/HistoryPanelView.h"
#include "history/HistoryPreviewWindow.h"
#include "platform/StoredSetting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace framelark {

namespace {
// Where the panel was last, as "{{x, y}, {width, height}}".
const StoredSetting panelFrame {"HistoryPanelFrame", QString()};
} // namespace

const QString HistoryCoordinator::frameKey = QLatin1String(panelFrame.key);

namespace {

// "{{x, y}, {w, h}}", the form the frame is kept in.
QString frameText(const QRect &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The text is the user's to edit: numbers far outside any desktop are refused
// before they become a rectangle, whose arithmetic would overflow.
std::optional<QRect> parseFrame(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?"));
    constexpr double farthest = 1 << 20;
    QList<double> values;
    for (auto it = number.globalMatch(text); it.hasNext();)
        values << it.next().captured().toDouble();
    if (values.size() != 4)
        return std::nullopt;
    for (const double value : std::as_const(values))
        if (!std::isfinite(value) || std::abs(value) > farthest)
            return std::nullopt;
    if (values[2] < 1 || values[3] < 1)
        return std::nullopt;
    return QRect(qRound(values[0]), qRound(values[1]), qRound(values[2]), qRound(values[3]));
}

} // namespace

HistoryCoordinator::HistoryCoordinator(
    HistoryStorageService &store, HistoryViewModel::Actions actions, SettingsWriter &settings, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_actions(std::move(actions))
    , m_settings(settings)
{ }

HistoryCoordinator::~HistoryCoordinator()
{
    delete m_preview;
    delete m_panel;
}

bool HistoryCoordinator::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void HistoryCoordinator::togglePanel()
{
    if (isPanelVisible())
        closePanel();
    else
        openPanel();
}

void HistoryCoordinator::showPanel()
{
    if (!isPanelVisible() || m_panelClosing) {
        openPanel();
        return;
    }
    m_panel->setWindowState(m_panel->windowState() & ~Qt::WindowMinimized);
    m_panel->raise();
    m_panel->activateWindow();
}

std::optional<QRect> HistoryCoordinator::savedFrame() const
{
    const std::optional<QRect> frame = parseFrame(panelFrame.valueIn(m_settings, lcHistoryPanel()));
    if (!frame)
        return std::nullopt;
    // A frame kept from another arrangement of screens may now only touch
    // one. It is used where the user can move it and see it: the top edge,
    // where the window manager puts the title bar, on a screen it fits on
    // with enough of it to grab, and most of the frame on the screens.
    constexpr int grabWidth = 100;
    const QList<QScreen *> screens = QGuiApplication::screens();
    qint64 shown = 0;
    bool titleBarOnScreen = false;
    for (const QScreen *screen : screens) {
        const QRect available = screen->availableGeometry();
        const QRect area = available.intersected(*frame);
        shown += qint64(area.width()) * area.height();
        const QRect topEdge = available.intersected(QRect(frame->x(), frame->y(), frame->width(), 1));
        if (!topEdge.isEmpty() && topEdge.width() >= std::min(grabWidth, frame->width())
            && frame->width() <= available.width() && frame->height() <= available.height())
            titleBarOnScreen = true;
    }
    if (!titleBarOnScreen || 2 * shown < qint64(frame->width()) * frame->height())
        return std::nullopt;
    return frame;
}

void HistoryCoordinator::openPanel()
{
    qCDebug(lcHistoryPanel) << "Opening history panel";
    // A panel still fading out goes at once; the new one takes its place.
    delete m_panel;
    m_panelClosing = false;
    auto *model = new HistoryViewModel(m_store, m_actions);
    model->loadItems();

    // An ordinary window: what it opens (the editor and its questions, Save
    // As, the preview) and Preferences come up in front of it.
    auto *panel = new QWidget(nullptr, Qt::Window);
    model->setParent(panel);
    panel->setWindowTitle(tr("Screenshot History"));
    panel->setMinimumSize(minimumSize);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new HistoryPanelView(*model);
    layout->addWidget(view);
    if (const std::optional<QRect> frame = savedFrame()) {
        panel->setGeometry(*frame);
    } else {
        // Wide enough for every chip and the mode whole, also in a larger
        // font than the default size was made for.
        const QSize size = defaultSize.expandedTo(QSize(view->headerWidth(), 0));
        panel->resize(size);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QPoint centre = screen->availableGeometry().center();
            panel->move(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
        }
    }
    panel->installEventFilter(this);
    // Keys reach the panel's own handling before whichever control has the
    // focus, as long as the panel is open.
    qApp->installEventFilter(this);
    m_panel = panel;
    m_view = view;
    m_model = model;

    panel->setWindowOpacity(0);
    panel->show();
    panel->raise();
    panel->activateWindow();
    view->grid()->setFocus(Qt::ActiveWindowFocusReason);
    auto *fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(300);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void HistoryCoordinator::closePanel()
{
    qCDebug(lcHistoryPanel) << "Closing history panel";
    if (m_preview)
        m_preview->close();
    QPointer<QWidget> panel = m_panel;
    if (!panel) {
        m_view = nullptr;
        m_model = nullptr;
        return;
    }
    m_panelClosing = true;
    panelFrame.storeIn(m_settings, frameText(panel->geometry()));
    panel->removeEventFilter(this);
    qApp->removeEventFilter(this);
    auto *fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(200);
    fade->setEndValue(0.0);
    // The end of this fade drops this panel only: one opened meanwhile stays.
    connect(fade, &QPropertyAnimation::finished, this, [this, panel] {
        if (!panel)
            return;
        panel->hide();
        if (m_panel == panel) {
            m_panel = nullptr;
            m_view = nullptr;
            m_model = nullptr;
        }
        panel->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool HistoryCoordinator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Close) {
        event->ignore();
        closePanel();
        return true;
    }
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Keys go to the focus widget: any control of the panel, not a window
    // of its own (a dialog, a menu, the preview) that it opened.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!m_panel || !widget || widget->window() != m_panel)
        return QObject::eventFilter(watched, event);
    // The grid's keys apply in the grid. A control of the panel that has the
    // keyboard (the Mode box, the selection buttons) keeps its own keys;
    // Escape, which none of them uses, still leaves selection mode or closes.
    const bool inGrid = m_view && (widget == m_view->grid() || m_view->grid()->isAncestorOf(widget));
    if (!inGrid && static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the keys before any control's shortcut sees them.
        event->accept();
        return false;
    }
    return handleKeyDown(static_cast<QKeyEvent *>(event));
}

bool HistoryCoordinator::handleKeyDown(QKeyEvent *event)
{
    HistoryViewModel *model = m_model;
    if (HistoryGridView::isNavigationKey(event->key())) {
        if (m_view)
            m_view->grid()->navigate(event->key());
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // In selection mode the key acts on what is selected.
        if (model && model->isSelectionMode()) {
            if (m_view)
                m_view->deleteSelected();
        } else if (model) {
            model->deleteFocusedItem();
            if (m_view && model->focusedItemId())
                m_view->grid()->scrollTo(*model->focusedItemId());
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (model)
            model->openFocusedItemInEditor();
        return true;
    case Qt::Key_Space:
        // In selection mode it ticks the focused capture, as a click does.
        if (model && model->isSelectionMode() && !(m_preview && m_preview->isVisible())) {
            if (const std::optional<QUuid> focused = model->focusedItemId())
                model->toggleSelected(*focused);
            return true;
        }
        togglePreview();
        return true;
    case Qt::Key_Escape:
        if (model && model->isSelectionMode()) {
            model->setSelectionMode(false);
            model->setSelectedIds({});
        } else {
            closePanel();
        }
        return true;
    default:
        break;
    }
    // Ctrl alone: Keypad and group switch aside, any other modifier makes it
    // a different shortcut.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (modifiers != Qt::ControlModifier)
        return false;
    if (event->key() == Qt::Key_C) {
        if (model)
            if (const std::optional<HistoryItem> item = model->focusedItem())
                model->copyItem(*item);
        return true;
    }
    if (event->key() == Qt::Key_F) {
        if (model)
            model->setSearchFocused(true);
        return true;
    }
    return false;
}

void HistoryCoordinator::togglePreview()
{
    if (m_preview && m_preview->isVisible()) {
        m_preview->close();
        return;
    }
    if (!m_model)
        return;
    const std::optional<HistoryItem> item = m_model->focusedItem();
    if (!item)
        return;
    // The panel's own window: kept above the panel by the window manager.
    m_preview = new HistoryPreviewWindow(m_model->imagePath(*item), m_panel);
    // The keys go back to the panel the preview was opened from.
    // Once the preview is gone: a window another program activated
    // meanwhile keeps the keys.
    connect(m_preview, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_panel && m_panel->isVisible() && !QApplication::activeWindow())
                m_panel->activateWindow();
        });
    });
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

} // namespace framelark
