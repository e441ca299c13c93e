#pragma once

#include "core/Color.h"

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

StyleDropdownButton *arrowColor(AnnotationStyleManager &styles);
StyleDropdownButton *arrowThickness(AnnotationStyleManager &styles);
StyleDropdownButton *arrowType(AnnotationStyleManager &styles);
StyleDropdownButton *obfuscateMode(AnnotationStyleManager &styles);
// Its bounds are those of the obfuscation mode current when it is made.
StyleDropdownButton *intensity(AnnotationStyleManager &styles);
StyleDropdownButton *highlightColor(AnnotationStyleManager &styles);
StyleDropdownButton *highlightOpacity(AnnotationStyleManager &styles);
StyleDropdownButton *shapeColor(AnnotationStyleManager &styles);
StyleDropdownButton *shapeStrokeWidth(AnnotationStyleManager &styles);
StyleDropdownButton *counterColor(AnnotationStyleManager &styles);
StyleDropdownButton *counterFormat(AnnotationStyleManager &styles);
StyleDropdownButton *counterSize(AnnotationStyleManager &styles);
StyleDropdownButton *spotlightDimming(AnnotationStyleManager &styles);
StyleDropdownButton *spotlightCornerRadius(AnnotationStyleManager &styles);
StyleDropdownButton *textColor(AnnotationStyleManager &styles);
StyleDropdownButton *textFontSize(AnnotationStyleManager &styles);

} // namespace StyleDropdowns

} // namespace framelark
