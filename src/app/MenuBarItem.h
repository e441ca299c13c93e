#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

namespace framelark {

// One entry of the tray menu: a command with its title, icon, shortcut and
// enabled state, or a separator.
struct MenuBarItem {
    enum class Command {
        separator,
        captureRegion,
        captureWindow,
        captureFullscreen,
        captureScroll,
        captureOCR,
        toggleHistory,
        openPreferences,
        showAbout,
        checkForUpdates,
        quit,
    };

    Command command = Command::separator;
    QString title;
    QString iconName; // a freedesktop icon theme name
    QKeySequence shortcut;
    QString toolTip;
    bool enabled = true;
    // False while another program holds the shortcut.
    bool shortcutAvailable = true;

    static MenuBarItem separator() { return {}; }
    bool isSeparator() const { return command == Command::separator; }
    // The shortcut as menus show it, with Super for the logo key:
    // "Ctrl+Super+4". Empty without a shortcut. See also shownShortcut().
    QString shortcutText() const
    {
        if (shortcut.isEmpty())
            return {};
        const QKeyCombination combination = shortcut[0];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        QStringList parts;
        if (modifiers & Qt::ControlModifier)
            parts << QStringLiteral("Ctrl");
        if (modifiers & Qt::AltModifier)
            parts << QStringLiteral("Alt");
        if (modifiers & Qt::ShiftModifier)
            parts << QStringLiteral("Shift");
        if (modifiers & Qt::MetaModifier)
            parts << QStringLiteral("Super");
        parts << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        return parts.join(QLatin1Char('+'));
    }

    bool operator==(const MenuBarItem &) const = default;
};

} // namespace framelark
