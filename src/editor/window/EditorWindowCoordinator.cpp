#include "editor/window/EditorWindowCoordinator.h"

#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/EditorError.h"
#include "editor/window/EditorPanel.h"
#include "editor/interaction/EditorViewModel.h"
#include "editor/window/EditorView.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/WindowLogging.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "imaging/ImageMemory.h"
#include "platform/EventSounds.h"
#include "platform/SerialWorker.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

namespace framelark {

namespace {

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// A written file as the user knows it: its full path, the home folder shown
// as "~".
QString shownPath(const QUrl &url)
{
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (path.startsWith(home + QDir::separator()))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// Lets the event loop run once before going on.
QCoro::Task<> nextTurn()
{
    return QCoro::sleepFor(std::chrono::milliseconds(0));
}

// The memory a new window is drawn into is a fresh shared segment that
// faults in page by page as it is first written (15 MB for a window at
// two thirds of a 4K screen, 17-28 us a page on a busy machine); and the
// first hand-over of a newly sized store, and the next drawing into it, each
// wait for the X server to answer. Done before the window shows, in three
// steps: the store is made at the window's size here; its pages are brought
// in away from the main thread (bringInPages); then it is handed to the
// unmapped window and drawn into again (handOverBackingStore), so that the
// first frame only draws and hands over. Nothing handed over here reaches
// the screen: that frame draws the whole window.
struct BackingPages {
    void *address = nullptr;
    std::size_t bytes = 0;
};

BackingPages sizeBackingStore(QWidget &window)
{
    QBackingStore *store = window.backingStore();
    if (!store)
        return {};
    store->resize(window.size());
    const auto *image = dynamic_cast<const QImage *>(store->paintDevice());
    if (!image || image->isNull())
        return {};
    // Whole pages: the segment starts on one.
    constexpr std::uintptr_t page = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits()) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(image->constBits()) + std::uintptr_t(image->sizeInBytes());
    return {reinterpret_cast<void *>(begin), std::size_t(end - begin)};
}

// Never writes a byte, but reads one of each page: the window keeps the
// store until this ends (EditorPanel::holdUntilDone), and nothing resizes
// the store of a window that has not shown.
void bringInPages(BackingPages pages)
{
    if (pages.bytes > 0)
        bringInPagesInParallel(pages.address, pages.bytes);
}

// A widget moved or resized while its window is hidden is told so only
// when the window shows, in the middle of showing it. A scroll area decides
// there whether its bars are needed: until then it keeps what it decided at
// the size its widgets were made with, where the side panel's column did
// not fit, and the window's first frame drew a scroll bar 1,400 rows tall,
// taken away at once. Told now, parents before their children as showing
// tells them, everything is in place before the window shows.
// The canvas is left to be told when the window shows, as before: told
// now, it asks for a preview of its size at once, which renders beside the
// window's first frame and held it up (a 4K card's Edit waited 40-75 ms
// instead of 15-19).
void sendPendingMovesAndResizes(QWidget &widget)
{
    if (qobject_cast<ZoomableCanvasContainer *>(&widget))
        return;
    if (widget.testAttribute(Qt::WA_PendingMoveEvent)) {
        widget.setAttribute(Qt::WA_PendingMoveEvent, false);
        QMoveEvent moved(widget.pos(), widget.pos());
        QCoreApplication::sendEvent(&widget, &moved);
    }
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &resized);
    }
    for (QObject *child : widget.children())
        if (auto *inside = qobject_cast<QWidget *>(child); inside && !inside->isWindow())
            sendPendingMovesAndResizes(*inside);
}

void handOverBackingStore(QWidget &window)
{
    QBackingStore *store = window.backingStore();
    if (!store)
        return;
    const QRect whole(QPoint(), window.size());
    store->resize(whole.size());
    store->beginPaint(whole);
    store->endPaint();
    store->flush(whole);
    store->beginPaint(whole);
    store->endPaint();
}

} // namespace

EditorWindowCoordinator::EditorWindowCoordinator(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.wallpapers);
    Q_ASSERT(m_services.blurPreviews);
    Q_ASSERT(m_services.plugins);
    makeSerialWorker(m_reader, QStringLiteral("EditorFiles"));
    if (!m_services.makeStore)
        m_services.makeStore = [](EditorStateManager::Prepared document) {
            return std::make_shared<EditorStateManager>(std::move(document));
        };
    if (!m_services.documentDefaults)
        m_services.documentDefaults = [] { return DocumentDefaults {}; };
    if (!m_services.availableArea)
        m_services.availableArea = [] {
            // Where the user is: the screen under the pointer, which the
            // card or history panel they asked from is on.
            const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            return screen ? screen->availableGeometry() : QRect();
        };
}

