#include "thumbnail/FloatingThumbnailCoordinator.h"

#include "editor/lifecycle/EditorCoordinator.h"
#include "platform/Clipboard.h"
#include "platform/Compositor.h"
#include "platform/OwnWindows.h"
#include "platform/WindowDeparture.h"
#include "platform/Workspace.h"
#include "thumbnail/FloatingThumbnailItemView.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailPanelService.h"
#include "thumbnail/FloatingThumbnailViewModel.h"
#include "thumbnail/ThumbnailCoach.h"
#include "thumbnail/ThumbnailExport.h"
#include "thumbnail/ThumbnailFileStore.h"
#include "thumbnail/ThumbnailHistory.h"
#include "thumbnail/ThumbnailLogging.h"
#include "thumbnail/ThumbnailScreens.h"
#include "thumbnail/ThumbnailSettings.h"

#include <QPointer>
#include <QWindow>


namespace framelark {

namespace {

QCoro::Task<> copyOnly(ThumbnailExport *exporter, QImage image)
{
    const auto result = co_await exporter->copyToClipboard(std::move(image));
    if (result.failed())
        qCWarning(lcThumbnail, "Copy failed: %s", qUtf8Printable(result.error));
}

} // namespace

FloatingThumbnailCoordinator::FloatingThumbnailCoordinator(ThumbnailServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.exportService && m_services.settings && m_services.ownWindows && m_services.compositor
        && m_services.windowHints);
    m_mouseMonitor.setInterval(mouseCheckIntervalMs);
    connect(&m_mouseMonitor, &QTimer::timeout, this, &FloatingThumbnailCoordinator::followMouseScreen);
}

FloatingThumbnailCoordinator::~FloatingThumbnailCoordinator()
{
    for (const auto &vm : m_models)
        vm->cleanup();
    m_panels.clear();
}

int FloatingThumbnailCoordinator::indexOf(const QUuid &id) const
{
    for (int i = 0; i < m_models.size(); ++i)
        if (m_models[i]->id() == id)
            return i;
    return -1;
}

FloatingThumbnailPanelService *FloatingThumbnailCoordinator::panelService(const QUuid &id) const
{
    const auto it = m_panels.find(id);
    return it == m_panels.end() ? nullptr : it->second.get();
}

void FloatingThumbnailCoordinator::show(const CaptureResult &capture)
{
    present(capture);
}

DisplayID FloatingThumbnailCoordinator::primaryDisplay() const
{
    if (!m_services.screens)
        return 0;
    const auto list = m_services.screens->screens();
    for (const auto &screen : list)
        if (screen.isPrimary)
            return screen.id;
    return list.isEmpty() ? 0 : list.first().id;
}

QCoro::Task<> FloatingThumbnailCoordinator::present(CaptureResult capture, std::optional<QUuid> recordedAs)
{
    if (!m_services.settings->showFloatingThumbnail()) {
        // Without a card the capture is still kept as history and the
        // clipboard settings say: the switches are independent of each other.
        if (m_services.settings->autoCopyToClipboard()) {
            QCoro::Task<> copying = copyOnly(m_services.exportService, capture.image);
            co_await copying;
        }
        if (m_services.history) {
            QCoro::Task<std::optional<ThumbnailHistory::Record>> recording = m_services.history->addItem(capture);
            co_await recording;
        }
        co_return;
    }

    const QPointer<FloatingThumbnailCoordinator> self(this);
    auto vm = std::make_shared<FloatingThumbnailViewModel>(
        m_services,
        [self](const QUuid &id) {
            if (self)
                self->dismiss(id);
        },
        [self](const QUuid &id, const QImage &image) {
            if (self)
                self->openEditor(id, image);
        });
    const DisplayID display = std::visit(
        [this](const auto &mode) -> DisplayID {
            if constexpr (std::is_same_v<std::decay_t<decltype(mode)>, CaptureMode::Window>)
                return primaryDisplay();
            else
                return mode.displayID;
        },
        capture.mode.value);
    vm->setCaptureDisplayID(display);

    // The card goes on the screen as soon as the view model has its picture;
    // the history record follows on its own. (The lambda is named first:
    // g++ 12 destroys the captures of one written inside a co_await twice.)
    const std::weak_ptr<FloatingThumbnailViewModel> model = vm;
    std::function<void()> shown = [self, model] {
        if (const auto configured = model.lock(); configured && self)
            self->presentPanel(configured);
    };
    QCoro::Task<> configuring = vm->recordAndConfigure(std::move(capture), std::move(shown), recordedAs);
    co_await configuring;
}

