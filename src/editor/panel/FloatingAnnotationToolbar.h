#pragma once

#include "editor/panel/ToolbarGridView.h"

namespace framelark {

// The tool palette as the editor shows it over its canvas: 28 px buttons, 2
// px apart. Where it stands is the editor window's choice.
class FloatingAnnotationToolbar : public ToolbarGridView
{
    Q_OBJECT
public:
    static constexpr int buttonSize = 28;
    static constexpr int spacing = 2;

    explicit FloatingAnnotationToolbar(AnnotationStyleManager &styles, QWidget *parent = nullptr)
        : ToolbarGridView(styles, buttonSize, spacing, parent)
    {
    }
};

} // namespace framelark
