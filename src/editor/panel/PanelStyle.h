#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace framelark {

// The text styles the side panel's blocks share, in logical pixels (the
// panel's sizes are laid out in them); colours come from PageStyle so that
// the panel follows a light or a dark desktop as the Preferences pages do.
namespace PanelStyle {

// A font of the given pixel size and weight, on the desktop's family.
QFont font(const QFont &base, int pixelSize, QFont::Weight weight = QFont::Normal);
// The caption of a section or a control: 11 px, medium, secondary.
QLabel *caption(const QString &text, QWidget *parent = nullptr);

} // namespace PanelStyle

} // namespace framelark
