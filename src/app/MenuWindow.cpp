#include "app/MenuWindow.h"

#include "app/MenuBarView.h"
#include "settings/AboutSettingsView.h"
#include "settings/ButtonFocus.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace framelark {

MenuWindow::MenuWindow(MenuBarView &menu, QWidget *parent)
    : QWidget(parent)
    , m_menu(menu)
    , m_entries(new QVBoxLayout)
{
    setWindowTitle(QStringLiteral("Framelark"));
    setWindowIcon(QApplication::windowIcon());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    header->addWidget(icon);
    auto *name = new QLabel(tr("<b>Framelark</b><br>%1").arg(AboutSettingsView::tagline()));
    name->setTextFormat(Qt::RichText);
    header->addWidget(name, 1);
    layout->addLayout(header);
    m_entries->setSpacing(2);
    layout->addLayout(m_entries);

    rebuild();
    connect(&m_menu, &MenuBarView::itemsChanged, this, &MenuWindow::rebuild);
}

void MenuWindow::rebuild()
{
    while (QLayoutItem *item = m_entries->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const MenuBarItem &item : m_menu.items()) {
        if (item.isSeparator()) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            m_entries->addWidget(line);
            continue;
        }
        const QString shortcut = MenuBarView::shownShortcut(item);
        auto *button = new QPushButton(QIcon::fromTheme(item.iconName),
            shortcut.isEmpty() ? item.title : tr("%1   (%2)").arg(item.title, shortcut));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
        button->setToolTip(item.toolTip);
        button->setEnabled(item.enabled);
        // Return and Enter run an entry too, as they do in a menu; a push
        // button outside a dialog takes only Space.
        ButtonFocus::makeReachable(button);
        const auto command = item.command;
        connect(button, &QPushButton::clicked, this, [this, command] {
            close();
            m_menu.choose(command);
        });
        m_entries->addWidget(button);
    }
}

void MenuWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuWindow::open()
{
    show();
    raise();
    activateWindow();
}

} // namespace framelark
