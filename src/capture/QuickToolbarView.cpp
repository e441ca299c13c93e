/*
 * Lays out the quick toolbar row and turns its buttons into the three callbacks given at
 * construction: Capture and Cancel call theirs directly, and Timer pops up a menu whose 3, 5 and
 * 10 second entries pass their seconds to the timer callback. Each callback is checked before it
 * is called, so an empty one leaves its button inert. paintEvent draws the dark translucent
 * rounded bar behind the buttons.
 */
#include "capture/QuickToolbarView.h"

#include "capture/ToolbarButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace framelark {

QuickToolbarView::QuickToolbarView(std::function<void()> onCapture, std::function<void(double)> onTimer,
    std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_onCapture(std::move(onCapture))
    , m_onTimer(std::move(onTimer))
    , m_onCancel(std::move(onCancel))
    , m_captureButton(new ToolbarButton(ToolbarButton::Glyph::camera, QStringLiteral("Capture"), true, this))
    , m_timerButton(new ToolbarButton(ToolbarButton::Glyph::timer, QStringLiteral("Timer"), false, this))
    , m_cancelButton(new ToolbarButton(ToolbarButton::Glyph::cross, QStringLiteral("Cancel"), false, this))
    , m_timerMenu(new QMenu(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(m_captureButton, 0, Qt::AlignVCenter);
    row->addWidget(m_timerButton, 0, Qt::AlignVCenter);
    auto *divider = new QFrame(this);
    divider->setFixedSize(1, 20);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 60);"));
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addWidget(m_cancelButton, 0, Qt::AlignVCenter);

    for (const int seconds : {3, 5, 10}) {
        QAction *entry = m_timerMenu->addAction(QStringLiteral("%1 seconds").arg(seconds));
        // seconds is captured by value for each entry, so each action reports its own number,
        // which becomes the callback's double (5 becomes 5.0).
        connect(entry, &QAction::triggered, this, [this, seconds] {
            if (m_onTimer)
                m_onTimer(seconds);
        });
    }
    connect(m_captureButton, &QAbstractButton::clicked, this, [this] {
        if (m_onCapture)
            m_onCapture();
    });
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    connect(m_timerButton, &QAbstractButton::clicked, this,
        [this] { m_timerMenu->popup(m_timerButton->mapToGlobal(QPoint(0, m_timerButton->height() + 2))); });
}

void QuickToolbarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), 10, 10);
    // Alpha 242 leaves the bar slightly see-through; the 1-pixel white outline at alpha 40 marks
    // its edge against dark content.
    painter.fillPath(bar, QColor(36, 36, 40, 242));
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.drawPath(bar);
}

} // namespace framelark