EditorWindowCoordinator::~EditorWindowCoordinator()
{
    // Once the application object has gone, so have its windows.
    if (!QCoreApplication::instance())
        return;
    delete m_panel;
    for (const QPointer<EditorPanel> &leaving : std::as_const(m_leaving))
        delete leaving.data();
}

QSize EditorWindowCoordinator::windowSize(QRect area)
{
    if (area.isEmpty())
        area = QRect(0, 0, 1440, 900);
    return {std::max(area.width() * 2 / 3, 800), std::max(area.height() * 2 / 3, 600)};
}

QSize EditorWindowCoordinator::minimumWindowSize(QRect area)
{
    // Small enough to sit beside another window; the side panel can be
    // hidden to leave the canvas the room.
    if (area.isEmpty())
        area = QRect(0, 0, 1440, 900);
    return QSize(560, 400).boundedTo(area.size());
}

QRect EditorWindowCoordinator::windowPlace(QRect area, QRect keptClear)
{
    const QSize size = windowSize(area);
    const QRect centred(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
        size.width(), size.height());
    if (area.isEmpty() || !centred.intersects(keptClear))
        return centred;
    // A few points between them, for the window's frame.
    const QRect avoided = keptClear.adjusted(-8, -8, 8, 8);
    const QRect left(area.topLeft(), QPoint(avoided.left() - 1, area.bottom()));
    const QRect right(QPoint(avoided.right() + 1, area.top()), area.bottomRight());
    const QRect room = left.width() >= right.width() ? left : right;
    if (room.width() < minimumWindowSize(area).width())
        return centred;
    const QSize fitted = size.boundedTo(room.size());
    return {room.x() + (room.width() - fitted.width()) / 2, room.y() + (room.height() - fitted.height()) / 2,
        fitted.width(), fitted.height()};
}

bool EditorWindowCoordinator::isEditorVisible() const
{
    return m_panel && m_panel->isVisible() && !m_closing;
}

void EditorWindowCoordinator::bringEditorToFront()
{
    if (!m_panel)
        return;
    m_panel->showNormal();
    m_panel->raise();
    m_panel->activateWindow();
}

bool EditorWindowCoordinator::keepsItsPlace() const
{
    // A save under way (its Save As dialog open, its file being written)
    // goes on with its window.
    return m_panel
        && (m_closing || m_sheet || !m_store || m_store->hasUnsavedChanges()
            || m_store->state().lifecycle.is<EditorLifecycle::Exporting>());
}

bool EditorWindowCoordinator::refuseWhileOpen()
{
    if (!m_panel)
        return false;
    // One editor at a time. One with nothing to lose gives way to the
    // picture asked for; one with changes, a question or a flow running
    // comes forward and says why the new picture did not open.
    if (!keepsItsPlace()) {
        qCDebug(lcEditor) << "The unchanged editor gives way to the picture asked for";
        auto cancel = std::exchange(m_onCancel, {});
        m_onDone = {};
        if (cancel)
            cancel();
        dismissPanel(Fade::none);
        return false;
    }
    qCDebug(lcEditor) << "An editor with changes is open: it comes forward and the new picture waits";
    bringEditorToFront();
    if (m_view)
        m_view->showNotice(tr("Save or close this picture to edit another one."));
    return true;
}

void EditorWindowCoordinator::openEditor(const QImage &image, DoneCallback onDone, CancelCallback onCancel)
{
    qCDebug(lcEditor) << "Opening editor from thumbnail";
    // An editor that keeps its place says so at once, and the card gets its
    // picture back before anything is made for it.
    if (keepsItsPlace()) {
        refuseWhileOpen();
        m_pendingAutoRedact = false;
        if (onCancel)
            onCancel();
        return;
    }
    QCoro::Task<> opening = openImage(image, std::move(onDone), std::move(onCancel));
}

