#include "app/TrayIcon.h"

#include "app/AppLogging.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace framelark {

TrayIcon::TrayIcon(QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_icon(new QSystemTrayIcon(icon(), this))
{
    m_icon->setToolTip(QStringLiteral("Framelark"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click opens the same menu as a right click.
        if (reason == QSystemTrayIcon::Trigger && m_menu && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(lcApp) << "No system tray is available; Framelark keeps running and answers its hot keys";
    m_icon->show();
}

QIcon TrayIcon::icon()
{
    return QIcon::fromTheme(
        QStringLiteral("camera-viewfinder"), QIcon::fromTheme(QStringLiteral("camera-photo-symbolic"), drawnIcon()));
}

QIcon TrayIcon::drawnIcon()
{
    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double s = size;
        const double pen = std::max(1.5, s / 12);
        painter.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Four corner brackets of a viewfinder...
        const double m = pen, e = s - pen, arm = s * 0.28;
        QPainterPath brackets;
        brackets.moveTo(m, m + arm);
        brackets.lineTo(m, m);
        brackets.lineTo(m + arm, m);
        brackets.moveTo(e - arm, m);
        brackets.lineTo(e, m);
        brackets.lineTo(e, m + arm);
        brackets.moveTo(e, e - arm);
        brackets.lineTo(e, e);
        brackets.lineTo(e - arm, e);
        brackets.moveTo(m + arm, e);
        brackets.lineTo(m, e);
        brackets.lineTo(m, e - arm);
        painter.drawPath(brackets);
        // ...around a lens.
        painter.drawEllipse(QPointF(s / 2, s / 2), s * 0.17, s * 0.17);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace framelark
