/*
 * Tracks a document's phase as one of four cases in a variant, with only Error carrying data, its
 * message. Static factories build each case, and is() and as() read it without throwing.
 */
#pragma once

#include <QString>

#include <variant>

namespace framelark {

// The phase of a document. New documents are editing; saving and exporting
// move them to exporting and back.
struct EditorLifecycle {
    struct Error {
        QString message;
        bool operator==(const Error &) const = default;
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };
    struct Editing {
        bool operator==(const Editing &) const = default;
    };
    struct Exporting {
        bool operator==(const Exporting &) const = default;
    };

    // A bare lifecycle starts Idle, while EditorState's member and its new documents start as
    // editing.
    std::variant<Error, Idle, Editing, Exporting> value = Idle {};

    static EditorLifecycle error(const QString &message) { return {Error {message}}; }
    static EditorLifecycle idle() { return {Idle {}}; }
    static EditorLifecycle editing() { return {Editing {}}; }
    static EditorLifecycle exporting() { return {Exporting {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    // Two errors are equal only when their messages also match.
    bool operator==(const EditorLifecycle &) const = default;
};

} // namespace framelark