QCoro::Task<> EditorWindowCoordinator::openImage(QImage image, DoneCallback onDone, CancelCallback onCancel)
{
    // A redaction asked for goes with this picture, whatever opens meanwhile.
    const bool autoRedact = std::exchange(m_pendingAutoRedact, false);
    const QPointer<EditorWindowCoordinator> self(this);
    // As for a file: the main thread only makes the window.
    auto preparing = prepareDocument(
        [image, defaults = m_services.documentDefaults()] { return EditorState::fromImage(image, defaults); });
    Opening made = co_await preparing;
    if (!self)
        co_return;
    if (const auto *error = std::get_if<EditorError>(&made)) {
        qCWarning(lcEditor, "Failed to open editor: %s", qUtf8Printable(error->description()));
        if (onCancel)
            onCancel();
        co_return;
    }
    // Another picture may have come meanwhile.
    if (refuseWhileOpen()) {
        if (onCancel)
            onCancel();
        co_return;
    }
    m_onDone = std::move(onDone);
    m_onCancel = std::move(onCancel);
    m_pendingAutoRedact = autoRedact;
    co_await showPrepared(std::move(std::get<EditorStateManager::Prepared>(made)));
}

QCoro::Task<std::optional<EditorError>> EditorWindowCoordinator::openEditor(QUrl url)
{
    qCDebug(lcEditor, "Opening editor for %s", qUtf8Printable(url.fileName()));
    // An editor that keeps its place says so at once, before the file is
    // read for nothing.
    if (keepsItsPlace()) {
        refuseWhileOpen();
        co_return std::nullopt;
    }
    const QPointer<EditorWindowCoordinator> self(this);
    // The future is named first: g++ 12 destroys the captures of a lambda
    // written inside a co_await expression twice. The picture's first
    // preview and inset colour are made there too: the main thread only
    // makes the window.
    auto reading = prepareDocument(
        [url, defaults = m_services.documentDefaults()] { return EditorState::fromFile(url, defaults); });
    Opening read = co_await reading;
    if (!self)
        co_return std::nullopt;
    if (const auto *error = std::get_if<EditorError>(&read)) {
        qCWarning(lcEditor, "Failed to open editor: %s", qUtf8Printable(error->description()));
        co_return *error;
    }
    // Another picture may have come meanwhile.
    if (refuseWhileOpen())
        co_return std::nullopt;
    m_onDone = {};
    m_onCancel = {};
    co_await showPrepared(std::move(std::get<EditorStateManager::Prepared>(read)));
    co_return std::nullopt;
}

QFuture<EditorWindowCoordinator::Opening> EditorWindowCoordinator::prepareDocument(std::function<EditorState()> make)
{
    return QtConcurrent::run(&m_reader, [make = std::move(make)]() -> Opening {
        try {
            return EditorStateManager::prepare(make());
        } catch (const EditorError &error) {
            return error;
        }
    });
}

QCoro::Task<> EditorWindowCoordinator::showPrepared(EditorStateManager::Prepared prepared)
{
    m_store = m_services.makeStore(std::move(prepared));
    buildEditorPanel();
    const QPointer<EditorWindowCoordinator> self(this);
    const QPointer<EditorPanel> panel = m_panel;
    const QPointer<EditorView> view = m_view;
    // Closed or given way to another picture meanwhile.
    const auto replaced = [&] { return !self || self->m_panel != panel || !panel; };
    // The window is made in steps, each in a turn of the event loop of its
    // own, so that the program answers and draws in between: together
    // they take longer than a frame.
    co_await nextTurn();
    if (replaced())
        co_return;
    // Styled and laid out from the window inwards as showing it would, and
    // its native window made: showing it then only maps and paints it.
    panel->ensurePolished();
    panel->layout()->activate();
    for (QLayout *layout : view->findChildren<QLayout *>())
        layout->activate();
    panel->winId();
    // The window shows its picture at once: the preview at the size its
    // canvas takes is made before it shows, off the main thread.
    const double ratio = panel->devicePixelRatioF();
    auto making = QtConcurrent::run(&m_reader,
        [state = m_store->state(), ratio,
            scale = view->viewModel().previewScale(view->canvasContainer().availableSize(), ratio)] {
            return PreviewRenderer::prepareScreenshot(state, scale, ratio);
        });
    co_await nextTurn();
    if (replaced())
        co_return;
    // After the preview is asked for (the canvas, told its size, asks for
    // one too, which waits its turn behind it), and in a turn of its own.
    sendPendingMovesAndResizes(*panel);
    auto bringing = QtConcurrent::run(&bringInPages, sizeBackingStore(*panel));
    panel->holdUntilDone(bringing);
    co_await bringing;
    if (replaced())
        co_return;
    handOverBackingStore(*panel);
    // The preview may be ready by now; the window still shows in a turn of
    // its own.
    co_await nextTurn();
    PreviewRenderer::Screenshot first = co_await making;
    if (replaced())
        co_return;
    const PreviewRenderer::Lending lent(self->m_store->renderer(), std::move(first));
    self->revealPanel();
}

