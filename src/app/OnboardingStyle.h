#pragma once

#include "settings/PageStyle.h"
#include "settings/Symbols.h"

class QLayout;
class QPushButton;
class QWidget;

namespace framelark {

// The pieces the first-run steps share: their buttons and their heading of
// a large blue symbol over a title and a line of text.
namespace OnboardingStyle {

// A large button in the accent colour: the step's main action.
QPushButton *prominentButton(const QString &text);
// A button that is only its text, in the secondary colour.
QPushButton *plainButton(const QString &text);
// The heading of a step: symbol, title and subtitle, centred, 6 px apart.
QLayout *heading(Symbol symbol, const QColor &symbolColor, int symbolSize, const QString &title,
    PageStyle::TextStyle titleStyle, const QString &subtitle);

} // namespace OnboardingStyle

} // namespace framelark
