#include "app/MenuBarView.h"

#include "app/AppLogging.h"
#include "app/UpdateService.h"
#include "capture/CaptureViewModel.h"
#include "settings/AboutSettingsView.h"
#include "settings/CaptureShortcuts.h"
#include "settings/Symbols.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <optional>

namespace framelark {

MenuBarView::MenuBarView(CaptureViewModel &viewModel, UpdateService &updater, Commands commands,
    CaptureShortcuts &shortcuts, DetachedFlow flows, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_updater(updater)
    , m_commands(std::move(commands))
    , m_shortcuts(shortcuts)
    , m_flows(std::move(flows))
{
    connect(&m_viewModel, &CaptureViewModel::isCapturingChanged, this, &MenuBarView::itemsChanged);
    connect(&m_shortcuts, &CaptureShortcuts::availabilityChanged, this, &MenuBarView::itemsChanged);
    connect(&m_updater, &UpdateService::canCheckForUpdatesChanged, this, &MenuBarView::itemsChanged);
    connect(this, &MenuBarView::itemsChanged, this, &MenuBarView::syncMenu);
}

MenuBarView::~MenuBarView()
{
    delete m_aboutPanel;
}

QList<MenuBarItem> MenuBarView::items() const
{
    using Command = MenuBarItem::Command;
    const bool canCapture = !m_viewModel.isCapturing();
    struct Capture {
        Command command;
        const char *iconName;
        QString toolTip;
    };
    const Capture captures[] = {
        {Command::captureRegion, "select-rectangular", {}},
        {Command::captureWindow, "window", {}},
        {Command::captureFullscreen, "view-fullscreen", {}},
        {Command::captureScroll, "go-down", tr("Select area, then scroll to capture long content")},
        {Command::captureOCR, "edit-select-text", tr("Select area to extract text using OCR")},
    };
    const QList<CaptureShortcuts::Shortcut> shortcuts = CaptureShortcuts::all();
    QList<MenuBarItem> items;
    for (qsizetype i = 0; i < shortcuts.size(); ++i) {
        const CaptureShortcuts::Shortcut &shortcut = shortcuts[i];
        MenuBarItem item {captures[i].command, shortcut.title, captures[i].iconName,
            QKeySequence(Qt::CTRL | Qt::META | Qt::Key(Qt::Key_0 + shortcut.id)), captures[i].toolTip, canCapture};
        item.shortcutAvailable = m_shortcuts.isAvailable(shortcut.id);
        items.append(item);
    }
    return items + QList<MenuBarItem> {
        MenuBarItem::separator(),
        // The menu shows only keys that work with it closed: the capture hot
        // keys. Grabbing Ctrl+Shift+H, Ctrl+, or Ctrl+Q for the whole desktop
        // would take them from every other program.
        {Command::toggleHistory, tr("Screenshot History"), "document-open-recent", {}},
        MenuBarItem::separator(),
        {Command::openPreferences, tr("Preferences..."), "preferences-system", {}},
        {Command::showAbout, tr("About Framelark"), "help-about", {}},
        {Command::checkForUpdates, tr("Check for Updates..."), "view-refresh", {}, {}, m_updater.canCheckForUpdates()},
        MenuBarItem::separator(),
        {Command::quit, tr("Quit Framelark"), "application-exit", {}},
    };
}

QMenu *MenuBarView::menu()
{
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        m_menu->setToolTipsVisible(true);
        syncMenu();
    }
    return m_menu.get();
}

QMenu *MenuBarView::pointerMenu()
{
    if (!m_pointerMenu) {
        m_pointerMenu = std::make_unique<QMenu>();
        m_pointerMenu->setToolTipsVisible(true);
        syncMenu();
    }
    return m_pointerMenu.get();
}

void MenuBarView::syncMenu()
{
    for (QMenu *menu : {m_menu.get(), m_pointerMenu.get()})
        if (menu)
            syncInto(*menu);
}

void MenuBarView::syncInto(QMenu &menu)
{
    const QList<MenuBarItem> current = items();
    QList<QAction *> actions = menu.actions();
    if (actions.size() != current.size()) {
        menu.clear();
        for (const auto &item : current) {
            if (item.isSeparator()) {
                menu.addSeparator();
                continue;
            }
            QAction *action = menu.addAction(item.title);
            const auto command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { choose(command); });
        }
        actions = menu.actions();
    }
    // A menu the tray hands to the desktop's panel (a StatusNotifier host)
    // is drawn by the panel: it takes the label as it is, a tab included,
    // and puts only a shortcut in its column of keys, named in its own words.
    const bool drawnByPanel = menu.platformMenu() != nullptr;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const MenuBarItem &item = current[i];
        if (item.isSeparator())
            continue;
        if (drawnByPanel) {
            // The keys are the desktop's hot keys: as the entry's shortcut
            // they act nowhere but in the menu itself, which has the
            // keyboard only while the panel does not draw it.
            actions[i]->setShortcutContext(Qt::WidgetShortcut);
            const bool held = !item.shortcut.isEmpty() && !item.shortcutAvailable;
            // A key another program holds is no shortcut of the entry: the
            // label says so instead.
            actions[i]->setText(held
                    ? tr("%1 (%2 %3)").arg(item.title, item.shortcutText(), CaptureShortcuts::unavailableText())
                    : item.title);
            actions[i]->setShortcut(held ? QKeySequence() : item.shortcut);
        } else {
            // The text after a tab is what QMenu shows as the shortcut, here
            // in the desktop's names for the keys ("Super", not Qt's "Meta").
            const QString shortcut = shownShortcut(item);
            actions[i]->setText(shortcut.isEmpty() ? item.title : item.title + QLatin1Char('\t') + shortcut);
            actions[i]->setShortcut({});
        }
        actions[i]->setIcon(icon(item));
        // Only a help text is a tooltip; an empty one leaves the item without.
        actions[i]->setToolTip(item.toolTip);
        actions[i]->setEnabled(item.enabled);
    }
}

