#pragma once

#include "core/Color.h"
#include "editor/model/ToolType.h"

#include <QList>

#include <vector>

class QWidget;

namespace framelark {

class AnnotationStyleManager;
class StyleDropdownButton;

// The style dropdowns of the tool palette, each made with its choices and
// bound to its value of the style palette. The lists the palette offers
// are here too.
namespace StyleDropdowns {

// Arrow, shape and counter colours: two rows of four, shown as one column.
const std::vector<Color> &shapeColorPresets();
const std::vector<Color> &textColorPresets();
const std::vector<double> &textFontSizes();

// The dropdowns of the tools that draw with `style`, in the order the palette
// shows them; none for the select tool. The obfuscation's intensity comes
// last.
QList<StyleDropdownButton *> group(ToolStyle style, AnnotationStyleManager &styles);
// The obfuscation's intensity; its bounds are those of the obfuscation mode
// current when it is made.
StyleDropdownButton *intensity(AnnotationStyleManager &styles);

} // namespace StyleDropdowns

} // namespace framelark