void FloatingThumbnailCoordinator::presentPanel(std::shared_ptr<FloatingThumbnailViewModel> vm)
{
    // Make room: the oldest thumbnails beyond the fourth are saved and then
    // leave. One whose save is still running or failed stays where it is.
    QList<std::shared_ptr<FloatingThumbnailViewModel>> victims;
    int remaining = 0;
    for (const auto &model : m_models)
        if (!m_evicting.contains(model->id()))
            ++remaining;
    for (int i = m_models.size() - 1; i >= 0 && remaining >= maxThumbnails; --i) {
        if (m_evicting.contains(m_models[i]->id()))
            continue;
        m_evicting.insert(m_models[i]->id());
        victims.append(m_models[i]);
        --remaining;
    }

    m_models.insert(0, vm);
    auto service = std::make_unique<FloatingThumbnailPanelService>(
        *m_services.compositor, *m_services.windowHints, takeSparePanel());
    FloatingThumbnailPanelService *panelService = service.get();
    m_panels[vm->id()] = std::move(service);
    // One tip at a time: a card that arrives while another shows it has none.
    const bool withTip = !isTipShown() && m_services.flags && ThumbnailCoach::shouldShowThumbnailTip(*m_services.flags);
    auto *content = new FloatingThumbnailItemView(vm, this, withTip);
    panelService->setContent(content);
    connect(content, &FloatingThumbnailItemView::sizeChanged, this, [this, panelService] {
        if (panelService->panel())
            panelService->panel()->fitContent();
        layoutPanels(false);
    });

    FloatingThumbnailPanel *panel = panelService->panel();
    panel->onCopy = [vm] { vm->copy(); };
    panel->onSave = [vm] { vm->save(); };
    panel->onSaveAs = [vm] { vm->saveAs(); };
    panel->onDismiss = [vm] { vm->dismiss(); };

    panelService->show(stackOrigin(0, vm->captureDisplayID()), m_services.animated);
    layoutPanels(true, 0);
    startMouseMonitor();
    emit thumbnailsChanged();

    for (const auto &victim : victims)
        evict(victim);
}

QCoro::Task<> FloatingThumbnailCoordinator::evict(std::shared_ptr<FloatingThumbnailViewModel> vm)
{
    const QPointer<FloatingThumbnailCoordinator> self(this);
    const bool mayGo = co_await vm->saveForEviction();
    if (!self)
        co_return;
    m_evicting.remove(vm->id());
    if (mayGo)
        removeThumbnail(vm->id());
    else
        qCWarning(lcThumbnail, "Keeping a thumbnail whose picture could not be saved");
}

void FloatingThumbnailCoordinator::dismiss(const QUuid &id)
{
    removeThumbnail(id);
}

void FloatingThumbnailCoordinator::removeThumbnail(const QUuid &id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    const auto vm = m_models.takeAt(index);
    vm->cleanup();
    m_evicting.remove(id);

    const auto it = m_panels.find(id);
    if (it != m_panels.end()) {
        std::unique_ptr<FloatingThumbnailPanelService> service = std::move(it->second);
        m_panels.erase(it);
        if (m_draggingId == id) {
            if (service->panel())
                service->panel()->hide();
            m_releasedAfterDrag = std::move(service);
        } else {
            FloatingThumbnailPanelService *leaving = service.release();
            // Goes with the cards when the program ends while it fades out.
            leaving->setParent(this);
            const QPointer<FloatingThumbnailCoordinator> self(this);
            leaving->dismiss(m_services.animated, [self, leaving] {
                if (self)
                    self->keepSparePanel(leaving->takePanel());
                leaving->deleteLater();
            });
        }
    }
    layoutPanels(true);
    if (m_models.isEmpty())
        stopMouseMonitor();
    emit thumbnailsChanged();
}

