#pragma once

#include "core/Geometry.h"
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextResizeHandle.h"

#include <QString>
#include <QUuid>

#include <variant>

namespace framelark {

// What is being done to the selected text box.
struct TextInteractionMode {
    struct Editing {
        QString originalText; // the content when editing began
        bool operator==(const Editing &) const = default;
    };
    struct Moving {
        Point startPoint; // pointer position where the drag began
        TextAnnotation originalState;
        bool operator==(const Moving &) const = default;
    };
    struct Resizing {
        TextResizeHandle handle = TextResizeHandle::right;
        Point startPoint;
        TextAnnotation originalAnnotation; // the text as it was when the resize began
        QString editingOriginalText; // the content as it was when the current edit began
        bool operator==(const Resizing &) const = default;
    };
    struct Idle {
        bool operator==(const Idle &) const = default;
    };
    struct Selected {
        bool operator==(const Selected &) const = default;
    };

    std::variant<Editing, Moving, Resizing, Idle, Selected> value = Idle {};

    static TextInteractionMode editing(const QString &originalText) { return {Editing {originalText}}; }
    static TextInteractionMode moving(Point startPoint, const TextAnnotation &originalState)
    {
        return {Moving {startPoint, originalState}};
    }
    static TextInteractionMode resizing(TextResizeHandle handle, Point startPoint,
        const TextAnnotation &originalAnnotation, const QString &editingOriginalText)
    {
        return {Resizing {handle, startPoint, originalAnnotation, editingOriginalText}};
    }
    static TextInteractionMode idle() { return {Idle {}}; }
    static TextInteractionMode selected() { return {Selected {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const TextInteractionMode &) const = default;
};

// The selection of a text: its id and what is being done to it.
struct TextSelection {
    QUuid id;
    TextInteractionMode mode;
    bool operator==(const TextSelection &) const = default;
    // A selected text stays selected when a drag ends, and a moved one is
    // selected.
    TextSelection idle() const
    {
        return mode.is<TextInteractionMode::Selected>() || mode.is<TextInteractionMode::Moving>()
            ? TextSelection {id, TextInteractionMode::selected()}
            : TextSelection {id, TextInteractionMode::idle()};
    }
};

} // namespace framelark
