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
    TrayIcon(QMenu *menu, QObject *parent = nullptr);
    ~TrayIcon() override;

    void show();
    QSystemTrayIcon *systemTrayIcon() const { return m_icon; }

    // The icon theme's screenshot (or camera) icon, or the program's own
    // drawing where the theme has none.
    static QIcon icon();
    // A viewfinder that shows on light and dark panels alike.
    static QIcon drawnIcon();

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon;
};

} // namespace framelark
