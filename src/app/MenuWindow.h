#pragma once

#include <QWidget>

class QVBoxLayout;

namespace framelark {

class MenuBarView;

// The tray menu's entries as an ordinary window, for a desktop without a
// tray: a later start of the program opens it. Choosing an entry closes the
// window first, as choosing from a menu closes the menu, so that a capture
// never shows it.
class MenuWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MenuWindow(MenuBarView &menu, QWidget *parent = nullptr);

    // Shows the window and brings it to the front.
    void open();

protected:
    // Escape closes it, as it closes a menu.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    MenuBarView &m_menu;
    QVBoxLayout *m_entries;
};

} // namespace framelark
