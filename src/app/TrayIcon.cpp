#include "app/TrayIcon.h"

#include "app/AppLogging.h"
#include "core/OverlayGlyphs.h"
#include "settings/AboutSettingsView.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace framelark {

TrayIcon::TrayIcon(QMenu *menu, QMenu *pointerMenu, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_pointerMenu(pointerMenu)
    , m_icon(new QSystemTrayIcon(icon(), this))
{
    m_icon->setToolTip(QStringLiteral("Framelark"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click opens the same entries as a right click.
        if (reason == QSystemTrayIcon::Trigger && m_pointerMenu && !m_pointerMenu->isVisible()
            && !(m_menu && m_menu->isVisible()))
            m_pointerMenu->popup(QCursor::pos());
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
    if (const QIcon installed = AboutSettingsView::installedIcon(); !installed.isNull())
        return installed;
    // Names icon themes give a screenshot tool, then a plain camera.
    for (const char *name : {"accessories-screenshot", "applets-screenshooter", "camera-photo"})
        if (QIcon::hasThemeIcon(QLatin1String(name)))
            return QIcon::fromTheme(QLatin1String(name));
    return drawnIcon();
}

QIcon TrayIcon::shownIcon() const
{
    return m_icon->icon();
}

QIcon TrayIcon::drawnIcon()
{
    // Light strokes on a dark outline: visible on a light panel and on a
    // dark one (and in the About panel, whatever the desktop's colours).
    const QColor outline(0x20, 0x22, 0x26, 230);
    const QColor stroke(0xf4, 0xf4, 0xf4);
    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double s = size;
        const double pen = std::max(1.5, s / 12);
        const double edge = std::max(1.0, pen * 0.55);
        // Four corner brackets of a viewfinder around a lens.
        const double m = pen / 2 + edge, e = s - m, arm = s * 0.24;
        QPainterPath shape = OverlayGlyphs::viewfinderBrackets(QRectF(QPointF(m, m), QPointF(e, e)), arm);
        shape.addEllipse(QPointF(s / 2, s / 2), s * 0.16, s * 0.16);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(outline, pen + 2 * edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape);
        painter.setPen(QPen(stroke, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace framelark
