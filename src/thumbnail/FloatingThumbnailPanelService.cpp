#include "thumbnail/FloatingThumbnailPanelService.h"

#include "platform/Compositor.h"
#include "thumbnail/FloatingThumbnailPanel.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace framelark {

namespace {
bool animationsOn = true;
}

FloatingThumbnailPanelService::FloatingThumbnailPanelService() = default;

FloatingThumbnailPanelService::~FloatingThumbnailPanelService()
{
    releasePanel();
}

bool FloatingThumbnailPanelService::animationsEnabled()
{
    return animationsOn;
}

void FloatingThumbnailPanelService::setAnimationsEnabled(bool enabled)
{
    animationsOn = enabled;
}

bool FloatingThumbnailPanelService::translucencyAvailable()
{
    return compositorActive();
}

void FloatingThumbnailPanelService::ensurePanel()
{
    if (!panel_)
        panel_ = new FloatingThumbnailPanel(translucencyAvailable());
}

void FloatingThumbnailPanelService::setContent(QWidget *content)
{
    ensurePanel();
    panel_->setContent(content);
}

void FloatingThumbnailPanelService::animateGeometry(
    const QRect &target, int durationMs, int curve, std::optional<double> opacity, std::function<void()> finished)
{
    if (running)
        running->stop();
    auto *group = new QParallelAnimationGroup(this);
    auto *frame = new QPropertyAnimation(panel_, "geometry", group);
    frame->setDuration(durationMs);
    frame->setEndValue(target);
    frame->setEasingCurve(QEasingCurve::Type(curve));
    if (opacity && translucencyAvailable()) {
        auto *fade = new QPropertyAnimation(panel_, "windowOpacity", group);
        fade->setDuration(durationMs);
        fade->setEndValue(*opacity);
        fade->setEasingCurve(QEasingCurve::Type(curve));
    }
    if (finished)
        connect(group, &QAbstractAnimation::finished, this, finished);
    running = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingThumbnailPanelService::show(QPoint origin, bool animated)
{
    ensurePanel();
    const QSize size = panel_->size();
    if (!animated || !animationsOn) {
        panel_->move(origin);
        panel_->setWindowOpacity(1);
        panel_->show();
        panel_->raise();
        return;
    }
    panel_->move(origin.x() - size.width() - 20, origin.y());
    if (translucencyAvailable())
        panel_->setWindowOpacity(0);
    panel_->show();
    panel_->raise();
    animateGeometry(QRect(origin, size), slideInMs, QEasingCurve::OutQuad, 1.0);
}

void FloatingThumbnailPanelService::dismiss(bool animated, std::function<void()> completion)
{
    if (!panel_) {
        if (completion)
            completion();
        return;
    }
    if (!animated || !animationsOn) {
        panel_->hide();
        if (completion)
            completion();
        return;
    }
    const QRect from = panel_->geometry();
    const QRect target = from.translated(-from.width() - 20, 0);
    QPointer<FloatingThumbnailPanelService> self(this);
    animateGeometry(target, slideOutMs, QEasingCurve::InQuad, 0.0, [self, completion] {
        if (self && self->panel_)
            self->panel_->hide();
        if (completion)
            completion();
    });
}

void FloatingThumbnailPanelService::move(QPoint origin, bool animated)
{
    if (!panel_)
        return;
    const QRect target(origin, panel_->size());
    if (!animated || !animationsOn) {
        if (running)
            running->stop();
        panel_->setGeometry(target);
        return;
    }
    animateGeometry(target, moveMs, QEasingCurve::InOutQuad, std::nullopt);
}

void FloatingThumbnailPanelService::shrinkForDrag(double scale)
{
    if (!panel_)
        return;
    const QRect frame = panel_->geometry();
    preDragFrame = frame;
    // The dragged card fades while its picture travels with the pointer.
    if (translucencyAvailable())
        panel_->setWindowOpacity(0.6);
    const QSizeF size(frame.width() * scale, frame.height() * scale);
    const QPointF centre = QRectF(frame).center();
    const QRect target
        = QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()).toRect();
    if (!animationsOn) {
        panel_->setGeometry(target);
        return;
    }
    animateGeometry(target, dragResizeMs, QEasingCurve::OutQuad, std::nullopt);
}

void FloatingThumbnailPanelService::restoreFromDrag()
{
    if (!panel_ || !preDragFrame)
        return;
    const QRect frame = *preDragFrame;
    preDragFrame.reset();
    panel_->setWindowOpacity(1);
    if (!animationsOn) {
        if (running)
            running->stop();
        panel_->setGeometry(frame);
        return;
    }
    animateGeometry(frame, dragResizeMs, QEasingCurve::OutQuad, std::nullopt);
}

void FloatingThumbnailPanelService::releasePanel()
{
    if (running)
        running->stop();
    if (!panel_)
        return;
    panel_->hide();
    delete panel_;
    panel_ = nullptr;
}

} // namespace framelark
