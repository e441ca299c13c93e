#pragma once

#include "app/MenuBarItem.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace framelark {

// What the program was asked for on its command line. A command goes to the
// running program (which this start may become); none shows its window.
struct CommandLine {
    enum class Request { run, help, version, error };

    Request request = Request::run;
    std::optional<MenuBarItem::Command> command;
    // What was wrong, for Request::error.
    QString error;

    // `arguments` without the program's own name.
    static CommandLine parse(const QStringList &arguments);
    static QString usage();
    // The option that asks for `command`, and the command an option's name
    // (without its dashes) asks for; for handing a request to the running
    // program.
    static QString optionName(MenuBarItem::Command command);
    static std::optional<MenuBarItem::Command> commandNamed(const QString &name);
};

} // namespace framelark