int FloatingThumbnailCoordinator::panelHeight(int index) const
{
    const FloatingThumbnailPanelService *service = panelService(m_models[index]->id());
    return service && service->panel() ? service->panel()->height() : FloatingThumbnailPanel::contentSize.height();
}

bool FloatingThumbnailCoordinator::isTipShown() const
{
    for (const auto &[id, service] : m_panels)
        if (const auto *item
            = service->panel() ? qobject_cast<FloatingThumbnailItemView *>(service->panel()->content()) : nullptr;
            item && item->tip())
            return true;
    return false;
}

QPoint FloatingThumbnailCoordinator::stackOrigin(int index, DisplayID displayID) const
{
    if (!m_services.screens)
        return {0, 0};
    const auto list = m_services.screens->screens();
    if (list.isEmpty())
        return {0, 0};
    const ThumbnailScreens::Screen *chosen = nullptr;
    for (const auto &screen : list)
        if (screen.id == displayID)
            chosen = &screen;
    if (!chosen)
        for (const auto &screen : list)
            if (screen.isPrimary)
                chosen = &screen;
    if (!chosen)
        chosen = &list.first();
    const QRect area = chosen->availableGeometry.isValid() ? chosen->availableGeometry : chosen->geometry;
    int bottom = area.y() + area.height() - stackMargin;
    for (int below = 0; below < index; ++below)
        bottom -= panelHeight(below) + stackGap;
    return {area.x() + stackMargin, bottom - panelHeight(index)};
}

void FloatingThumbnailCoordinator::layoutPanels(bool animated, std::optional<int> skipping)
{
    for (int i = 0; i < m_models.size(); ++i) {
        if (skipping && *skipping == i)
            continue;
        FloatingThumbnailPanelService *service = panelService(m_models[i]->id());
        if (!service || !service->panel())
            continue;
        service->move(stackOrigin(i, m_models[i]->captureDisplayID()), animated && m_services.animated);
    }
}

QCoro::Task<> FloatingThumbnailCoordinator::hideAllTemporarily()
{
    // Made at the next turn of the event loop, not now: by then the capture
    // waits for its picture of the screen (or this for the cards to leave),
    // which takes longer, so that the overlay never waits for the panel.
    if (m_services.settings->showFloatingThumbnail())
        QTimer::singleShot(0, this, &FloatingThumbnailCoordinator::prepareSparePanel);
    QList<QWindow *> shown;
    for (const auto &vm : m_models)
        if (auto *service = panelService(vm->id()); service && service->panel() && service->panel()->isVisible())
            shown.append(service->panel()->windowHandle());
    const std::unique_ptr<WindowDeparture> departure = m_services.ownWindows->departureOf(shown);
    for (const auto &vm : m_models) {
        vm->setTemporarilyHidden(true);
        if (auto *service = panelService(vm->id()); service && service->panel())
            service->panel()->hide();
    }
    QCoro::Task<bool> going = departure->gone(std::chrono::milliseconds(hideSettleDelayMs));
    co_await going;
}

FloatingThumbnailPanel *FloatingThumbnailCoordinator::takeSparePanel()
{
    FloatingThumbnailPanel *panel = m_sparePanel.release();
    // Translucency is chosen as the window is made: a panel made before a
    // compositor came or went shows its corners wrong.
    if (panel && panel->translucent() != m_services.compositor->isActive()) {
        panel->deleteLater();
        return nullptr;
    }
    return panel;
}

void FloatingThumbnailCoordinator::keepSparePanel(FloatingThumbnailPanel *panel)
{
    if (!panel)
        return;
    panel->clear();
    // One kept panel is enough: a capture makes one while it runs when none
    // is kept.
    const bool translucent = m_services.compositor->isActive();
    if (panel->translucent() != translucent || (m_sparePanel && m_sparePanel->translucent() == translucent)) {
        panel->deleteLater();
        return;
    }
    m_sparePanel.reset(panel);
}