void EditorWindowCoordinator::buildEditorPanel()
{
    const QRect area = m_services.availableArea();
    // The program's own windows kept above every other (the floating cards)
    // would cover the window's controls.
    QRect keptClear;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            keptClear |= window->frameGeometry() & area;
    }
    const QRect place = windowPlace(area, keptClear);
    auto *panel = new EditorPanel;
    // "[*]" is where the title shows that there are unsaved changes.
    panel->setWindowTitle(
        (isImageDocument() ? tr("Edit Screenshot") : m_store->state().sourceURL.fileName()) + QStringLiteral("[*]"));
    panel->setMinimumSize(minimumWindowSize(area));
    panel->resize(place.size());
    if (!area.isEmpty())
        panel->move(place.topLeft());

    const QPointer<EditorWindowCoordinator> self(this);
    const auto weakly = [self](void (EditorWindowCoordinator::*flow)()) {
        return [self, flow] {
            if (self)
                (self.data()->*flow)();
        };
    };
    const auto weaklyTask = [self](QCoro::Task<> (EditorWindowCoordinator::*flow)()) {
        return [self, flow] {
            if (self)
                (self.data()->*flow)();
        };
    };
    panel->onSave = weaklyTask(&EditorWindowCoordinator::save);
    panel->onExport = weaklyTask(&EditorWindowCoordinator::saveAs);
    panel->onCopy = weaklyTask(&EditorWindowCoordinator::copy);
    // A text typed in place undoes its own typing, not the document.
    panel->onUndo = [self] {
        if (self && self->m_store)
            self->m_store->undo(self->m_view ? self->m_view->viewModel().editingTextId() : std::nullopt);
    };
    panel->onRedo = [self] {
        if (self && self->m_store)
            self->m_store->redo(self->m_view ? self->m_view->viewModel().editingTextId() : std::nullopt);
    };
    panel->onClose = weakly(&EditorWindowCoordinator::requestClose);
    if (isImageDocument())
        panel->onDone = weakly(&EditorWindowCoordinator::done);

    EditorToolbar::Actions actions;
    actions.undo = panel->onUndo;
    actions.redo = panel->onRedo;
    actions.copy = panel->onCopy;
    if (isImageDocument()) {
        actions.done = panel->onDone;
    } else {
        actions.save = weaklyTask(&EditorWindowCoordinator::saveAndClose);
        actions.saveAs = weaklyTask(&EditorWindowCoordinator::saveAsAndClose);
    }
    auto *view = new EditorView(
        *m_store, *m_services.wallpapers, *m_services.blurPreviews, *m_services.plugins, std::move(actions), panel);
    if (m_services.autoRedaction.recognizer && m_services.autoRedaction.detection)
        view->viewModel().setAutoRedactServices(m_services.autoRedaction);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->onZoom = [view](EditorPanel::Command command) { view->zoom(command); };
    connect(m_store.get(), &EditorStateManager::unsavedChangesChanged, panel,
        [panel](bool unsaved) { panel->setWindowModified(unsaved); });

    m_panel = panel;
    m_view = view;
    m_closing = false;
    // An automatic redaction asked for with this opening starts now; the
    // request goes with it, so that no later plain Edit redacts.
    if (m_pendingAutoRedact) {
        m_pendingAutoRedact = false;
        view->viewModel().dispatch(EditorActions::AutoRedactPii {});
    }
}

