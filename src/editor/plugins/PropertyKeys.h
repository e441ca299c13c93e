#pragma once

#include <QString>

namespace framelark::PropertyKeys {

// The keys under which style values cross from the editor's style records
// into the tools' property bags: numbers as doubles, colours as Color, choices
// as their raw texts.
inline const QString strokeColor = QStringLiteral("strokeColor");
inline const QString strokeWidth = QStringLiteral("strokeWidth");
inline const QString headSize = QStringLiteral("headSize");
inline const QString opacity = QStringLiteral("opacity");
inline const QString arrowVariant = QStringLiteral("arrowVariant");
inline const QString counterFormat = QStringLiteral("counterFormat");
inline const QString counterColor = QStringLiteral("counterColor");
inline const QString counterTextColor = QStringLiteral("counterTextColor");
inline const QString counterSize = QStringLiteral("counterSize");
// Not declared by any descriptor: written straight into a counter's bag.
inline const QString counterNumber = QStringLiteral("counterNumber");
inline const QString highlightColor = QStringLiteral("highlightColor");
inline const QString highlightOpacity = QStringLiteral("highlightOpacity");
inline const QString effectMode = QStringLiteral("effectMode");
inline const QString intensity = QStringLiteral("intensity");
inline const QString dimmingOpacity = QStringLiteral("dimmingOpacity");
inline const QString cornerRadius = QStringLiteral("cornerRadius");
inline const QString fontSize = QStringLiteral("fontSize");
inline const QString textColor = QStringLiteral("textColor");
inline const QString textAlignment = QStringLiteral("textAlignment");

} // namespace framelark::PropertyKeys