void FloatingThumbnailCoordinator::prepareSparePanel()
{
    const bool translucent = m_services.compositor->isActive();
    if (m_sparePanel && m_sparePanel->translucent() == translucent)
        return;
    m_sparePanel = std::make_unique<FloatingThumbnailPanel>(translucent, *m_services.windowHints);
}

void FloatingThumbnailCoordinator::restoreHidden()
{
    for (const auto &vm : m_models) {
        vm->setTemporarilyHidden(false);
        if (auto *service = panelService(vm->id()); service && service->panel()) {
            service->panel()->show();
            service->panel()->raise();
        }
    }
}

void FloatingThumbnailCoordinator::panelDragStateChanged(const QUuid &id, bool dragging)
{
    if (dragging) {
        m_draggingId = id;
    } else if (m_draggingId == id) {
        m_draggingId.reset();
        // The drag has returned to the main event loop's level, where a
        // deferred deletion no longer pulls the panel from under it.
        if (m_releasedAfterDrag)
            m_releasedAfterDrag.release()->deleteLater();
    }
    const int index = indexOf(id);
    if (index >= 0)
        m_models[index]->setDragging(dragging);
    FloatingThumbnailPanelService *service = panelService(id);
    if (!service)
        return;
    if (dragging)
        service->shrinkForDrag(0.85, m_services.animated);
    else
        service->restoreFromDrag(m_services.animated);
}

void FloatingThumbnailCoordinator::openEditor(const QUuid &id, const QImage &image)
{
    const int index = indexOf(id);
    EditorCoordinator *editor = m_services.editor;
    if (!editor) {
        if (index >= 0)
            m_models[index]->endEditing();
        return;
    }
    // The editor decides whether this picture may open while another is
    // open; when it may not, it comes forward, says why and tells this card
    // through Cancel, so the card counts down and edits again.
    const QPointer<FloatingThumbnailCoordinator> self(this);
    // Kept while the editor is open: the card may go meanwhile, and its
    // history item is still to get the edited picture.
    const std::shared_ptr<FloatingThumbnailViewModel> card = index >= 0 ? m_models[index] : nullptr;
    editor->openEditor(
        image,
        [self, id, card](const QImage &rendered) {
            if (!self)
                return;
            const int i = self->indexOf(id);
            if (i >= 0) {
                self->m_models[i]->finishEditing(rendered);
                return;
            }
            // The card went while its editor was open: the edited picture
            // comes back as a new card, never dropped, on the capture's own
            // history item when it has one.
            qCDebug(lcThumbnail) << "The edited picture's card is gone; it comes back as a new one";
            CaptureResult edited;
            edited.image = rendered;
            edited.capturedAt = QDateTime::currentDateTime();
            self->present(edited, card ? card->recordedId() : std::nullopt);
        },
        [self, id] {
            if (!self)
                return;
            const int i = self->indexOf(id);
            if (i >= 0)
                self->m_models[i]->endEditing();
        });
}

std::optional<DisplayID> FloatingThumbnailCoordinator::screenUnderPointer() const
{
    if (!m_services.screens)
        return std::nullopt;
    const QPoint pointer = m_services.screens->cursorPosition();
    for (const auto &screen : m_services.screens->screens())
        if (screen.geometry.contains(pointer))
            return screen.id;
    return std::nullopt;
}

void FloatingThumbnailCoordinator::startMouseMonitor()
{
    if (m_mouseMonitor.isActive())
        return;
    m_currentScreen = screenUnderPointer();
    m_mouseMonitor.start();
}

void FloatingThumbnailCoordinator::stopMouseMonitor()
{
    m_mouseMonitor.stop();
    m_currentScreen.reset();
}

void FloatingThumbnailCoordinator::followMouseScreen()
{
    const auto screen = screenUnderPointer();
    if (!screen || screen == m_currentScreen)
        return;
    m_currentScreen = screen;
    for (const auto &vm : m_models)
        vm->setCaptureDisplayID(*screen);
    layoutPanels(true);
}

} // namespace framelark
