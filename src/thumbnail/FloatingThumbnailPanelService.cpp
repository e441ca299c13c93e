/*
 * Moves and fades the one floating panel of a thumbnail: slide-in, slide-out, moving to a new
 * origin, and the shrink and restore around a drag. Every animated path goes through
 * animateGeometry. It always animates the geometry, and it also animates the opacity when
 * translucency is available. Only one animation group is meant to run: each new group stops the
 * one held in m_running first. m_restingOpacity holds the opacity that moves and restores return
 * to, and m_preDragFrame holds the frame that restoreFromDrag goes back to. The panel is created
 * lazily by setContent or show; takePanel hands it out and releasePanel destroys it.
 */
#include "thumbnail/FloatingThumbnailPanelService.h"

#include "platform/Compositor.h"
#include "thumbnail/FloatingThumbnailPanel.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <utility>

namespace framelark {

FloatingThumbnailPanelService::FloatingThumbnailPanelService(
    Compositor &compositor, WindowHints &windowHints, FloatingThumbnailPanel *ready)
    : m_compositor(compositor)
    , m_windowHints(windowHints)
    , m_panel(ready)
{
}

FloatingThumbnailPanelService::~FloatingThumbnailPanelService()
{
    // Stops any running animation before the panel is deleted, so no animation is left targeting a
    // destroyed widget.
    releasePanel();
}

bool FloatingThumbnailPanelService::translucencyAvailable() const
{
    // A fade is only worth running when this reports true; without it, opacity changes are skipped
    // or forced to 1.
    return m_compositor.isActive();
}

void FloatingThumbnailPanelService::ensurePanel()
{
    // Creates the panel only once; a panel passed to the constructor or left by an earlier call is
    // reused.
    if (!m_panel)
        m_panel = new FloatingThumbnailPanel(translucencyAvailable(), m_windowHints);
}

void FloatingThumbnailPanelService::setContent(QWidget *content)
{
    ensurePanel();
    m_panel->setContent(content);
}

void FloatingThumbnailPanelService::animateGeometry(
    const QRect &target, int durationMs, int curve, std::optional<double> opacity, std::function<void()> finished)
{
    // The group was started with DeleteWhenStopped, so stopping it also frees it, and the QPointer
    // then reads null.
    if (m_running)
        m_running->stop();
    auto *group = new QParallelAnimationGroup(this);
    // Requires m_panel to exist. show calls ensurePanel first, and every other caller returns
    // early when there is no panel.
    auto *frame = new QPropertyAnimation(m_panel, "geometry", group);
    frame->setDuration(durationMs);
    frame->setEndValue(target);
    frame->setEasingCurve(QEasingCurve::Type(curve));
    // A move that cuts a fade short finishes it: stopping the group above
    // leaves the opacity wherever the fade had got to.
    const double endOpacity = opacity.value_or(m_restingOpacity);
    // A fade is added when the caller asks for an opacity, or when the panel is not at its resting
    // opacity. For example, a move at resting 1.0 that interrupts a slide-in at 0.4 fades the
    // panel to 1.0. Without a compositor, no fade is ever added.
    if (translucencyAvailable() && (opacity || m_panel->windowOpacity() != endOpacity)) {
        auto *fade = new QPropertyAnimation(m_panel, "windowOpacity", group);
        fade->setDuration(durationMs);
        fade->setEndValue(endOpacity);
        fade->setEasingCurve(QEasingCurve::Type(curve));
    }
    if (finished)
        connect(group, &QAbstractAnimation::finished, this, finished);
    m_running = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingThumbnailPanelService::show(QPoint origin, bool animated)
{
    ensurePanel();
    const QSize size = m_panel->size();
    if (!animated) {
        m_panel->move(origin);
        m_panel->setWindowOpacity(1);
        m_panel->show();
        m_panel->raise();
        return;
    }
    // Starts one panel width plus 20 px left of the origin. For example, with width 200 and origin
    // x 1000, it starts at x 780 and slides right to 1000 while fading from 0 to 1.
    m_panel->move(origin.x() - size.width() - 20, origin.y());
    if (translucencyAvailable())
        m_panel->setWindowOpacity(0);
    m_panel->show();
    m_panel->raise();
    animateGeometry(QRect(origin, size), slideInMs, QEasingCurve::OutQuad, 1.0);
}

void FloatingThumbnailPanelService::dismiss(bool animated, std::function<void()> completion)
{
    if (!m_panel) {
        if (completion)
            completion();
        return;
    }
    if (!animated) {
        m_panel->hide();
        if (completion)
            completion();
        return;
    }
    const QRect from = m_panel->geometry();
    // Mirrors the slide-in: it moves the panel its own width plus 20 px to the left while fading
    // to 0, and hides it only when the animation finishes.
    const QRect target = from.translated(-from.width() - 20, 0);
    // The QPointer lets the finish callback skip the hide if the service was destroyed first. The
    // completion still runs in that case.
    QPointer<FloatingThumbnailPanelService> self(this);
    animateGeometry(target, slideOutMs, QEasingCurve::InQuad, 0.0, [self, completion] {
        if (self && self->m_panel)
            self->m_panel->hide();
        if (completion)
            completion();
    });
}

void FloatingThumbnailPanelService::move(QPoint origin, bool animated)
{
    if (!m_panel)
        return;
    // A move keeps the panel's current size, including a size shrunk for a drag.
    const QRect target(origin, m_panel->size());
    if (!animated) {
        if (m_running)
            m_running->stop();
        m_panel->setGeometry(target);
        // A jump cancels any fade, so the panel is set straight to the resting opacity.
        m_panel->setWindowOpacity(m_restingOpacity);
        return;
    }
    animateGeometry(target, moveMs, QEasingCurve::InOutQuad, std::nullopt);
}

void FloatingThumbnailPanelService::shrinkForDrag(double scale, bool animated)
{
    if (!m_panel)
        return;
    const QRect frame = m_panel->geometry();
    // The frame is remembered before the shrink so that restoreFromDrag can return to it.
    m_preDragFrame = frame;
    // The dragged card fades while its picture travels with the pointer.
    m_restingOpacity = translucencyAvailable() ? dragOpacity : 1.0;
    m_panel->setWindowOpacity(m_restingOpacity);
    // Scales about the centre. For example, a 200 x 125 frame at scale 0.5 becomes 100 x 62.5
    // around the same centre, and toRect rounds it to whole pixels.
    const QSizeF size(frame.width() * scale, frame.height() * scale);
    const QPointF centre = QRectF(frame).center();
    const QRect target
        = QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()).toRect();
    if (!animated) {
        m_panel->setGeometry(target);
        return;
    }
    animateGeometry(target, dragResizeMs, QEasingCurve::OutQuad, std::nullopt);
}

void FloatingThumbnailPanelService::restoreFromDrag(bool animated)
{
    // Does nothing unless a shrink came first; the reset below makes a second restore a no-op as
    // well.
    if (!m_panel || !m_preDragFrame)
        return;
    const QRect frame = *m_preDragFrame;
    m_preDragFrame.reset();
    m_restingOpacity = 1;
    m_panel->setWindowOpacity(m_restingOpacity);
    if (!animated) {
        if (m_running)
            m_running->stop();
        m_panel->setGeometry(frame);
        return;
    }
    animateGeometry(frame, dragResizeMs, QEasingCurve::OutQuad, std::nullopt);
}

FloatingThumbnailPanel *FloatingThumbnailPanelService::takePanel()
{
    if (m_running)
        m_running->stop();
    // Clears m_panel, so a later show or setContent builds a new panel.
    return std::exchange(m_panel, nullptr);
}

void FloatingThumbnailPanelService::releasePanel()
{
    FloatingThumbnailPanel *panel = takePanel();
    if (!panel)
        return;
    panel->hide();
    // Hidden before deletion; the panel's content goes with it.
    delete panel;
}

} // namespace framelark