void EditorWindowCoordinator::revealPanel()
{
    EditorPanel *panel = m_panel;
    panel->setWindowOpacity(0);
    panel->show();
    // Showing asks each widget to be drawn later, and the window's first
    // exposure draws them all: asked now, before the exposure comes, those
    // requests join that first frame instead of drawing the whole window a
    // second time right after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    // A window the user asked for comes up in front and takes the keyboard.
    panel->raise();
    panel->activateWindow();
    auto *fadeIn = new QPropertyAnimation(panel, "windowOpacity", panel);
    fadeIn->setDuration(300);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditorWindowCoordinator::setPendingAutoRedact(bool value)
{
    m_pendingAutoRedact = value;
    if (value && m_services.autoRedaction.recognizer)
        AutoRedaction::prepare(m_services.autoRedaction);
}

void EditorWindowCoordinator::dismissPanel(Fade fade)
{
    if (!m_panel)
        return;
    if (m_sheet)
        m_sheet->close();
    // The editor is gone from now on: another may open while this window
    // fades. Its views hold the document until the window itself goes.
    const QPointer<EditorPanel> panel = std::exchange(m_panel, nullptr);
    m_leaving.removeIf([](const QPointer<EditorPanel> &gone) { return gone.isNull(); });
    m_leaving.append(panel);
    m_view = nullptr;
    std::shared_ptr<EditorStateManager> store = std::exchange(m_store, nullptr);
    QObject::connect(panel, &QObject::destroyed, [store] {});
    m_closing = false;
    answerCloseRequests(true);

    const QPointer<EditorWindowCoordinator> self(this);
    const auto gone = [self, panel] {
        if (panel) {
            panel->hide();
            panel->deleteLater();
        }
        if (self)
            emit self->editorClosed();
    };
    if (fade == Fade::none) {
        gone();
        return;
    }
    auto *fadeOut = new QPropertyAnimation(panel, "windowOpacity", panel);
    fadeOut->setDuration(200);
    fadeOut->setStartValue(panel->windowOpacity());
    fadeOut->setEndValue(0.0);
    connect(fadeOut, &QPropertyAnimation::finished, this, gone);
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditorWindowCoordinator::requestCloseThen(std::function<void(bool closed)> answered)
{
    if (!m_panel) {
        if (answered)
            answered(true);
        return;
    }
    if (answered)
        m_closeAnswers.append(std::move(answered));
    requestClose();
}

void EditorWindowCoordinator::answerCloseRequests(bool closed)
{
    const QList<std::function<void(bool)>> answers = std::exchange(m_closeAnswers, {});
    for (const auto &answer : answers)
        answer(closed);
}

void EditorWindowCoordinator::fail(const QString &logLine, const QString &message)
{
    qCWarning(lcEditor, "%s: %s", qUtf8Printable(logLine), qUtf8Printable(message));
    if (m_view)
        m_view->showError(logLine + QStringLiteral(": ") + message);
    emit flowFailed(message);
}

void EditorWindowCoordinator::succeed()
{
    if (m_view)
        m_view->clearError();
    if (m_services.sounds)
        m_services.sounds->play(successSounds);
}

void EditorWindowCoordinator::commitTyping()
{
    if (m_view)
        m_view->canvasContainer().textEditing().commit();
}

void EditorWindowCoordinator::requestClose()
{
    if (!m_panel || m_closing)
        return;
    commitTyping();
    // Nothing to lose once the picture as it is has been saved.
    if (!m_store || !m_store->hasUnsavedChanges()) {
        closeEditor();
        return;
    }
    askAboutChanges();
}

void EditorWindowCoordinator::askAboutChanges()
{
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto *sheet = new QMessageBox(m_panel);
    sheet->setIcon(QMessageBox::Warning);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<EditorWindowCoordinator> self(this);
    // Return and Escape never throw edits away: the button that does needs
    // a click or its own key (Alt with its underlined letter).
    if (isImageDocument()) {
        sheet->setText(tr("Discard Changes?"));
        sheet->setInformativeText(tr("Your edits will be lost if you close without sending them back."));
        QPushButton *discard = sheet->addButton(tr("&Discard"), QMessageBox::DestructiveRole);
        QPushButton *cancel = sheet->addButton(tr("Cancel"), QMessageBox::RejectRole);
        sheet->setDefaultButton(cancel);
        sheet->setEscapeButton(cancel);
        cancel->setFocus();
        connect(cancel, &QPushButton::clicked, this, [self] {
            if (self)
                self->answerCloseRequests(false);
        });
        connect(discard, &QPushButton::clicked, this, [self] {
            if (self)
                self->closeEditor();
        });
    } else {
        sheet->setText(tr("Unsaved Changes"));
        sheet->setInformativeText(tr("You have unsaved changes. Do you want to save before closing?"));
        QPushButton *saveButton = sheet->addButton(tr("Save"), QMessageBox::AcceptRole);
        QPushButton *dontSave = sheet->addButton(tr("Do&n't Save"), QMessageBox::DestructiveRole);
        QPushButton *cancel = sheet->addButton(tr("Cancel"), QMessageBox::RejectRole);
        sheet->setDefaultButton(saveButton);
        sheet->setEscapeButton(cancel);
        saveButton->setFocus();
        connect(cancel, &QPushButton::clicked, this, [self] {
            if (self)
                self->answerCloseRequests(false);
        });
        connect(saveButton, &QPushButton::clicked, this, [self] {
            if (self)
                self->saveAndClose();
        });
        connect(dontSave, &QPushButton::clicked, this, [self] {
            if (self)
                self->closeEditor();
        });
    }
    // Answered, the question hands the keyboard back to the editor when it
    // stays (a window manager would; without one nobody else does).
    const QPointer<EditorPanel> panel = m_panel;
    connect(sheet, &QDialog::finished, this, [panel] {
        if (panel && panel->isVisible())
            panel->activateWindow();
    });
    m_sheet = sheet;
    sheet->open();
    // In front of the editor and holding the keyboard, as a question asked
    // of the user must.
    sheet->raise();
    sheet->activateWindow();
}

void EditorWindowCoordinator::closeEditor()
{
    if (!m_panel || m_closing)
        return;
    if (isImageDocument()) {
        qCDebug(lcEditor) << "Closing editor (thumbnail cancel) - no auto-copy";
        auto cancel = std::exchange(m_onCancel, {});
        m_onDone = {};
        if (cancel)
            cancel();
        dismissPanel();
        return;
    }
    qCDebug(lcEditor) << "Closing editor - auto-copying to clipboard";
    copyAndClose();
}

QCoro::Task<bool> EditorWindowCoordinator::redactionSettled()
{
    const QPointer<EditorView> view = m_view;
    if (!view || !view->viewModel().isAutoRedacting())
        co_return true;
    const QPointer<EditorViewModel> model = &view->viewModel();
    qCDebug(lcEditor) << "Waiting for the running redaction before the picture leaves";
    view->showNotice(tr("Waiting for Redact to finish"));
    // The redaction's end (or the editor's) wakes this on the next turn of
    // the event loop, out of the dispatch that ends it.
    QTimer wake;
    wake.setSingleShot(true);
    bool failed = false;
    connect(model, &EditorViewModel::autoRedactFailed, &wake, [&failed] { failed = true; });
    const auto soon = [&wake] { wake.start(0); };
    connect(model, &EditorViewModel::autoRedactingChanged, &wake, soon);
    connect(model, &QObject::destroyed, &wake, soon);
    while (model && model->isAutoRedacting()) {
        // Only a watch: the end starts the timer anew at once.
        wake.start(std::chrono::hours(1));
        co_await wake;
    }
    co_return model && !failed;
}

QCoro::Task<> EditorWindowCoordinator::copyAndClose()
{
    const QPointer<EditorWindowCoordinator> self(this);
    std::shared_ptr<EditorStateManager> store = m_store;
    m_closing = true; // no second close while a redaction is waited for
    // What a failed redaction left visible never reaches the clipboard; the
    // window goes as asked all the same.
    auto settling = redactionSettled();
    const bool mayLeave = co_await settling;
    // What the user copied meanwhile stays when the file, as it is, is all
    // the editor would give. Started before the window goes, so that a quit
    // asked meanwhile waits for it as for any save.
    std::optional<QCoro::Task<bool>> copying;
    if (mayLeave)
        copying = store->copyToClipboardUnlessAsOpened();
    // The window goes at once: rendering the picture and comparing it with
    // the file takes a tall capture seconds on a busy machine, and a window
    // that stays that long after Escape looks as if it ignored the key.
    if (self) {
        self->m_closing = false;
        self->dismissPanel();
    }
    bool copied = false;
    try {
        if (copying) {
            copied = co_await std::move(*copying);
            qCDebug(lcEditor) << (copied ? "Auto-copied to clipboard on close" : "Nothing copied on close: unchanged");
        }
    } catch (const std::exception &error) {
        qCWarning(lcEditor, "Auto-copy failed: %s", qUtf8Printable(describe(error)));
    }
    if (copied && self && self->m_services.copiedOnClose)
        self->m_services.copiedOnClose();
}

void EditorWindowCoordinator::done()
{
    if (!m_store || !m_onDone || m_closing)
        return;
    commitTyping();
    qCDebug(lcEditor) << "Editor done - rendering and sending back to thumbnail";
    renderAndSendBack();
}

QCoro::Task<> EditorWindowCoordinator::renderAndSendBack()
{
    const QPointer<EditorWindowCoordinator> self(this);
    std::shared_ptr<EditorStateManager> store = m_store;
    DoneCallback onDone = m_onDone;
    m_closing = true;
    auto settling = redactionSettled();
    if (!co_await settling) {
        if (self)
            self->m_closing = false;
        co_return;
    }
    QImage rendered;
    QString failure;
    // The card's picture, unchanged and shown alone, goes back as it came:
    // rendering it again gives the same pixels after seconds of work on a
    // tall capture, and the card would write its file and its history's
    // copy anew for nothing.
    if (store->rendersAsOpened()) {
        rendered = store->state().image.image;
    } else {
        try {
            const EditorStateManager::Busy rendering(*store);
            rendered = co_await store->exporter().renderImage(store->state());
        } catch (const std::exception &error) {
            failure = describe(error);
        }
    }
    if (!self)
        co_return;
    self->m_closing = false;
    if (!failure.isEmpty()) {
        // The window and every edit stay; the user may try again or save.
        self->fail(QStringLiteral("Render failed"), failure);
        co_return;
    }
    self->m_onDone = {};
    self->m_onCancel = {};
    if (onDone)
        onDone(rendered);
    self->dismissPanel();
}

QCoro::Task<> EditorWindowCoordinator::save()
{
    return sendDocument(Sending::save, AfterSending::keepWindow);
}

QCoro::Task<> EditorWindowCoordinator::saveAs()
{
    return sendDocument(Sending::saveAs, AfterSending::keepWindow);
}

QCoro::Task<> EditorWindowCoordinator::copy()
{
    return sendDocument(Sending::copy, AfterSending::keepWindow);
}

QCoro::Task<> EditorWindowCoordinator::saveAndClose()
{
    return sendDocument(Sending::save, AfterSending::closeWindow);
}

QCoro::Task<> EditorWindowCoordinator::saveAsAndClose()
{
    return sendDocument(Sending::saveAs, AfterSending::closeWindow);
}

QCoro::Task<> EditorWindowCoordinator::sendDocument(Sending sending, AfterSending after)
{
    commitTyping();
    const QPointer<EditorWindowCoordinator> self(this);
    std::shared_ptr<EditorStateManager> store = m_store;
    if (!store)
        co_return;
    auto settling = redactionSettled();
    if (!co_await settling) {
        if (self)
            self->answerCloseRequests(false);
        co_return;
    }
    if (!self)
        co_return;
    QString notice;
    try {
        switch (sending) {
        case Sending::save: {
            const QUrl url = co_await store->save();
            qCDebug(lcEditor, "Saved to %s", qUtf8Printable(url.fileName()));
            notice = tr("Saved to %1").arg(shownPath(url));
            break;
        }
        case Sending::saveAs: {
            // The dialog belongs to the editor window: it blocks it and stays
            // above it.
            auto asking = store->saveAs(m_panel);
            const std::optional<QUrl> url = co_await asking;
            if (!url) {
                if (self)
                    self->answerCloseRequests(false);
                co_return;
            }
            qCDebug(lcEditor, "Exported to %s", qUtf8Printable(url->fileName()));
            notice = tr("Saved to %1").arg(shownPath(*url));
            break;
        }
        case Sending::copy:
            co_await store->copyToClipboard();
            qCDebug(lcEditor) << "Copied to clipboard";
            notice = tr("Copied to the clipboard");
            break;
        }
    } catch (const std::exception &error) {
        // Nothing was written: the window stays with every edit, and a quit
        // waiting for it to close is called off.
        if (self) {
            static const char *const failures[] = {"Save failed", "Export failed", "Copy failed"};
            self->fail(QString::fromLatin1(failures[int(sending)]), describe(error));
            self->answerCloseRequests(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    self->succeed();
    // Where the desktop has no sounds, this is the only sign of success.
    if (self->m_view && store == self->m_store)
        self->m_view->showNotice(notice);
    if (after == AfterSending::closeWindow)
        self->closeEditor();
}

} // namespace framelark
