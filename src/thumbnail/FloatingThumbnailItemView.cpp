#include "thumbnail/FloatingThumbnailItemView.h"

#include "editor/lifecycle/EditorCoordinator.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailView.h"
#include "thumbnail/FloatingThumbnailViewModel.h"
#include "thumbnail/ThumbnailCoach.h"
#include "thumbnail/ThumbnailTipView.h"

#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace framelark {

FloatingThumbnailItemView::FloatingThumbnailItemView(
    std::shared_ptr<FloatingThumbnailViewModel> viewModel, FloatingThumbnailCoordinator *coordinator, QWidget *parent)
    : QWidget(parent)
    , viewModel_(std::move(viewModel))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    card_ = new FloatingThumbnailView(this);
    layout->addWidget(card_);
    if (ThumbnailCoach::shouldShowThumbnailTip()) {
        auto *tip = new ThumbnailTipView(QStringLiteral("Hover for actions: Copy, Save, Edit, Share"), this);
        tip->onDismiss = [this, tip] {
            ThumbnailCoach::markThumbnailTipSeen();
            tip_ = nullptr;
            tip->deleteLater();
            adjustSize();
            Q_EMIT sizeChanged();
        };
        tip_ = tip;
        layout->addWidget(tip);
    }

    FloatingThumbnailViewModel *vm = viewModel_.get();
    const QPointer<FloatingThumbnailCoordinator> owner(coordinator);
    card_->onSave = [vm] { vm->save(); };
    card_->onSaveAs = [vm] { vm->saveAs(); };
    card_->onCopy = [vm] { vm->copy(); };
    card_->onShare = [this](QWidget *anchor) { showShareMenu(anchor); };
    card_->onDismiss = [vm] { vm->dismiss(); };
    card_->onPin = [vm] { vm->pin(); };
    card_->onEdit = [vm] { vm->edit(); };
    card_->onAutoRedact = [vm, owner] {
        if (owner && owner->editor())
            owner->editor()->setPendingAutoRedact(true);
        vm->edit();
    };
    card_->onHoverChange = [vm](bool hovered) { vm->setHovered(hovered); };
    card_->onSwipeDismiss = [vm] { vm->dismiss(); };
    card_->onPanelDragStateChanged = [vm, owner](bool dragging) {
        if (owner)
            owner->panelDragStateChanged(vm->id(), dragging);
    };
    card_->fileForDrag = [vm] { return vm->fileForDrag(); };
    card_->setEditAvailable(coordinator && coordinator->editor());

    connect(vm, &FloatingThumbnailViewModel::changed, this, &FloatingThumbnailItemView::refresh);
    refresh();
}

FloatingThumbnailItemView::~FloatingThumbnailItemView() = default;

void FloatingThumbnailItemView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!appeared) {
        appeared = true;
        ThumbnailCoach::markFirstCaptureCompleted();
    }
}

void FloatingThumbnailItemView::refresh()
{
    const FloatingThumbnailViewModel &vm = *viewModel_;
    // A thumbnail that was released keeps showing its last picture while its
    // panel slides away; one that never had a picture shows nothing.
    if (!vm.image().isNull())
        card_->setImage(vm.image());
    card_->setVisible(!card_->image().isNull());
    card_->setThumbnailState(vm.thumbnailState());
    card_->setCountdown(vm.isPinned() ? 0 : vm.autoDismissDelay(), vm.remainingTime());
    card_->setPinned(vm.isPinned());
    card_->setErrorMessage(vm.errorMessage());
}

void FloatingThumbnailItemView::showShareMenu(QWidget *anchor)
{
    using Target = FloatingThumbnailViewModel::ShareTarget;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::shared_ptr<FloatingThumbnailViewModel> vm = viewModel_;
    const auto add = [menu, vm](const QString &title, Target target) {
        menu->addAction(title, menu, [vm, target] { vm->share(target); });
    };
    add(QStringLiteral("Open with Default Application"), Target::openWithDefaultApplication);
    add(QStringLiteral("Show in File Manager"), Target::showInFileManager);
    add(QStringLiteral("Send by Email"), Target::email);
    add(QStringLiteral("Copy File Path"), Target::copyFilePath);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace framelark
