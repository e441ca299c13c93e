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

    // A viewfinder from the icon theme, or the program's own drawing.
    static QIcon icon();
    static QIcon drawnIcon();

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon;
};

} // namespace framelark
