#pragma once

#include "core/Color.h"

#include <QFrame>
#include <QList>

#include <vector>

namespace framelark {

class ColorCircleButton;
class ColorWell;

// The border colour chooser that hangs below the border colour button: ten
// round presets (white, black and eight colours) and a colour well, 180 px
// wide. A preset is ringed only when it equals the border colour exactly.
// The well starts white whatever the border colour is; opening the popover
// writes nothing.
class BorderColorPopover : public QFrame
{
    Q_OBJECT
public:
    explicit BorderColorPopover(const Color &selectedColor, QWidget *parent = nullptr);

    static const std::vector<Color> &presetColors();

    const QList<ColorCircleButton *> &presetButtons() const { return m_presets; }
    ColorWell *colorWell() const { return m_well; }

signals:
    void colorChosen(const framelark::Color &color);
    // The well was clicked: the caller opens the colour dialog.
    void customColorRequested();

private:
    QList<ColorCircleButton *> m_presets;
    ColorWell *m_well;
};

} // namespace framelark
