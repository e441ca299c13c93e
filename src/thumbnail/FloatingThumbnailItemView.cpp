/*
 * Builds the content of a thumbnail's panel: a vertical layout holding the card and, when asked,
 * the first-capture tip below it. The constructor wires each card control to a call on the shared
 * view model, or on the coordinator through a guarded pointer for editing and drag state. It then
 * connects refresh to the view model's changed signal, so the card follows its picture, state,
 * countdown, pin and messages. Coach flags are written the first time the view is shown and when
 * the tip goes, whether it is dismissed or ends with the view.
 */
#include "thumbnail/FloatingThumbnailItemView.h"

#include "editor/lifecycle/EditorCoordinator.h"
#include "thumbnail/DraggableImageView.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailView.h"
#include "thumbnail/FloatingThumbnailViewModel.h"
#include "thumbnail/ThumbnailCoach.h"
#include "thumbnail/ThumbnailTipView.h"

#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace framelark {

FloatingThumbnailItemView::FloatingThumbnailItemView(std::shared_ptr<FloatingThumbnailViewModel> viewModel,
    FloatingThumbnailCoordinator *coordinator, bool withTip, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_flags(coordinator ? coordinator->flags() : nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_card = new FloatingThumbnailView(this);
    layout->addWidget(m_card);
    if (withTip) {
        auto *tip = new ThumbnailTipView(QStringLiteral("Hover for actions: Copy, Save, Edit, Share"), this);
        // Clearing m_tip before the tip is deleted keeps the destructor from marking the tip again
        // and keeps tip() from returning a dying widget; adjustSize and sizeChanged then let the
        // panel shrink to fit.
        tip->onDismiss = [this, tip] {
            if (m_flags)
                ThumbnailCoach::markThumbnailTipSeen(*m_flags);
            m_tip = nullptr;
            tip->deleteLater();
            adjustSize();
            emit sizeChanged();
        };
        m_tip = tip;
        layout->addWidget(tip);
    }

    FloatingThumbnailViewModel *vm = m_viewModel.get();
    // The QPointer becomes null once the coordinator is destroyed, so callbacks that run later
    // find no editor and skip drag reports instead of calling a dead object.
    const QPointer<FloatingThumbnailCoordinator> owner(coordinator);
    m_card->onSave = [vm] { vm->save(); };
    m_card->onSaveAs = [vm] { vm->saveAs(); };
    m_card->onCopy = [vm] { vm->copy(); };
    m_card->onShare = [this](QWidget *anchor) { showShareMenu(anchor); };
    m_card->onDismiss = [vm] { vm->dismiss(); };
    m_card->onPin = [vm] { vm->pin(); };
    m_card->onEdit = [vm] { vm->edit(); };
    m_card->onAutoRedact = [vm, owner] {
        // Only an Edit that asks for an editor takes the request; one that
        // brings this card's editor forward must leave nothing pending. An
        // editor that refuses the picture drops the request with it.
        EditorCoordinator *editor = owner ? owner->editor() : nullptr;
        if (editor && vm->thumbnailState() != ThumbnailState::editing)
            editor->setPendingAutoRedact(true);
        vm->edit();
    };
    m_card->onHoverChange = [vm](bool hovered) { vm->setHovered(hovered); };
    m_card->onSwipeDismiss = [vm] { vm->dismiss(); };
    m_card->onPanelDragStateChanged = [vm, owner](bool dragging) {
        if (owner)
            owner->panelDragStateChanged(vm->id(), dragging);
    };
    m_card->fileForDrag = [vm] { return vm->fileForDrag(); };
    // With no coordinator left, the picture still animates.
    m_card->imageView()->animated = [owner] { return !owner || owner->isAnimated(); };
    m_card->setEditAvailable(coordinator && coordinator->editor());
    // Every editor redacts automatically.
    m_card->setRedactAvailable(coordinator && coordinator->editor());

    // With this view as the receiver, the connection ends when the view is destroyed.
    connect(vm, &FloatingThumbnailViewModel::changed, this, &FloatingThumbnailItemView::refresh);
    refresh();
}

// A tip still hanging under the card when the view goes counts as seen.
FloatingThumbnailItemView::~FloatingThumbnailItemView()
{
    if (m_tip && m_flags)
        ThumbnailCoach::markThumbnailTipSeen(*m_flags);
}

void FloatingThumbnailItemView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show marks the first capture; later shows after a temporary hide do nothing.
    if (!m_appeared) {
        m_appeared = true;
        if (m_flags)
            ThumbnailCoach::markFirstCaptureCompleted(*m_flags);
    }
}

void FloatingThumbnailItemView::refresh()
{
    const FloatingThumbnailViewModel &vm = *m_viewModel;
    // A thumbnail that was released keeps showing its last picture while its
    // panel slides away; one that never had a picture shows nothing.
    if (!vm.image().isNull())
        m_card->setImage(vm.image());
    // The card stays hidden until some picture has been set, since a null picture never replaces
    // the last one.
    m_card->setVisible(!m_card->image().isNull());
    m_card->setThumbnailState(vm.thumbnailState());
    // The ring shows a countdown that runs (paused while hovered), not one
    // that stopped: pinned, editing, or after a failed automatic save.
    m_card->setCountdown(vm.isCountingDown() ? vm.autoDismissDelay() : 0, vm.remainingTime());
    m_card->setPinned(vm.isPinned());
    // An error takes precedence over a notice; the second argument marks the message as an error.
    if (!vm.errorMessage().isEmpty())
        m_card->setMessage(vm.errorMessage(), true);
    else
        m_card->setMessage(vm.noticeMessage(), false);
}

void FloatingThumbnailItemView::showShareMenu(QWidget *anchor)
{
    using Target = ThumbnailSharing::Target;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each menu action holds its own reference to the view model rather than going through this
    // view.
    const std::shared_ptr<FloatingThumbnailViewModel> vm = m_viewModel;
    const auto add = [menu, vm](const QString &title, Target target) {
        menu->addAction(title, menu, [vm, target] { vm->share(target); });
    };
    add(QStringLiteral("Open with Default Application"), Target::openWithDefaultApplication);
    add(QStringLiteral("Show in File Manager"), Target::showInFileManager);
    add(QStringLiteral("Send by Email"), Target::email);
    add(QStringLiteral("Copy File Path"), Target::copyFilePath);
    // The menu opens at the anchor's bottom-left corner, mapped to screen coordinates.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace framelark
