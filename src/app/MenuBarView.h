#pragma once

#include "app/MenuBarItem.h"
#include "capture/DetachedFlow.h"

#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace framelark {

class CaptureShortcuts;
class CaptureViewModel;
class UpdateService;

// The tray menu: the five captures, the history, Preferences, About, the
// update check and Quit. items() is the menu as data; menu() is the same
// items as a QMenu, kept in step with the view model and the updater.
class MenuBarView : public QObject
{
    Q_OBJECT
public:
    // What the menu cannot do by itself. An empty command logs that the
    // window behind it is not available yet.
    struct Commands {
        std::function<void()> toggleHistory;
        std::function<void()> openPreferences;
        std::function<void()> quit;
    };

    // `shortcuts` says which capture keys the program holds.
    // A capture chosen here runs as a flow of `flows`.
    MenuBarView(CaptureViewModel &viewModel, UpdateService &updater, Commands commands, CaptureShortcuts &shortcuts,
        DetachedFlow flows, QObject *parent = nullptr);
    ~MenuBarView() override;

    QList<MenuBarItem> items() const;
    // The tray's menu. A tray on the desktop's panel may hand it to the
    // panel, which then draws it in its own way (see syncMenu()).
    QMenu *menu();
    // The same entries in a menu the program always draws itself, for a
    // click on the tray icon that opens it at the pointer.
    QMenu *pointerMenu();

    // Carries out a command as if its item was chosen. Captures start once
    // control is back in the event loop, after the menu has closed.
    void choose(MenuBarItem::Command command);
    void showAboutPanel();
    // The open About panel, if any.
    QMessageBox *aboutPanel() const { return m_aboutPanel; }

    // The version the About panel shows: the application's own, "1.0" when
    // it has none.
    static QString applicationVersion();
    // An item's shortcut as the menu shows it, marked while another program
    // holds it; empty without a shortcut.
    static QString shownShortcut(const MenuBarItem &item);
    // An item's icon: the icon theme's, else one the program draws, else an
    // empty one of the same size, so that every entry's title starts where
    // the others' do, whatever the theme has.
    static QIcon icon(const MenuBarItem &item);

    // Writes the items into menu() and pointerMenu() again. Called once the
    // tray has taken the menu: a menu the desktop's panel draws shows its
    // keys differently.
    void syncMenu();

signals:
    void itemsChanged();

private:
    void syncInto(QMenu &menu);
    CaptureViewModel &m_viewModel;
    UpdateService &m_updater;
    Commands m_commands;
    CaptureShortcuts &m_shortcuts;
    const DetachedFlow m_flows;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_pointerMenu;
    QPointer<QMessageBox> m_aboutPanel;
};

} // namespace framelark