void MenuBarView::choose(MenuBarItem::Command command)
{
    using Command = MenuBarItem::Command;
    // The capture's entry as a plain function object: with a pointer to
    // member, g++ 12's undefined-behaviour sanitizer misreads the call's
    // dynamic type and aborts the capture.
    auto startCapture = [this, command](auto entry) {
        QString title;
        for (const MenuBarItem &item : items())
            if (item.command == command)
                title = item.title;
        QTimer::singleShot(0, &m_viewModel, [this, entry, title] { m_flows.start(entry(m_viewModel), title); });
    };
    switch (command) {
    case Command::separator:
        break;
    case Command::captureRegion:
        startCapture([](CaptureViewModel &model) { return model.captureRegion(); });
        break;
    case Command::captureWindow:
        startCapture([](CaptureViewModel &model) { return model.captureWindow(); });
        break;
    case Command::captureFullscreen:
        startCapture([](CaptureViewModel &model) { return model.captureFullscreen(); });
        break;
    case Command::captureScroll:
        startCapture([](CaptureViewModel &model) { return model.captureScroll(); });
        break;
    case Command::captureOCR:
        startCapture([](CaptureViewModel &model) { return model.captureOCR(); });
        break;
    case Command::toggleHistory:
        if (m_commands.toggleHistory)
            m_commands.toggleHistory();
        else
            qCDebug(lcApp) << "The history panel is not available yet";
        break;
    case Command::openPreferences:
        if (m_commands.openPreferences)
            m_commands.openPreferences();
        else
            qCDebug(lcApp) << "The Preferences window is not available yet";
        break;
    case Command::showAbout:
        showAboutPanel();
        break;
    case Command::checkForUpdates:
        m_updater.checkForUpdates();
        break;
    case Command::quit:
        if (m_commands.quit)
            m_commands.quit();
        else
            QCoreApplication::quit();
        break;
    }
}

QString MenuBarView::shownShortcut(const MenuBarItem &item)
{
    const QString keys = item.shortcutText();
    if (keys.isEmpty() || item.shortcutAvailable)
        return keys;
    return tr("%1 (%2)").arg(keys, CaptureShortcuts::unavailableText());
}

QIcon MenuBarView::icon(const MenuBarItem &item)
{
    if (QIcon themed = QIcon::fromTheme(item.iconName); !themed.isNull())
        return themed;
    using Command = MenuBarItem::Command;
    std::optional<Symbol> symbol;
    switch (item.command) {
    case Command::captureRegion:
        symbol = Symbol::regionDashed;
        break;
    case Command::captureWindow:
        symbol = Symbol::window;
        break;
    case Command::captureFullscreen:
        symbol = Symbol::screens;
        break;
    case Command::captureScroll:
        symbol = Symbol::arrowDown;
        break;
    case Command::captureOCR:
        symbol = Symbol::textViewfinder;
        break;
    case Command::toggleHistory:
        symbol = Symbol::clock;
        break;
    case Command::openPreferences:
        symbol = Symbol::gear;
        break;
    case Command::showAbout:
        symbol = Symbol::info;
        break;
    case Command::checkForUpdates:
        symbol = Symbol::download;
        break;
    case Command::separator:
    case Command::quit:
        break;
    }
    // Drawn in the text's colour, as a theme's symbolic icons are.
    const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
    return Symbols::iconOf(16, [&](QPainter &painter, const QRectF &box) {
        if (symbol)
            Symbols::draw(painter, *symbol, box, color);
    });
}

QString MenuBarView::applicationVersion()
{
    return AboutSettingsView::applicationVersion();
}

void MenuBarView::showAboutPanel()
{
    if (!m_aboutPanel) {
        m_aboutPanel = new QMessageBox;
        m_aboutPanel->setAttribute(Qt::WA_DeleteOnClose);
        m_aboutPanel->setWindowTitle(tr("About Framelark"));
        m_aboutPanel->setTextFormat(Qt::PlainText);
        m_aboutPanel->setText(QStringLiteral("Framelark"));
        m_aboutPanel->setInformativeText(
            AboutSettingsView::tagline() + QStringLiteral("\n\n") + tr("Version %1").arg(applicationVersion()));
        m_aboutPanel->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        m_aboutPanel->setStandardButtons(QMessageBox::Ok);
        m_aboutPanel->setModal(false);
        // A message box sizes itself to its texts alone; the window manager
        // then cuts a title wider than that. Room for the title and the
        // frame's buttons beside it.
        if (auto *grid = qobject_cast<QGridLayout *>(m_aboutPanel->layout())) {
            const int titleRoom = m_aboutPanel->fontMetrics().horizontalAdvance(m_aboutPanel->windowTitle()) + 160;
            grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                1, grid->columnCount());
        }
    }
    m_aboutPanel->show();
    m_aboutPanel->raise();
    m_aboutPanel->activateWindow();
}

} // namespace framelark
