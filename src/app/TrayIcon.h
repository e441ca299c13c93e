#pragma once

#include <QIcon>
#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace framelark {

// The program's icon in the system tray, opening the tray menu on either
// click. Without a tray the program runs on (the hot keys still work); the
// icon docks by itself when a tray appears later.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    // `menu` is the tray's own; a left click opens `pointerMenu`, the same
    // entries drawn by the program, at the pointer (a panel may draw `menu`
    // itself, and shows it only on a right click).
    TrayIcon(QMenu *menu, QMenu *pointerMenu, QObject *parent = nullptr);
    ~TrayIcon() override;

    void show();
    QSystemTrayIcon *systemTrayIcon() const { return m_icon; }
    // The icon the tray shows (icon() as it was when the tray was made).
    QIcon shownIcon() const;

    // The program's icon as installed into the icon theme; where the theme
    // lacks it, the theme's screenshot (or camera) icon, or else the
    // program's own drawing.
    static QIcon icon();
    // A viewfinder that shows on light and dark panels alike.
    static QIcon drawnIcon();

private:
    QMenu *m_menu;
    QMenu *m_pointerMenu;
    QSystemTrayIcon *m_icon;
};

} // namespace framelark
