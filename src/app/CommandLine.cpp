/*
 * Turns the program's arguments into one menu command, a help or version request, or an error. A
 * single table pairs each command with its option name and help text, and parsing, the usage text
 * and both name lookups all read it, so an option exists only once it has a row there. Parsing
 * walks the arguments once and stops at the first bad one.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>

namespace framelark {

namespace {

struct CommandOption {
    MenuBarItem::Command command;
    const char *name;
    const char *help;
};

// The usage text lists the options in this order; a command without a row has no option.
constexpr CommandOption commandOptions[] = {
    {MenuBarItem::Command::captureRegion, "capture-region", "capture a region you drag out"},
    {MenuBarItem::Command::captureWindow, "capture-window", "capture the window you click"},
    {MenuBarItem::Command::captureFullscreen, "capture-fullscreen", "capture the whole screen under the pointer"},
    {MenuBarItem::Command::captureScroll, "capture-scroll", "capture a scrolling region"},
    {MenuBarItem::Command::captureOCR, "capture-text", "read the text in a region you drag out"},
    {MenuBarItem::Command::toggleHistory, "history", "open the screenshot history"},
    {MenuBarItem::Command::openPreferences, "preferences", "open Preferences"},
};

} // namespace

QString CommandLine::optionName(MenuBarItem::Command command)
{
    for (const auto &option : commandOptions)
        if (option.command == command)
            return QLatin1String(option.name);
    // A command without a row gives an empty name.
    return {};
}

std::optional<MenuBarItem::Command> CommandLine::commandNamed(const QString &name)
{
    // Matching is exact and case-sensitive, on the name without its dashes.
    for (const auto &option : commandOptions)
        if (name == QLatin1String(option.name))
            return option.command;
    return std::nullopt;
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    // Sets the error, drops any command already taken, and returns a copy of the result for parse
    // to return at once.
    auto fail = [&](const QString &error) {
        result.request = Request::error;
        result.error = error;
        result.command.reset();
        return result;
    };
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.request = Request::help;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            // Help wins over version in either order: both "--version --help" and "--help
            // --version" ask for help.
            if (result.request != Request::help)
                result.request = Request::version;
            continue;
        }
        // Only a double-dashed name from the table is a command: "-x" fails as "unknown option
        // -x", "foo" as "unexpected argument foo".
        const auto command
            = argument.startsWith(QLatin1String("--")) ? commandNamed(argument.mid(2)) : std::nullopt;
        if (!command)
            return fail(argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option %1").arg(argument)
                                                              : QStringLiteral("unexpected argument %1").arg(argument));
        // Repeating one command is accepted; two different ones fail, e.g. "--history
        // --preferences" gives "one action at a time: --history and --preferences".
        if (result.command && result.command != command)
            return fail(QStringLiteral("one action at a time: %1 and %2")
                            .arg(QLatin1String("--") + optionName(*result.command), argument));
        result.command = command;
    }
    // No arguments give a plain run with no command; help or version keep any command given beside
    // them.
    return result;
}

QString CommandLine::usage()
{
    QString text = QStringLiteral("Usage: framelark [OPTION]\n"
                                  "Screenshot utility for X11 desktops: captures by global hot key, from its tray\n"
                                  "menu, or from these options. A start while Framelark runs hands the option to\n"
                                  "the running program; with no option it opens the running program's window.\n"
                                  "\n");
    for (const auto &option : commandOptions)
        text += QStringLiteral("  --%1%2\n").arg(QLatin1String(option.name), -22).arg(QLatin1String(option.help));
    text += QStringLiteral("  -h, --help              show this help and exit\n"
                           "      --version           show the version and exit\n");
    return text;
}

} // namespace framelark
