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
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace framelark {

namespace {

// An entry: its title on the left, its key in a column of its own on the
// right, in the room its padding keeps free. The style marks the focus over
// what it takes for the contents, which stops short of that column; the
// mark is drawn here across the whole row instead, as a menu marks a row.
class MenuEntry : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const bool focused = option.state & QStyle::State_HasFocus;
        option.state &= ~QStyle::State_HasFocus;
        painter.drawControl(QStyle::CE_PushButton, option);
        if (!focused)
            return;
        option.state |= QStyle::State_HasFocus;
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        QStyleOptionFocusRect mark;
        mark.QStyleOption::operator=(option);
        // As far in from the right side as from the left.
        mark.rect = contents;
        mark.rect.setRight(rect().right() - (contents.left() - rect().left()));
        mark.backgroundColor = palette().color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, mark);
    }
};

} // namespace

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
    const QList<MenuBarItem> items = m_menu.items();
    // The keys stand in a column of their own at the right, as in a menu,
    // as wide as the widest of them.
    int keysWidth = 0;
    for (const MenuBarItem &item : items)
        keysWidth = std::max(keysWidth, fontMetrics().horizontalAdvance(MenuBarView::shownShortcut(item)));
    const int side = 8;
    const int keysGap = keysWidth > 0 ? 24 : 0;
    for (const MenuBarItem &item : items) {
        if (item.isSeparator()) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            m_entries->addWidget(line);
            continue;
        }
        // Every entry has an icon of one size, so the titles start in one
        // column too.
        auto *button = new MenuEntry(MenuBarView::icon(item), item.title);
        button->setFlat(true);
        // The right padding leaves the keys' column free, so the button asks
        // for the room of its title and the keys together.
        // Said of the button alone: its key's label would take the padding too.
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px %1px 4px %2px; }")
                .arg(side + keysWidth + keysGap)
                .arg(side));
        button->setToolTip(item.toolTip);
        button->setEnabled(item.enabled);
        if (const QString shortcut = MenuBarView::shownShortcut(item); !shortcut.isEmpty()) {
            auto *keys = new QLabel(shortcut);
            keys->setObjectName(QStringLiteral("keys"));
            keys->setFixedWidth(keysWidth);
            keys->setAttribute(Qt::WA_TransparentForMouseEvents);
            keys->setFocusPolicy(Qt::NoFocus);
            auto *row = new QHBoxLayout(button);
            row->setContentsMargins(0, 0, side, 0);
            row->addStretch(1);
            row->addWidget(keys);
            button->setAccessibleDescription(shortcut);
        }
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
