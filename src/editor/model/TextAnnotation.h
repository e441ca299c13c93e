#pragma once

#include "core/Geometry.h"
#include "core/With.h"
#include "editor/model/TextAlignment.h"
#include "editor/model/TextStyleProperties.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace framelark {

// A box of text on the screenshot.
struct TextAnnotation {
    QUuid id = QUuid::createUuid();
    Point position; // top-left corner of the box, image coordinates
    QString text; // may hold several lines
    TextStyleProperties style;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::optional<Size> size; // stored box size, used while no user width is set
    std::optional<double> userWidth; // chosen by resizing; the text wraps inside it
    std::optional<double> userHeight; // chosen by resizing

    bool operator==(const TextAnnotation &) const = default;

    TextAnnotation translated(double dx, double dy) const
    {
        return with(*this, &TextAnnotation::position, position.translated(dx, dy));
    }

    // The size the text takes when laid out (see TextLayout).
    static Size textLayoutSize(
        const QString &text, double fontSize, TextAlignment alignment, std::optional<double> maxWidth);

    // The box, at `position`: a user width fixes the width and wraps the text
    // inside it; otherwise a stored size is used as it is; otherwise the text
    // is measured unconstrained. The padding surrounds the measured text, and
    // a user height always wins.
    Rect boundingRect() const;
};

} // namespace framelark
