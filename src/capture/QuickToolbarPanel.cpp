/*
 * Hosts the quick toolbar view in a frameless, always-on-top tool window that never takes focus,
 * and forwards the view's Capture, Timer and Cancel to the panel's public callbacks. Rounded
 * corners come from a window mask rebuilt on each resize, and dismiss fades the window out before
 * hiding it.
 */
#include "capture/QuickToolbarPanel.h"

#include "capture/QuickToolbarView.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>

namespace framelark {

QuickToolbarPanel::QuickToolbarPanel(QWidget *parent)
    : QWidget(parent,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The view's callbacks hold a QPointer, so a click that arrives after the panel is gone calls
    // nothing; an unset callback is skipped too.
    QPointer<QuickToolbarPanel> self(this);
    m_view = new QuickToolbarView(
        [self] {
            if (self && self->onCapture)
                self->onCapture();
        },
        [self](double seconds) {
            if (self && self->onTimer)
                self->onTimer(seconds);
        },
        [self] {
            if (self && self->onCancel)
                self->onCancel();
        },
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(280, 50);
    resize(sizeHint());
}

void QuickToolbarPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without a compositor the transparent corners would show black: cut
    // them from the window's shape instead.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void QuickToolbarPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing else keeps it above the overlays without a window manager.
    raise();
}

void QuickToolbarPanel::dismiss(std::function<void()> completion)
{
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(100);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    QPointer<QuickToolbarPanel> self(this);
    // The timer hangs on the application rather than the panel, so the completion still runs if
    // the panel is deleted during the fade; its 100 ms matches the fade's duration.
    QTimer::singleShot(100, QCoreApplication::instance(), [self, completion = std::move(completion)] {
        if (self)
            self->hide();
        if (completion)
            completion();
    });
}

} // namespace framelark
