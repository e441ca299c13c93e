#pragma once

#include "editor/model/EditorViewState.h"

#include <QString>

#include <variant>

namespace framelark {

// The state of an editor's view model: editing with its view state from the
// moment the view model exists.
struct EditorUiState {
    struct Editing {
        EditorViewState viewState;
        bool operator==(const Editing &) const = default;
    };
    struct Error {
        QString message;
        // Messages compare as text, so differently composed accents are equal.
        bool operator==(const Error &other) const
        {
            return message.normalized(QString::NormalizationForm_C)
                == other.message.normalized(QString::NormalizationForm_C);
        }
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };
    struct Exporting {
        bool operator==(const Exporting &) const = default;
    };

    std::variant<Editing, Error, Idle, Exporting> value = Idle {};

    static EditorUiState editing(const EditorViewState &viewState) { return {Editing {viewState}}; }
    static EditorUiState error(const QString &message) { return {Error {message}}; }
    static EditorUiState idle() { return {Idle {}}; }
    static EditorUiState exporting() { return {Exporting {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const EditorUiState &) const = default;
};

} // namespace framelark
